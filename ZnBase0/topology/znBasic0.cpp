// The raw topology module: owners of elements, the tree marks and the drops of cached
// geometry that the topology operations make before they change a face or an edge.
#include "znBasic0.h"

#include <vector>

#include "znCurve.h"
#include "znEdge.h"
#include "znFace.h"
#include "znGeomData.h"
#include "znGroup.h"
#include "znGrpHash.h"
#include "znHalfEdge.h"
#include "znLoop.h"
#include "znModel.h"
#include "znPoint.h"
#include "znShape.h"
#include "znShell.h"
#include "znVertex.h"
#include "znWorld.h"

namespace {

constexpr std::uint32_t kTreeMark = 0x10000;
// The computed-geometry bits of a curve or surface element.
constexpr std::uint32_t kGeometryCached = 0xC0000;

void SetTreeMark(znElem* elem, bool on) {
    if (on) {
        elem->OrFlags(kTreeMark);
    } else {
        elem->ClearFlags(kTreeMark);
    }
}

bool HasTreeMark(const znElem* elem) {
    return (elem->Flags() & kTreeMark) != 0;
}

// What a stamp ORs into an element's flags: the world's mark bits, which stay the same
// for the length of one refresh, so a refresh reads them once rather than per element
// (a vertex of a Gregory shell reaches some twenty faces).
std::uint32_t StampBits() {
    return zn_World != nullptr ? (zn_World->MarkWord() & 0xFFFFu) << 16 : 0u;
}

// The owners a refresh reads for every face it reaches, as the elements give them (a loop's
// face and a face's shell are their owners), without a call each.
znFace* FaceOf(const znHalfEdge* he) {
    const znLoop* loop = he->Loop();
    return loop != nullptr ? static_cast<znFace*>(loop->Parent()) : nullptr;
}

znShell* ShellOf(const znFace* face) {
    return static_cast<znShell*>(face->Parent());
}

void DropSurfaceOf(znFace* face, std::uint32_t stamp) {
    if (face == nullptr) return;
    face->ClearFlags(znFace::kOutNrmCached);
    if (face->Surface() == nullptr) return;
    // The face's geometry changes: the face and its shell carry the stamp. The surface
    // element's own computed data is dropped by the surface element.
    face->OrFlags(stamp);
    if (znShell* shell = ShellOf(face)) shell->OrFlags(stamp);
}

void DropCurveOf(znEdge* edge, std::uint32_t stamp) {
    znCurve* curve = edge != nullptr ? edge->Curve() : nullptr;
    if (curve == nullptr) return;
    // As for faces; the edge keeps its cached attribute test. An owned curve's data is a
    // cache of the line between its vertices, built again when next asked for.
    edge->OrFlags(stamp);
    if (znShell* shell = edge->Shell()) shell->OrFlags(stamp);
    curve->ClearFlags(kGeometryCached);
    if (curve->IsOwned() && curve->Data() != nullptr) curve->DropOwnedData();
}

// The other half-edge of a half-edge's edge, without the call the element makes of it: a
// refresh visits it for every side of every face it reaches.
znHalfEdge* MateOf(const znHalfEdge* he, znEdge* edge) {
    return edge->FirstHalfEdge() == he ? edge->SecondHalfEdge() : edge->FirstHalfEdge();
}

// Refreshes faces with one stamp. The faces a vertex or an edge reaches share their shell,
// so whether it is a Gregory shell is asked once per shell met rather than per face.
class FaceRefresh {
  public:
    explicit FaceRefresh(std::uint32_t stamp) : stamp_(stamp) {}

    void Run(znFace* face, int neighbours) {
        if (face == nullptr) return;
        DropSurfaceOf(face, stamp_);
        if (neighbours == 0) return;
        // Only the faces of a Gregory shell take their surfaces from their neighbours.
        if (!IsGregory(ShellOf(face))) return;
        for (znLoop* loop = face->LoopRing(); loop != nullptr; loop = loop->Next()) {
            znHalfEdge* first = loop->FirstHalfEdge();
            for (znHalfEdge* he = first; he != nullptr;) {
                znEdge* edge = he->Edge();
                if (edge == nullptr) break;
                znHalfEdge* mate = MateOf(he, edge);
                if (mate != nullptr) DropSurfaceOf(FaceOf(mate), stamp_);
                he = he->Next();
                if (he == first) break;
            }
        }
    }

    std::uint32_t Stamp() const { return stamp_; }

  private:
    bool IsGregory(const znShell* shell) {
        if (!known_ || shell != shell_) {
            const znSs* ss = shell != nullptr ? shell->SurfaceSet() : nullptr;
            shell_ = shell;
            gregory_ = ss != nullptr && ss->ShapeKind() == 1;
            known_ = true;
        }
        return gregory_;
    }

    std::uint32_t stamp_;
    const znShell* shell_ = nullptr;
    bool gregory_ = false;
    bool known_ = false;
};

znModel* ModelOfShell(const znShell* shell) {
    return shell != nullptr ? shell->Model() : nullptr;
}

// Sets the tree mark of a curve or surface element, and of its data when the data is its
// own geometry rather than a cache of its edge's line.
void MarkGeometry(znGeomElem* elem, bool on, bool ownedCountsAsCache) {
    if (elem == nullptr) return;
    SetTreeMark(elem, on);
    znGeomData* data = elem->GeomData();
    if (data != nullptr && !(ownedCountsAsCache && elem->IsOwned())) SetTreeMark(data, on);
}

// Marks one face, its loops (the opposite way), its half-edges and their edges and start
// vertices, with the curves and points they carry. When neighbours is given, the faces
// across the face's edges are appended to it. The face's surface is marked with it once
// faces carry surface elements.
void MarkFace(znFace* face, bool on, std::vector<znFace*>* neighbours) {
    SetTreeMark(face, on);
    for (znLoop* loop = face->LoopRing(); loop != nullptr; loop = loop->Next()) {
        SetTreeMark(loop, !on);
        znHalfEdge* first = loop->FirstHalfEdge();
        if (first == nullptr) continue;
        znHalfEdge* he = first;
        do {
            if (znEdge* edge = he->Edge()) {
                SetTreeMark(edge, on);
                MarkGeometry(edge->Curve(), on, true);
                if (neighbours != nullptr) {
                    znHalfEdge* mate = he->Mate();
                    if (mate != nullptr && mate->Face() != nullptr)
                        neighbours->push_back(mate->Face());
                }
            }
            if (znVertex* v = he->Vertex()) {
                SetTreeMark(v, on);
                MarkGeometry(v->Point(), on, false);
            }
            SetTreeMark(he, on);
            he = he->Next();
        } while (he != nullptr && he != first);
    }
}

}  // namespace

znModel* znBasic0::ModelOf(const znElem* elem) {
    if (elem == nullptr) return nullptr;
    switch (elem->Type()) {
        case ZN_KIND_MODEL:
            return const_cast<znModel*>(static_cast<const znModel*>(elem));
        case ZN_KIND_SHELL:
        case ZN_KIND_GROUP:
        case ZN_KIND_SS:
        case ZN_KIND_CS:
        case ZN_KIND_POINT:
        case ZN_KIND_CURVE:
        case ZN_KIND_SURFACE: {
            // Registered elements of these kinds are owned by their model; free ones by
            // nothing, or by another element of their kind.
            znElem* owner = static_cast<const znRingNode*>(elem)->Parent();
            return owner != nullptr && owner->Type() == ZN_KIND_MODEL ? static_cast<znModel*>(owner)
                                                                      : nullptr;
        }
        case ZN_KIND_FACE:
            return ModelOf(static_cast<const znFace*>(elem));
        case ZN_KIND_EDGE:
            return ModelOf(static_cast<const znEdge*>(elem));
        case ZN_KIND_VERTEX:
            return ModelOf(static_cast<const znVertex*>(elem));
        case ZN_KIND_LOOP: {
            const znFace* face = static_cast<const znLoop*>(elem)->Face();
            return face != nullptr ? ModelOfShell(face->Shell()) : nullptr;
        }
        case ZN_KIND_HALF_EDGE:
            return ModelOf(static_cast<const znHalfEdge*>(elem));
        default:
            return nullptr;
    }
}

znModel* znBasic0::ModelOf(const znFace* face) {
    return face != nullptr ? ModelOfShell(face->Shell()) : nullptr;
}

znModel* znBasic0::ModelOf(const znEdge* edge) {
    return edge != nullptr ? ModelOfShell(edge->Shell()) : nullptr;
}

znModel* znBasic0::ModelOf(const znVertex* vertex) {
    return vertex != nullptr ? ModelOfShell(vertex->Shell()) : nullptr;
}

znModel* znBasic0::ModelOf(const znHalfEdge* he) {
    return he != nullptr ? ModelOf(he->Vertex()) : nullptr;
}

int znBasic0::InCurrentModel(const znElem* elem) {
    const znModel* model = ModelOf(elem);
    return model != nullptr && zn_World != nullptr && model == zn_World->CurrentModel() ? 1 : 0;
}

void znBasic0::MarkTree(znGroup* group, int on) {
    // The parents are walked with a stack of their own: a deep hierarchy must not
    // exhaust the call stack. Only flags are set, so the visiting order is free.
    std::vector<znGroup*> pending;
    if (group != nullptr) pending.push_back(group);
    while (!pending.empty()) {
        znGroup* g = pending.back();
        pending.pop_back();
        if (HasTreeMark(g) == (on != 0)) continue;
        SetTreeMark(g, on != 0);
        if (const znGrpHash* parents = g->Parents()) {
            const znArray<znGroup*> above = parents->ToArray<znGroup>();
            for (int i = 0; i < above.Size(); ++i)
                pending.push_back(above[i]);
        }
    }
}

void znBasic0::MarkShellTree(znShell* shell, int on) {
    if (shell == nullptr) return;
    for (znFace* face = shell->FaceRing(); face != nullptr; face = face->Next())
        MarkFace(face, on != 0, nullptr);
}

void znBasic0::MarkFaceTree(znFace* face, int on) {
    // An imported mesh may hold a million faces in one component: the walk keeps its own
    // stack instead of recursing once per face.
    std::vector<znFace*> pending;
    if (face != nullptr) pending.push_back(face);
    while (!pending.empty()) {
        znFace* f = pending.back();
        pending.pop_back();
        if (HasTreeMark(f) == (on != 0)) continue;
        MarkFace(f, on != 0, &pending);
    }
}

void znBasic0::RefreshFace(znFace* face, int neighbours) {
    FaceRefresh(StampBits()).Run(face, neighbours);
}

void znBasic0::RefreshEdge(znEdge* edge, int neighbours) {
    if (edge == nullptr) return;
    FaceRefresh refresh(StampBits());
    DropCurveOf(edge, refresh.Stamp());
    znFace* f1 = edge->FirstHalfEdge() != nullptr ? FaceOf(edge->FirstHalfEdge()) : nullptr;
    znFace* f2 = edge->SecondHalfEdge() != nullptr ? FaceOf(edge->SecondHalfEdge()) : nullptr;
    refresh.Run(f1, neighbours);
    if (f2 != f1) refresh.Run(f2, neighbours);
}

void znBasic0::RefreshVertex(znVertex* vertex, int neighbours) {
    znHalfEdge* h0 = vertex != nullptr ? vertex->HalfEdge() : nullptr;
    if (h0 == nullptr) return;
    FaceRefresh refresh(StampBits());
    refresh.Run(FaceOf(h0), neighbours);
    for (znHalfEdge* he = h0;;) {
        znEdge* edge = he->Edge();
        if (edge == nullptr) break;
        DropCurveOf(edge, refresh.Stamp());
        znHalfEdge* mate = MateOf(he, edge);
        if (mate == nullptr || mate->Next() == nullptr) break;
        he = mate->Next();
        if (he == h0) break;
        refresh.Run(FaceOf(he), neighbours);
    }
}

void znBasic0::DropFaceSurface(znFace* face) {
    DropSurfaceOf(face, StampBits());
}

int znBasic0::SurfaceIsTied(const znSurface* surface) {
    return surface != nullptr && surface->Link() != nullptr ? 1 : 0;
}

int znBasic0::CurveIsTied(const znCurve* curve) {
    return curve != nullptr && curve->Link() != nullptr ? 1 : 0;
}

void znBasic0::MarkSurface(znSurface* surface, int on) {
    MarkGeometry(surface, on != 0, true);
}

void znBasic0::MarkCurve(znCurve* curve, int on) {
    MarkGeometry(curve, on != 0, true);
}

znPoint* znBasic0::MarkPoint(znPoint* point, int on) {
    MarkGeometry(point, on != 0, false);
    return point;
}

void znBasic0::DropEdgeCurve(znEdge* edge) {
    DropCurveOf(edge, StampBits());
}
