// Face segments: the edge-connected groups of faces whose shared edges pass the attribute
// test, rebuilt per shell on demand while the world's mode asks for them. Nothing here is
// recorded.
#include <new>
#include <vector>

#include "znBasic0.h"
#include "znEdge.h"
#include "znError.h"
#include "znFace.h"
#include "znHalfEdge.h"
#include "znLoop.h"
#include "znShape.h"
#include "znShell.h"
#include "znVertex.h"
#include "znWorld.h"

namespace {

constexpr std::uint32_t kModeSegments = 0x100;
constexpr std::uint32_t kRebuild = 0x20000;  // flag bit 17
constexpr std::uint32_t kAttrCache = 0xc0000;  // flag bits 18 and 19

// Whether the shell takes part: segments on, a surface-shape element, and its kind not
// excluded by mode bits 0x1000, 0x2000 or 0x4000.
bool TakesPart(const znShell* shell) {
    if (zn_World == nullptr || zn_World->TestMode(kModeSegments) == 0) return false;
    const znSs* ss = shell->SurfaceSet();
    if (ss == nullptr) return false;
    const int kind = ss->ShapeKind();
    return kind > 2 || zn_World->TestMode(0x1000u << kind) == 0;
}

void SetBit(znElem* e, std::uint32_t bit, bool on) {
    if (on)
        e->OrFlags(bit);
    else
        e->ClearFlags(bit);
}

// Every half-edge of the face's loops, up to the first without an edge in each loop.
template <class Fn>
void ForEachBoundedHalfEdge(znFace* face, Fn fn) {
    for (znLoop* l = face->LoopRing(); l != nullptr; l = l->Next()) {
        znHalfEdge* first = l->FirstHalfEdge();
        znHalfEdge* h = first;
        if (h == nullptr) continue;
        do {
            if (!fn(h)) break;
            h = h->Next();
        } while (h != first);
    }
}

// Inserts the face into the owner's circular list (a shell's heads or a head's members),
// in front of the face the list names; the list then names the new face.
void AddToSegment(znElem* owner, znFace* face) {
    znFaceSegment* rec = face->SegmentRecord();
    rec->owner = owner;
    znFace** list = owner->Type() == ZN_KIND_SHELL
                        ? nullptr
                        : &static_cast<znFace*>(owner)->SegmentRecord()->members;
    znFace* at = list != nullptr ? *list : static_cast<znShell*>(owner)->SegmentList();
    if (at == nullptr) {
        rec->next = face;
        rec->prev = face;
    } else {
        znFaceSegment* atRec = at->SegmentRecord();
        rec->next = at;
        rec->prev = atRec->prev;
        atRec->prev->SegmentRecord()->next = face;
        atRec->prev = face;
    }
    if (list != nullptr)
        *list = face;
    else
        static_cast<znShell*>(owner)->SetSegmentList(face);
}

}  // namespace

void znBasic0::UpdateSegmentFlags(znShell* shell) {
    if (shell == nullptr) return;
    const bool on = TakesPart(shell);
    SetBit(shell, kRebuild, on);
    shell->SetSegmentList(nullptr);
    for (znFace* f = shell->FaceRing(); f != nullptr; f = f->Next()) {
        SetBit(f, kRebuild, on);
        f->SetSegmentRecord(nullptr);
        ForEachBoundedHalfEdge(f, [&](znHalfEdge* h) {
            h->Vertex()->ClearFlags(kAttrCache);
            SetBit(h->Vertex(), kRebuild, on);
            if (h->Edge() == nullptr) return false;
            h->Edge()->ClearFlags(kAttrCache);
            SetBit(h->Edge(), kRebuild, on);
            return true;
        });
    }
}

void znBasic0::BuildSegments(znShell* shell) {
    if (shell == nullptr || zn_World == nullptr || zn_World->TestMode(kModeSegments) == 0 ||
        (shell->Flags() & kRebuild) == 0)
        return;
    if (!TakesPart(shell)) {
        UpdateSegmentFlags(shell);
        return;
    }
    const std::uint32_t stamp = (zn_World->MarkWord() & 0xffffu & ~0x2u) << 16;
    const auto touch = [stamp](znElem* e) {
        e->OrFlags(stamp);
        e->ClearFlags(kAttrCache);
    };
    shell->SetSegmentList(nullptr);
    shell->OrFlags(stamp);
    for (znFace* f = shell->FaceRing(); f != nullptr; f = f->Next()) {
        f->OrFlags(stamp);
        if (f->Surface() != nullptr) {
            if (znFaceSegment* rec = f->SegmentRecord()) {
                *rec = znFaceSegment{};
            } else {
                auto* made = new (std::nothrow) znFaceSegment{};
                if (made == nullptr) throw znErrNoMemory("znBasic0Seg", 253);
                f->SetSegmentRecord(made);
            }
        } else {
            f->SetSegmentRecord(nullptr);
        }
        if ((f->Flags() & kRebuild) != 0) {
            ForEachBoundedHalfEdge(f, [&](znHalfEdge* h) {
                touch(h->Vertex());
                if (h->Edge() == nullptr) return false;
                touch(h->Edge());
                return true;
            });
            f->ClearFlags(kRebuild);
        }
    }
    for (znEdge* e = shell->EdgeRing(); e != nullptr; e = e->Next()) {
        if ((e->Flags() & kRebuild) == 0) continue;
        touch(e);
        touch(e->FirstHalfEdge()->Vertex());
        touch(e->SecondHalfEdge()->Vertex());
        e->ClearFlags(kRebuild);
    }
    for (znVertex* v = shell->VertexRing(); v != nullptr; v = v->Next()) {
        if ((v->Flags() & kRebuild) == 0) continue;
        v->OrFlags(stamp);
        v->ClearFlags(kRebuild | kAttrCache);
    }
    std::vector<znFace*> stack;
    for (znFace* f = shell->FaceRing(); f != nullptr; f = f->Next()) {
        if (f->Surface() == nullptr || f->SegmentRecord()->owner != nullptr) continue;
        AddToSegment(shell, f);
        stack.push_back(f);
        while (!stack.empty()) {
            znFace* top = stack.back();
            stack.pop_back();
            ForEachBoundedHalfEdge(top, [&](znHalfEdge* h) {
                if (h->Edge() == nullptr) return false;
                znFace* g = h->Mate()->Loop()->Face();
                if (g->Surface() != nullptr && g->SegmentRecord()->owner == nullptr &&
                    h->Edge()->AttrDiffers(15) == 0) {
                    AddToSegment(f, g);
                    stack.push_back(g);
                }
                return true;
            });
        }
    }
    shell->ClearFlags(kRebuild);
}
