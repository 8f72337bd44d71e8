#include "hlMCmdScaleOptimizer.h"

#include <algorithm>
#include <cstddef>

#include "znEps.h"
#include "znEuler.h"
#include "znPoint.h"
#include "znShell.h"
#include "znVertex.h"

namespace {

// The selected shells in selection order, each once: a shell named twice would be moved
// twice.
std::vector<znShell*> ShellsOf(const ktElemList& selection) {
    std::vector<znShell*> shells;
    for (znElem* elem : selection) {
        if (elem == nullptr || elem->Type() != ZN_KIND_SHELL) continue;
        auto* shell = static_cast<znShell*>(elem);
        if (std::find(shells.begin(), shells.end(), shell) == shells.end()) shells.push_back(shell);
    }
    return shells;
}

}  // namespace

hlMCmdScaleOptimizer::hlMCmdScaleOptimizer(platform::MessageSink& messages)
    : hlRemeshCommand("hlMCmdScaleOptimizer"), geometry_(messages) {}

int hlMCmdScaleOptimizer::Execute() {
    return RunInStep(kFailure, [this] {
        const std::vector<znShell*> shells = ShellsOf(selection_ ? *selection_ : ktElemList{});
        // A selection without shells succeeds without a step.
        if (shells.empty()) return Outcome::kUnchanged;
        return NormalizeShells(shells) == 0 ? Outcome::kChanged : Outcome::kRefused;
    });
}

int hlMCmdScaleOptimizer::NormalizeShells(const std::vector<znShell*>& shells) {
    std::vector<znVertex*> vertices;
    for (const znShell* shell : shells) {
        for (znVertex* v = shell->VertexRing(); v != nullptr; v = v->Next())
            vertices.push_back(v);
    }
    if (vertices.empty()) return 0;
    znVector sum;
    for (const znVertex* v : vertices)
        sum += geometry_.GetPosition(v);
    const znVector centre = sum / static_cast<double>(vertices.size());
    // The offsets from the centre and their box; every vertex is read before the first
    // one moves.
    std::vector<znVector> offsets;
    offsets.reserve(vertices.size());
    znVector lo(1e13, 1e13, 1e13);
    znVector hi(-1e13, -1e13, -1e13);
    for (const znVertex* v : vertices) {
        const znVector d = geometry_.GetPosition(v) - centre;
        for (int i = 0; i < 3; ++i) {
            lo[i] = std::min(lo[i], d[i]);
            hi[i] = std::max(hi[i], d[i]);
        }
        offsets.push_back(d);
    }
    const double extent = std::max({hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]});
    // Coincident vertices have no size to bring to 1: the factor would not be finite.
    if (!(extent > znEps::Current().DistTol())) return kFailure;
    const double s = 1.0 / extent;
    // Moving to the centre and scaling are one tie per vertex: the offset scaled is the
    // position the two would leave, bit for bit.
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        znPoint p = ktmesh::PointAt(offsets[i] * s);
        Euler().TiePoint(vertices[i], &p);
    }
    return 0;
}
