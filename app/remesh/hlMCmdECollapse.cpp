#include "hlMCmdECollapse.h"

#include "znEdge.h"
#include "znEuler.h"
#include "znHalfEdge.h"
#include "znPoint.h"
#include "znVertex.h"


namespace {

// The wing edge of h's triangle that goes with it: the one after h, or the one before it
// when the one after lies on the border.
znEdge* Wing(const znHalfEdge* h) {
    znEdge* after = h->Next()->Edge();
    if (hlRefTopology::GetEdgeClass(after) == hlRefTopology::kBorder) return h->Prev()->Edge();
    return after;
}

bool IsTriangle(const znHalfEdge* h) {
    return hlRefTopology::CountHOnL(h->Loop()) == 3;
}

// Takes the edge and, with it, the sliver face on one side of it.
void KillWing(znEdge* edge) {
    Euler().Kef(edge->SecondHalfEdge(), edge->FirstHalfEdge(), nullptr);
}

}  // namespace

hlMCmdECollapse::hlMCmdECollapse(platform::MessageSink& messages)
    : hlRemeshCommand("hlMCmdECollapse"), geometry_(messages) {}

int hlMCmdECollapse::Execute() {
    return RunInStep(kFailure, [this] { return Collapse(); });
}

hlMCmdECollapse::Outcome hlMCmdECollapse::Collapse() {
    const ktmesh::LiveSelection selected(selection_ ? &*selection_ : nullptr);
    if (selected.Size() != 1 || selected.Kind(0) != ZN_KIND_EDGE) return Outcome::kRefused;
    znElem* edge = selected.At(0);
    if (edge == nullptr || !CollapseOne(static_cast<znEdge*>(edge))) return Outcome::kRefused;
    return Outcome::kChanged;
}

bool hlMCmdECollapse::CollapseOne(znEdge* edge) {
    const znHalfEdge* h1 = edge->FirstHalfEdge();
    const znHalfEdge* h2 = edge->SecondHalfEdge();
    switch (hlRefTopology::GetEdgeClass(edge)) {
        case hlRefTopology::kInterior:
            // The collapse is one of triangles: beside a larger face the midpoint join would
            // take a real edge of it away and merge it with its neighbour.
            if (!IsTriangle(h1) || !IsTriangle(h2)) return false;
            // Two triangles that share a wing as well would have it killed twice.
            if (Wing(h1) == Wing(h2)) return false;
            CollapseInterior(edge);
            return true;
        case hlRefTopology::kBorder:
            if (!IsTriangle(hlRefTopology::GetRealHalfEdge(edge))) return false;
            CollapseBorder(edge);
            return true;
        default:
            // Between two holes there is no triangle to collapse.
            return false;
    }
}

void hlMCmdECollapse::TieToMidpoint(const znEdge* edge) {
    znVertex* vA = edge->FirstHalfEdge()->Vertex();
    znVertex* vB = edge->SecondHalfEdge()->Vertex();
    znPoint p = ktmesh::PointAt((geometry_.GetPosition(vA) + geometry_.GetPosition(vB)) / 2.0);
    Euler().TiePoint(vB, &p);
    Euler().TiePoint(vA, &p);
}

znVertex* hlMCmdECollapse::CollapseInterior(znEdge* edge) {
    znHalfEdge* h1 = edge->FirstHalfEdge();
    znHalfEdge* h2 = edge->SecondHalfEdge();
    znVertex* vB = h2->Vertex();
    // Chosen before the join, while the border still reads as it is.
    znEdge* w1 = Wing(h1);
    znEdge* w2 = Wing(h2);
    TieToMidpoint(edge);
    Euler().Jvke(h1, h2);
    // The joined triangles are slivers now; each goes with its wing.
    KillWing(w1);
    KillWing(w2);
    return vB;
}

znVertex* hlMCmdECollapse::CollapseBorder(znEdge* edge) {
    znHalfEdge* h1 = edge->FirstHalfEdge();
    znHalfEdge* h2 = edge->SecondHalfEdge();
    znVertex* vB = h2->Vertex();
    znEdge* wing = hlRefTopology::GetRealHalfEdge(edge)->Next()->Edge();
    TieToMidpoint(edge);
    Euler().Jvke(h1, h2);
    KillWing(wing);
    return vB;
}
