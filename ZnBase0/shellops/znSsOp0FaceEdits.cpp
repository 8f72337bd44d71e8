// Local edits that change which faces a region is made of and which of them belong to the
// shape: groups of faces merged into one, faces turned into holes of another face and
// back, openings covered, and faces stripped to openings. A face without a surface is an
// opening of its shell; giving it an empty surface makes it part of the shape again.
#include <algorithm>
#include <unordered_map>
#include <vector>

#include "znAtValues.h"
#include "znCurve.h"
#include "znEdge.h"
#include "znError.h"
#include "znEuler.h"
#include "znFace.h"
#include "znHalfEdge.h"
#include "znLoop.h"
#include "znShape.h"
#include "znShell.h"
#include "znSsOp0.h"
#include "znSsOp0Edit.h"
#include "znSsOp0Walk.h"
#include "znSurface.h"
#include "znWorld.h"

using znSsOp0Edit::Mark;
using znSsOp0Walk::CheckAll;
using znSsOp0Walk::EdgeOf;
using znSsOp0Walk::FaceOf;
using znSsOp0Walk::HasRepeat;

namespace {

constexpr const char* kUnit = "znSsOp0";

constexpr int kLineHolesKind = 2401;
constexpr int kLineHolesGroup = 2402;
constexpr int kLineHolesLoops = 2403;
constexpr int kLineHolesTwice = 2404;
constexpr int kLineHolesTarget = 2405;
constexpr int kLineMergeTwice = 2501;
constexpr int kLineMergeWhole = 2502;
constexpr int kLineStripLoops = 2701;
constexpr int kLineStripTwice = 2702;

bool HasOneLoop(const znFace* f) {
    return f->LoopRing() != nullptr && f->LoopRing()->Next() == nullptr;
}

std::vector<znFace*> FacesOfShell(const znShell* shell) {
    std::vector<znFace*> out;
    for (znFace* f = shell->FaceRing(); f != nullptr; f = f->Next())
        out.push_back(f);
    return out;
}

// Whether the faces take in the whole of a shell that has no opening: merged, such a
// group has no boundary left to make a face over, and the shell would go with it.
bool TakesAClosedShellWhole(const std::vector<znFace*>& faces) {
    std::unordered_map<const znShell*, std::size_t> listed;
    for (const znFace* f : faces)
        ++listed[f->Shell()];
    for (const auto& [shell, count] : listed) {
        std::size_t all = 0;
        bool closed = true;
        for (const znFace* f = shell->FaceRing(); f != nullptr && closed; f = f->Next()) {
            closed = f->Surface() != nullptr;
            ++all;
        }
        if (closed && all == count) return true;
    }
    return false;
}

// Ties an empty surface to a bare face, which makes it part of the shape.
znSurface* Cover(znFace* face) {
    znSurface empty;
    Euler().TieSurface(face, &empty);
    return face->Surface();
}

}  // namespace

znArray<znSurface*> znSsOp0::MergeFaces(const znArray<znSurface*>& surfaces) {
    CheckAll(surfaces, 1);
    return MergeFaceGroups(surfaces);
}

znArray<znSurface*> znSsOp0::MergeFaceGroups(const znArray<znSurface*>& surfaces) {
    if (HasRepeat(surfaces)) throw znErrInvFcSet(kUnit, kLineMergeTwice);
    std::vector<znFace*> listed;
    for (std::int32_t i = 0; i < surfaces.Size(); ++i)
        listed.push_back(FaceOf(surfaces[i]));
    if (TakesAClosedShellWhole(listed)) throw znErrInvFcSet(kUnit, kLineMergeWhole);
    znArray<znFace*> faces;
    for (znFace* f : listed)
        faces.Append(f);
    Mark mark;
    // The openings a shell has before the cut stay open; only those the cut makes are
    // covered.
    for (std::int32_t i = 0; i < faces.Size(); ++i) {
        znShell* shell = faces[i]->Shell();
        if (mark.On(shell)) continue;
        mark.Set(shell);
        for (znFace* f : FacesOfShell(shell))
            if (f->Surface() == nullptr) mark.Set(f);
    }

    const znArray<znShell*> shells = CutOutFaces(faces, 0, 1, mark.Name());
    for (std::int32_t i = 0; i < shells.Size(); ++i)
        mark.Watch(shells[i]);
    znArray<znSurface*> result;
    for (std::int32_t i = 0; i < shells.Size(); ++i) {
        znShell* shell = shells[i];

        if (mark.On(shell)) {
            mark.Clear(shell);
            Euler().KillShell(shell);
            continue;
        }
        for (znFace* f : FacesOfShell(shell)) {
            if (f->Surface() != nullptr) continue;
            if (mark.On(f)) {
                mark.Clear(f);
            } else {
                result.Append(Cover(f));
            }
        }
    }
    return result;
}

int znSsOp0::MakeFaceHoles(znSurface* target, const znArray<znSurface*>& surfaces) {
    CheckFace(target, 1);
    znFace* t = FaceOf(target);
    const znShell* ts = t->Shell();
    // Each face's loop is moved into the target and the face killed: a face listed again
    // would be met freed, and the target cannot be a hole of itself.
    if (HasRepeat(surfaces)) throw znErrInvFcSet(kUnit, kLineHolesTwice);
    for (std::int32_t i = 0; i < surfaces.Size(); ++i) {
        CheckFace(surfaces[i], 1);
        const znFace* f = FaceOf(surfaces[i]);
        if (f == t) throw znErrInvFcSet(kUnit, kLineHolesTarget);
        const znShell* fs = f->Shell();
        if (fs->Shape()->ShapeKind() != ts->Shape()->ShapeKind())
            throw znErrInvSurface(kUnit, kLineHolesKind);
        if (fs->Group() != ts->Group()) throw znErrInvSurface(kUnit, kLineHolesGroup);
        if (!HasOneLoop(f)) throw znErrInvSurface(kUnit, kLineHolesLoops);
    }
    for (std::int32_t i = 0; i < surfaces.Size(); ++i)
        Euler().Kfmrh(t, FaceOf(surfaces[i])->LoopRing());
    return surfaces.Size();
}

znArray<znSurface*> znSsOp0::SplitFaceHoles(znSurface* surface) {
    CheckFace(surface, 1);
    const znFace* face = FaceOf(surface);
    std::vector<znLoop*> holes;
    for (znLoop* l = face->LoopRing(); l != nullptr; l = l->Next())
        if (l != face->OuterLoop()) holes.push_back(l);
    znArray<znSurface*> result;
    for (znLoop* l : holes) {
        Euler().Mfkrh(l);
        result.Append(l->Face()->Surface());
    }
    return result;
}

znArray<znSurface*> znSsOp0::CoverBareFaces(const znArray<znCurve*>& curves) {
    CheckAll(curves, 1, -1);
    znArray<znSurface*> result;
    for (std::int32_t i = 0; i < curves.Size(); ++i) {
        const znEdge* e = EdgeOf(curves[i]);
        for (const znHalfEdge* h : {e->FirstHalfEdge(), e->SecondHalfEdge()}) {
            if (h->Face()->Surface() == nullptr) result.Append(Cover(h->Face()));
        }
    }
    return result;
}

znArray<znCurve*> znSsOp0::StripFaces(const znArray<znSurface*>& surfaces) {
    CheckAll(surfaces, 1);
    // A face stripped for its first entry has lost its surface by the second.
    if (HasRepeat(surfaces)) throw znErrInvFcSet(kUnit, kLineStripTwice);
    for (std::int32_t i = 0; i < surfaces.Size(); ++i)
        if (!HasOneLoop(FaceOf(surfaces[i]))) throw znErrInvSurface(kUnit, kLineStripLoops);

    // The edges of the stripped faces carry the mark, so that each opening they border is
    // reported by one of them.
    Mark mark;
    std::vector<znShell*> shells;
    for (std::int32_t i = 0; i < surfaces.Size(); ++i) {
        znFace* face = FaceOf(surfaces[i]);
        Euler().DetachSurface(face);
        znHalfEdge* const first = face->LoopRing()->FirstHalfEdge();
        znHalfEdge* h = first;
        while (h != nullptr && h->Edge() != nullptr) {
            mark.Set(h->Edge());
            h = h->Next();
            if (h == first) break;
        }
        if (std::find(shells.begin(), shells.end(), face->Shell()) == shells.end())
            shells.push_back(face->Shell());
    }

    // Openings next to each other become one; an opening left with several boundaries
    // becomes one face a boundary, which can cut a shell in two.
    for (std::size_t i = 0; i < shells.size(); ++i) {
        znShell* shell = shells[i];
        if (MergeBareFaces(shell) != 0) {
            shells[i] = nullptr;
            continue;
        }
        for (znFace* f : FacesOfShell(shell)) {
            if (f->Surface() != nullptr || HasOneLoop(f)) continue;
            std::vector<znLoop*> inner;
            for (znLoop* l = f->LoopRing(); l != nullptr; l = l->Next())
                if (l != f->OuterLoop()) inner.push_back(l);
            for (znLoop* l : inner) {
                Euler().Mfkrh(l);
                znShell* part = l->Face()->Shell();
                if (part != shell && std::find(shells.begin(), shells.end(), part) == shells.end())
                    shells.push_back(part);
            }
        }
    }

    znArray<znCurve*> result;
    for (const znShell* shell : shells) {
        if (shell == nullptr) continue;
        for (znFace* f : FacesOfShell(shell)) {
            if (f->Surface() != nullptr || !HasOneLoop(f) || mark.On(f)) continue;
            znHalfEdge* const first = f->LoopRing()->FirstHalfEdge();
            znHalfEdge* h = first;
            while (h != nullptr && h->Edge() != nullptr) {
                if (mark.On(h->Edge())) {
                    mark.Set(f);
                    result.Append(h->Edge()->Curve());
                    break;
                }
                h = h->Next();
                if (h == first) break;
            }
        }
    }
    return result;
}
