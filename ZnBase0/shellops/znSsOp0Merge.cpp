// Separating faces into shells of their own, and merging shells of one kind into as few
// as possible: each shell is cleaned (degenerate edges, slivers at openings, vertices
// where an opening touches itself) and then all are sewn along coincident open edges.
#include <cmath>
#include <unordered_set>
#include <vector>

#include "znBox.h"
#include "znCurve.h"
#include "znEps.h"
#include "znError.h"
#include "znEuler.h"
#include "znFace.h"
#include "znHalfEdge.h"
#include "znHstOp.h"
#include "znLoop.h"
#include "znShape.h"
#include "znShell.h"
#include "znSsOp0.h"
#include "znSsOp0Walk.h"
#include "znSurface.h"
#include "znVertex.h"
#include "znWorld.h"

namespace {

constexpr const char* kUnit = "znSsOp0Gen";

constexpr int kLineMergeUntied = 2231;
constexpr int kLineMergeKind = 2232;
constexpr int kLineMergeGroup = 2233;
constexpr int kLineSeparateTwice = 2234;

// The shells' SS elements in order; null for a shell whose shape is not a surface shape.
znArray<znSs*> SsElements(const znArray<znShell*>& shells) {
    znArray<znSs*> out;
    for (std::int32_t i = 0; i < shells.Size(); ++i) {
        znShapeElem* shape = shells[i]->Shape();
        out.Append(shape != nullptr && shape->Type() == ZN_KIND_SS ? static_cast<znSs*>(shape)
                                                                   : nullptr);
    }
    return out;
}

// The union of the shells' boxes, edge curves and surfaces included.
double BoxDiagonal(const std::vector<znShell*>& shells) {
    znBox all;
    bool first = true;
    const auto merge = [&](const znBox& b) {
        if (first) {
            all = b;
            first = false;
        } else {
            all.Merge(b);
        }
    };
    for (const znShell* s : shells) {
        if (s->VertexRing() == nullptr) continue;
        znBox box;
        s->GetBox(box, 1);
        merge(box);
        bool surfaced = false;
        for (const znFace* f = s->FaceRing(); f != nullptr && !surfaced; f = f->Next())
            surfaced = f->Surface() != nullptr;
        if (surfaced) {
            s->GetBox(box, 2);
            merge(box);
        }
    }
    if (first) return 0.0;
    return (all.Max() - all.Min()).Length();
}

bool TouchesBareFace(znHalfEdge* h0) {
    znHalfEdge* h = h0;
    do {
        if (h->Face()->Surface() == nullptr) return true;
        h = h->Mate()->Next();
    } while (h != h0);
    return false;
}

// A face whose one loop is two edges running over the same curve, touching an opening:
// what is left of a seam that closed on itself. It gives up its surface.
bool DropSlivers(znShell* shell, double tolerance) {
    bool changed = false;
    for (znFace* f = shell->FaceRing(); f != nullptr; f = f->Next()) {
        if (f->Surface() == nullptr || f->LoopRing() != f->LastLoop()) continue;
        znHalfEdge* h0 = f->OuterLoop()->FirstHalfEdge();
        znHalfEdge* h1 = h0->Next();
        if (h1 == h0 || h1->Next() != h0 || h0->Edge() == nullptr) continue;
        if (!TouchesBareFace(h0) && !TouchesBareFace(h1)) continue;
        znCurve along0, along1;
        h0->GetCurve(along0);
        h1->GetCurve(along1);
        const znCurve c0 = along0.Copy(tolerance);
        const znCurve c1 = along1.ReversedCopy().Copy(tolerance);
        if (c0.IsSame(c1, 1) == 0) continue;
        zn_World->Euler()->DetachSurface(f);
        changed = true;
    }
    return changed;
}

// A vertex of three edges or more: one step each way round it does not close the round.
bool IsPinchCandidate(const znVertex* v) {
    const znHalfEdge* h = v->HalfEdge();
    if (h == nullptr || h->Edge() == nullptr) return false;
    const znHalfEdge* m = h->Prev()->Mate();
    return m->Prev() != h->Mate();
}

}  // namespace

znArray<znSs*> znSsOp0::SeparateFaces(const znArray<znSurface*>& faces, int grouping) {
    znArray<znFace*> working;
    for (std::int32_t i = 0; i < faces.Size(); ++i) {
        CheckFace(faces[i], 2);
        working.Append(static_cast<znFace*>(faces[i]->Link()));
    }
    // The face set that finds the groups refuses a repeat only after it has marked faces.
    if (znSsOp0Walk::HasRepeat(faces)) throw znErrInvFcSet(kUnit, kLineSeparateTwice);
    return SsElements(CutOutFaces(working, grouping, 0, nullptr));
}

znArray<znSs*> znSsOp0::MergeShells(const znArray<znSs*>& shapes, double tolerance,
                                    int secondPass) {
    const std::int32_t n = shapes.Size();
    if (n == 0) return znArray<znSs*>();
    // An entry that names no shell cannot be merged: refused with the rest, before any
    // change.
    for (std::int32_t i = 0; i < n; ++i) {
        if (shapes[i] == nullptr || shapes[i]->Shell() == nullptr)
            throw znErrTempElem(kUnit, kLineMergeUntied);
    }
    const int kind = shapes[0]->ShapeKind();
    const znGroup* group = shapes[0]->Shell()->Group();
    for (std::int32_t i = 1; i < n; ++i) {
        if (shapes[i]->ShapeKind() != kind) throw znErrInvSsType(kUnit, kLineMergeKind);
        if (shapes[i]->Shell()->Group() != group) throw znErrInvSfSet(kUnit, kLineMergeGroup);
    }

    std::vector<int> ids;
    std::vector<znShell*> input;
    // Readers merge a million one-face shells at once: a search of the list per shell
    // would cost more than the sewing.
    std::unordered_set<const znShell*> named;
    named.reserve(static_cast<std::size_t>(n));
    for (std::int32_t i = 0; i < n; ++i) {
        // A shell named twice is merged once: sewing it against itself twice over would
        // pair each open edge with its own copy.
        znShell* s = shapes[i]->Shell();
        if (!named.insert(s).second) continue;
        input.push_back(s);
        ids.push_back(s->Id());
    }
    if (tolerance < 0.0) tolerance = BoxDiagonal(input) * std::fabs(tolerance);
    if (tolerance < zn_Eps->DistTol()) tolerance = zn_Eps->DistTol();

    znHstOp& history = *zn_World->HistoryOps();
    std::vector<znShell*> survivors;
    for (const int id : ids) {
        znShell* shell = LiveShell(id);
        if (shell == nullptr) continue;
        int mark = history.NewMark();
        bool alive = true;
        try {
            alive = RemoveDegenerateEdges(shell, tolerance, 1).Size() != 0;
        } catch (const znError&) {
            history.DropMark(mark);
            // The undo may have brought the shell back as a new object.
            shell = LiveShell(id);
            alive = shell != nullptr;
            mark = 0;
        } catch (...) {
            // Not ours to roll back: the caller's step keeps what was done.
            history.EndMark(mark);
            throw;
        }
        if (mark != 0) history.EndMark(mark);
        if (!alive) continue;
        if (DropSlivers(shell, tolerance) && MergeBareFaces(shell) != 0) continue;
        survivors.push_back(shell);
    }

    znArray<znShell*> sewing;
    for (znShell* s : survivors)
        sewing.Append(s);
    znArray<znShell*> splitOff;
    for (znShell* s : survivors) {
        std::vector<znVertex*> candidates;
        for (znVertex* v = s->VertexRing(); v != nullptr; v = v->Next()) {
            if (IsPinchCandidate(v)) candidates.push_back(v);
        }
        for (znVertex* v : candidates)
            SplitPinchedVertex(v, splitOff);
    }
    for (std::int32_t i = 0; i < splitOff.Size(); ++i)
        sewing.Append(splitOff[i]);

    znArray<znShell*> sewn = SewShells(sewing, tolerance, 0, 0, nullptr, nullptr);
    if (secondPass != 0) sewn = SewShells(sewn, tolerance, 1, 0, nullptr, nullptr);
    return SsElements(sewn);
}
