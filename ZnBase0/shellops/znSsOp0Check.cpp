// The element validators of the surface-shape module. Every check runs before the caller
// changes anything, in a fixed order: the element's own state first (space type, id),
// then its owner, then the shape of the owner's shell, so that a refusal names the first
// thing wrong with the argument.
#include "znCurve.h"
#include "znEdge.h"
#include "znError.h"
#include "znFace.h"
#include "znPoint.h"
#include "znShape.h"
#include "znShell.h"
#include "znSsOp0.h"
#include "znSurface.h"
#include "znVertex.h"

namespace {

constexpr const char* kUnit = "znSsOp0";

constexpr int kLineFaceTemp = 101;
constexpr int kLineFaceOwner = 102;
constexpr int kLineFaceShape = 103;
constexpr int kLineFaceKind = 104;
constexpr int kLineEdgeSpace = 201;
constexpr int kLineEdgeTemp = 202;
constexpr int kLineEdgeOwner = 203;
constexpr int kLineEdgeSsKind = 204;
constexpr int kLineEdgeCsRefused = 205;
constexpr int kLineEdgeCsKind = 206;
constexpr int kLineVertexSpace = 301;
constexpr int kLineVertexTemp = 302;
constexpr int kLineVertexOwner = 303;
constexpr int kLineVertexSsKind = 304;
constexpr int kLineVertexCsRefused = 305;
constexpr int kLineVertexCsKind = 306;

// Whether a shape kind passes a mode: 0 only kind 0, 1 kinds 0 and 1, else every kind.
bool KindAccepted(int kind, int mode) {
    if (mode == 0) return kind == 0;
    if (mode == 1) return kind == 0 || kind == 1;
    return true;
}

// The shell of a registered geometry element's owner, when the element is tied to an
// owner of the expected kind; null otherwise.
const znShell* OwnerShell(const znGeomElem& elem, int ownerKind) {
    const znElem* link = elem.Link();
    if (link == nullptr || link->Type() != ownerKind) return nullptr;
    switch (ownerKind) {
        case ZN_KIND_FACE:
            return static_cast<const znFace*>(link)->Shell();
        case ZN_KIND_EDGE:
            return static_cast<const znEdge*>(link)->Shell();
        default:
            return static_cast<const znVertex*>(link)->Shell();
    }
}

// The lines of one element class's refusals, in the order CheckEdge and CheckVertex test.
struct WireLines {
    int ssKind;
    int csRefused;
    int csKind;
};

// The shape test shared by edges and vertices: the SS kind against ssMode, or -1 for a
// curve-set shell that csMode admits. E is the refusal's class.
template <class E>
int CheckWireShape(const znShell& shell, int ssMode, int csMode, const WireLines& lines) {
    const znShapeElem* shape = shell.Shape();
    if (shape != nullptr && shape->Type() == ZN_KIND_SS) {
        const int kind = shape->ShapeKind();
        if (!KindAccepted(kind, ssMode)) throw E(kUnit, lines.ssKind);
        return kind;
    }
    if (csMode == -1 || shape == nullptr) throw E(kUnit, lines.csRefused);
    if (!KindAccepted(shape->ShapeKind(), csMode)) throw E(kUnit, lines.csKind);
    return -1;
}

}  // namespace

int znSsOp0::CheckFace(const znSurface* surface, int ssMode) {
    if (surface == nullptr || surface->Id() == 0) throw znErrTempElem(kUnit, kLineFaceTemp);
    const znShell* shell = OwnerShell(*surface, ZN_KIND_FACE);
    if (shell == nullptr) throw znErrIndElem(kUnit, kLineFaceOwner);
    const znShapeElem* shape = shell->Shape();
    if (shape == nullptr || shape->Type() != ZN_KIND_SS) {
        throw znErrInvSurface(kUnit, kLineFaceShape);
    }
    const int kind = shape->ShapeKind();
    if (!KindAccepted(kind, ssMode)) throw znErrInvSurface(kUnit, kLineFaceKind);
    return kind;
}

int znSsOp0::CheckEdge(const znCurve* curve, int ssMode, int csMode) {
    if (curve == nullptr) throw znErrTempElem(kUnit, kLineEdgeTemp);
    // An owned curve stands for its edge's straight segment whatever data it caches.
    if (curve->GeomData() != nullptr && curve->SpaceType() != 0 && curve->IsOwned() == 0) {
        throw znErrInvSpType(kUnit, kLineEdgeSpace);
    }
    if (curve->Id() == 0) throw znErrTempElem(kUnit, kLineEdgeTemp);
    const znShell* shell = OwnerShell(*curve, ZN_KIND_EDGE);
    if (shell == nullptr) throw znErrIndElem(kUnit, kLineEdgeOwner);
    return CheckWireShape<znErrInvCurve>(*shell, ssMode, csMode,
                                         {kLineEdgeSsKind, kLineEdgeCsRefused, kLineEdgeCsKind});
}

int znSsOp0::CheckVertex(const znPoint* point, int ssMode, int csMode) {
    if (point == nullptr) throw znErrTempElem(kUnit, kLineVertexTemp);
    if (point->GeomData() != nullptr && point->SpaceType() != 0) {
        throw znErrInvSpType(kUnit, kLineVertexSpace);
    }
    if (point->Id() == 0) throw znErrTempElem(kUnit, kLineVertexTemp);
    const znShell* shell = OwnerShell(*point, ZN_KIND_VERTEX);
    if (shell == nullptr) throw znErrIndElem(kUnit, kLineVertexOwner);
    return CheckWireShape<znErrInvPoint>(
        *shell, ssMode, csMode, {kLineVertexSsKind, kLineVertexCsRefused, kLineVertexCsKind});
}
