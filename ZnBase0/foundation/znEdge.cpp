#include "znEdge.h"

#include "znCurve.h"

#include "znAtData.h"
#include "znError.h"
#include "znFace.h"
#include "znHalfEdge.h"
#include "znMatrix.h"
#include "znShape.h"
#include "znShell.h"
#include "znVector.h"
#include "znWorld.h"

namespace {

bool Has(const znElem* e, const char* name) {
    return e != nullptr && e->GetAttr(name);
}

int FirstInt(const znAtDataPtr& v) {
    return v->Count() > 0 ? static_cast<const int*>(v->Data())[0] : 0;
}

// Presence on one side only differs; on both sides the values decide.
template <class SameFn>
bool Differs(const znElem* a, const znElem* b, const char* name, SameFn same) {
    const znAtDataPtr va = a != nullptr ? a->GetAttr(name) : znAtDataPtr();
    const znAtDataPtr vb = b != nullptr ? b->GetAttr(name) : znAtDataPtr();
    if (!va && !vb) return false;
    if (!va || !vb) return true;
    return !same(va, vb);
}

const znMatrix& FirstMatrix(const znAtDataPtr& v) {
    static const znMatrix identity;
    return v->Count() > 0 ? static_cast<const znMatrix*>(v->Data())[0] : identity;
}

znVector FirstVector(const znAtDataPtr& v) {
    return v->Count() > 0 ? static_cast<const znVector*>(v->Data())[0] : znVector();
}

int CompareFaces(const znEdge* edge, int mask) {
    const znHalfEdge* h1 = edge->FirstHalfEdge();
    const znHalfEdge* h2 = edge->SecondHalfEdge();
    const znFace* A = h1 != nullptr ? h1->Face() : nullptr;
    const znFace* B = h2 != nullptr ? h2->Face() : nullptr;
    if (A == nullptr || B == nullptr || A->Surface() == nullptr || B->Surface() == nullptr)
        return 1;

    if ((mask & 0x1) && (Has(A, "_@UserID") || Has(B, "_@UserID"))) return 1;
    if ((mask & 0x2) && (Has(A, "_@LnkIdx") || Has(B, "_@LnkIdx"))) return 1;
    const auto sameInt = [](const znAtDataPtr& a, const znAtDataPtr& b) {
        return FirstInt(a) == FirstInt(b);
    };
    if ((mask & 0x4) && Differs(A, B, "_@MtlIdx", sameInt)) return 1;

    // The texture tests build on one another: any of them needs the texture index, and
    // comparing coordinates needs to know whether a projection replaces them.
    if (mask & 0xf0) mask |= 0x8;
    if (mask & 0x80) mask |= 0x20;

    int k = 0;
    if (mask & 0x8) {
        if (Differs(A, B, "F@TxtIdx", sameInt)) return 1;
        const znAtDataPtr idx = A->GetAttr("F@TxtIdx");
        if (idx) {
            k = FirstInt(idx);
            if ((mask & 0x10) && k < 0) return 1;
        }
    }
    if (k == 0) return 0;

    const double rel = znEps::Current().RelTol();
    if (mask & 0x20) {
        const auto sameProjection = [rel](const znAtDataPtr& a, const znAtDataPtr& b) {
            const znMatrix& ma = FirstMatrix(a);
            const znMatrix& mb = FirstMatrix(b);
            return ma.Kind() == mb.Kind() && ma.IsEqual(mb, rel);
        };
        if (Differs(A, B, "F@TxtPrj", sameProjection)) return 1;
    }
    if (mask & 0x40) {
        const auto sameTransform = [rel](const znAtDataPtr& a, const znAtDataPtr& b) {
            return FirstMatrix(a).IsEqual(FirstMatrix(b), rel) != 0;
        };
        if (Differs(A, B, "F@TxtTrs", sameTransform)) return 1;
    }
    if ((mask & 0x80) && !Has(A, "F@TxtPrj") && !Has(B, "F@TxtPrj")) {
        // The two faces' coordinates of the corner at each end of the edge: both
        // half-edges that leave the start vertex, then both that leave the end vertex.
        const auto sameCoordinate = [](const znAtDataPtr& a, const znAtDataPtr& b) {
            return FirstVector(a).IsEqual(FirstVector(b)) != 0;
        };
        if (Differs(h1, h2->Next(), "H@TxtCrd", sameCoordinate)) return 1;
        if (Differs(h1->Next(), h2, "H@TxtCrd", sameCoordinate)) return 1;
    }
    return 0;
}

}  // namespace

znEdge::znEdge(znShell* shell) {
    Link(shell->EdgeRingAddress(), shell);
    Stamp();
    shell->Stamp();
}

znEdge::~znEdge() {
    if (znShell* shell = Shell()) {
        UnlinkFrom(shell->EdgeRingAddress());
        shell->Stamp();
    }
}

znShell* znEdge::Shell() const {
    return static_cast<znShell*>(Parent());
}

znEdge* znEdge::Next() const {
    znRingNode* next = RingNext();
    const znShell* shell = Shell();
    if (next == nullptr || shell == nullptr || next == shell->EdgeRing()) return nullptr;
    return static_cast<znEdge*>(next);
}

int znEdge::IsDegenerate() const {
    // Without a curve the edge has no geometry that could collapse.
    if (curve_ == nullptr) return 0;
    return curve_->IsDegenerate(nullptr);
}

int znEdge::AttrDiffers(int mask) {
    const znShell* shell = Shell();
    const bool cached = mask == 15 && zn_World != nullptr && zn_World->TestMode(0x100) &&
                        !(shell != nullptr && (shell->Flags() & znShell::kSegmentRebuild) != 0);
    if (cached && (Flags() & kAttrCached) != 0) return (Flags() & kAttrAgree) != 0 ? 0 : 1;
    const int result = CompareFaces(this, mask);
    if (cached) {
        // Stored only once the test has run, so that a failed test leaves no answer.
        ClearFlags(kAttrAgree);
        OrFlags(result == 0 ? kAttrCached | kAttrAgree : kAttrCached);
    }
    return result;
}

int znEdge::GetPlmAttrs(const znVector** points, int* pointCount, const int** indices,
                        int* indexCount) const {
    if (first_ == nullptr || second_ == nullptr || first_->Next() != second_ ||
        first_->Prev() != second_) {
        return 0;
    }
    const znShell* shell = Shell();
    if (shell == nullptr) return 0;
    const znCs* cs = shell->GetCs();
    if (cs == nullptr || cs->ShapeKind() != 0 || !shell->GetAttr("S@PgmPlm")) return 0;
    if (points != nullptr && pointCount != nullptr) {
        const znAtDataPtr v = GetAttr("E@PlmPnt");
        *points = v ? static_cast<const znVector*>(v->Data()) : nullptr;
        *pointCount = v ? v->Count() : 0;
    }
    if (indices != nullptr && indexCount != nullptr) {
        const znAtDataPtr v = GetAttr("E@PlmIdx");
        *indices = v ? static_cast<const int*>(v->Data()) : nullptr;
        *indexCount = v ? v->Count() : 0;
    }
    return 1;
}
