// Links between a polygon shell and its rounded copy, and the marked-vertex lists that let
// a re-rounding visit only what an edit touched. The links are kernel links: not recorded,
// so undo and redo neither restore nor remove them, and the command that linked a pair
// unlinks it before its step closes.
#include <cstdint>
#include <vector>

#include "znAtData.h"
#include "znAtValues.h"
#include "znElHash.h"
#include "znError.h"
#include "znHalfEdge.h"
#include "znLoop.h"
#include "znModel.h"
#include "znPoint.h"
#include "znShape.h"
#include "znShell.h"
#include "znSsOp0.h"
#include "znSsOp0Link.h"
#include "znSsOp0Round.h"
#include "znSsOp0Walk.h"
#include "znVertex.h"

namespace znroundlink {

bool Read(const znElem* elem, const char* name, Link& out) {
    const znAtDataPtr value = elem->GetAttr(name);
    if (!value || value->ValueType() != 1 || value->Count() < 2) return false;
    const auto* v = static_cast<const std::int32_t*>(value->Data());
    out.partner = v[0];
    out.next = v[1];
    return true;
}

void Write(znElem* elem, const char* name, const Link& link) {
    const std::int32_t v[2] = {link.partner, link.next};
    znAtDataPtr value(new znAtInt(name));
    value->SetValues(v, 2);
    elem->SetAttr(value.Get(), 0);
}

namespace {

znElem* Find(const znShell* near, int kind, int id) {
    if (near == nullptr || id <= 0) return nullptr;
    const znModel* model = near->Model();
    if (model == nullptr || model->ElementTable() == nullptr) return nullptr;
    return model->ElementTable()->Find(kind, id);
}

}  // namespace

znVertex* VertexById(const znShell* near, int id) {
    return static_cast<znVertex*>(Find(near, ZN_KIND_VERTEX, id));
}

znShell* ShellById(const znShell* near, int id) {
    return static_cast<znShell*>(Find(near, ZN_KIND_SHELL, id));
}

znShell* PartnerShell(const znShell* shell) {
    Link link;
    if (shell == nullptr || !Read(shell, kShellLink, link)) return nullptr;
    return ShellById(shell, link.partner);
}

}  // namespace znroundlink

void znSsOp0::UpdateRndLists(znVertex* vertex) {
    using namespace znroundlink;
    if (vertex == nullptr) return;
    znShell* const shell = vertex->Shell();
    if (shell == nullptr) return;
    const znSs* shape = shell->SurfaceSet();
    if (shape == nullptr || shape->ShapeKind() != 0) return;
    Link own;
    // Unlinked, or on the list already: a vertex is pushed once however often it changes.
    if (!Read(vertex, kVertexLink, own) || own.next != kUnmarked) return;
    znVertex* const partner = VertexById(shell, own.partner);
    Link shellLink;
    if (partner == nullptr || !Read(shell, kShellLink, shellLink)) return;
    znShell* const partnerShell = ShellById(shell, shellLink.partner);
    Link partnerShellLink;
    if (partnerShell == nullptr || !Read(partnerShell, kShellLink, partnerShellLink)) return;
    // Both lists grow together, so the n-th entries stay partners.
    Write(vertex, kVertexLink, {partner->Id(), shellLink.next});
    Write(partner, kVertexLink, {vertex->Id(), partnerShellLink.next});
    Write(shell, kShellLink, {partnerShell->Id(), vertex->Id()});
    Write(partnerShell, kShellLink, {shell->Id(), partner->Id()});
}

namespace {

constexpr const char* kUnit = "znRndOp0";
constexpr int kLineLinkNoShape = 401;
constexpr int kLineLinkUntied = 402;
constexpr int kLineLinkKinds = 403;
constexpr int kLineLinkRings = 404;
constexpr int kLinePairNoShape = 411;
constexpr int kLinePairUntied = 412;
constexpr int kLinePairNotPolygon = 413;
constexpr int kLinePairNoPartner = 414;
constexpr int kLinePairPartnerKind = 415;
constexpr int kLineShellNoShape = 421;
constexpr int kLineShellUntied = 422;
constexpr int kLineShellKind = 423;

znShell* ShellOfShape(const znSs* shape, int lineNoShape, int lineUntied) {
    if (shape == nullptr) throw znErrTempElem(kUnit, lineNoShape);
    znShell* shell = shape->Shell();
    if (shell == nullptr) throw znErrIndElem(kUnit, lineUntied);
    return shell;
}

int Valence(const znVertex* v, std::vector<znHalfEdge*>& scratch) {
    znround::Fan(v, scratch);
    return static_cast<int>(scratch.size());
}

// The rings are walked in parallel by every pass of the pair: a shorter ring, or a
// vertex of another valence, would pair the wrong vertices and half-edges.
void RequireSameRings(const znShell* polygon, const znShell* gregory) {
    std::vector<znHalfEdge*> a, b;
    const znVertex* vp = polygon->VertexRing();
    const znVertex* vg = gregory->VertexRing();
    for (; vp != nullptr && vg != nullptr; vp = vp->Next(), vg = vg->Next()) {
        if (Valence(vp, a) != Valence(vg, b)) throw znErrInvSfSet(kUnit, kLineLinkRings);
    }
    if (vp != nullptr || vg != nullptr) throw znErrInvSfSet(kUnit, kLineLinkRings);
}

void DropTemporaries(znVertex* v) {
    v->RemoveAttr(znroundlink::kRoundPosition, 0);
    znSsOp0Walk::ForEachOutgoing(v, [](znHalfEdge* h) {
        h->RemoveAttr(znroundlink::kRoundTangent, 0);
        h->Loop()->RemoveAttr(znround::kLoopCentre, 0);
    });
}

// Calls fn on the vertex pairs of the two rings, in ring order, until either ends.
template <class Fn>
void ForEachPair(const znShell* polygon, const znShell* gregory, Fn&& fn) {
    znVertex* vp = polygon->VertexRing();
    znVertex* vg = gregory->VertexRing();
    for (; vp != nullptr && vg != nullptr; vp = vp->Next(), vg = vg->Next())
        fn(vp, vg);
}

}  // namespace

znShell* znroundlink::CheckedPartner(const znSs* polygonShape) {
    const znShell* polygon = ShellOfShape(polygonShape, kLinePairNoShape, kLinePairUntied);
    znShell* const partner = PartnerShell(polygon);
    if (polygonShape->ShapeKind() != 0) throw znErrInvSsType(kUnit, kLinePairNotPolygon);
    const znSs* partnerShape = partner != nullptr ? partner->SurfaceSet() : nullptr;
    if (partnerShape == nullptr) throw znErrInvSfSet(kUnit, kLinePairNoPartner);
    if (partnerShape->ShapeKind() != 1) throw znErrInvSsType(kUnit, kLinePairPartnerKind);
    return partner;
}

void znSsOp0::LinkRoundShell(znSs* polygonShape, znSs* gregoryShape) {
    using namespace znroundlink;
    znShell* const polygon = ShellOfShape(polygonShape, kLineLinkNoShape, kLineLinkUntied);
    znShell* const gregory = ShellOfShape(gregoryShape, kLineLinkNoShape, kLineLinkUntied);
    if (polygonShape->ShapeKind() != 0 || gregoryShape->ShapeKind() != 1)
        throw znErrInvSsType(kUnit, kLineLinkKinds);
    RequireSameRings(polygon, gregory);
    Write(polygon, kShellLink, {gregory->Id(), kEnd});
    Write(gregory, kShellLink, {polygon->Id(), kEnd});
    ForEachPair(polygon, gregory, [](znVertex* vp, znVertex* vg) {
        Write(vp, kVertexLink, {vg->Id(), kUnmarked});
        Write(vg, kVertexLink, {vp->Id(), kUnmarked});
        DropTemporaries(vp);
        DropTemporaries(vg);
    });
}

void znSsOp0::UnlinkRoundShell(znSs* polygonShape) {
    using namespace znroundlink;
    znShell* const gregory = CheckedPartner(polygonShape);
    znShell* const polygon = polygonShape->Shell();
    polygon->RemoveAttr(kShellLink, 0);
    gregory->RemoveAttr(kShellLink, 0);
    ForEachPair(polygon, gregory, [](znVertex* vp, znVertex* vg) {
        vp->RemoveAttr(kVertexLink, 0);
        vg->RemoveAttr(kVertexLink, 0);
    });
}

znSs* znSsOp0::GetRoundLinkShell(znSs* shape) {
    const znShell* shell = ShellOfShape(shape, kLineShellNoShape, kLineShellUntied);
    if (shape->ShapeKind() != 0 && shape->ShapeKind() != 1)
        throw znErrInvSfType(kUnit, kLineShellKind);
    const znShell* partner = znroundlink::PartnerShell(shell);
    return partner != nullptr ? partner->SurfaceSet() : nullptr;
}

znPoint* znSsOp0::GetRoundLinkVertex(znPoint* point) {
    CheckVertex(point, 1, -1);
    const auto* v = static_cast<const znVertex*>(point->Link());
    znroundlink::Link link;
    if (!znroundlink::Read(v, znroundlink::kVertexLink, link)) return nullptr;
    const znVertex* partner = znroundlink::VertexById(v->Shell(), link.partner);
    return partner != nullptr ? partner->Point() : nullptr;
}
