// Links between a polygon shell and its rounded copy, and the marked-vertex lists that let
// a re-rounding visit only what an edit touched. The links are kernel links: not recorded,
// so undo and redo neither restore nor remove them, and the command that linked a pair
// unlinks it before its step closes.
#include <cstdint>

#include "znAtData.h"
#include "znAtValues.h"
#include "znElHash.h"
#include "znModel.h"
#include "znShape.h"
#include "znShell.h"
#include "znSsOp0.h"
#include "znSsOp0Link.h"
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
