// Control meshes from dense polygon shells: each shell is cleaned of degenerate and bridge
// edges and of inner rings, then, as the flags ask, the triangle-to-quad pass runs before
// and after the quadric reducer. Working on copies, every copy vertex remembers the input
// vertex it came from, and the reducer merges these links as it merges vertices.
#include <algorithm>
#include <cmath>
#include <vector>

#include "znEps.h"
#include "znError.h"
#include "znEuler.h"
#include "znMeshFeature.h"
#include "znPoint.h"
#include "znQEMImpl.h"
#include "znQEMReduce.h"
#include "znShape.h"
#include "znShell.h"
#include "znSsOp0.h"

namespace {

constexpr const char* kUnit = "znSsOp0Zen";

constexpr int kLineUntied = 101;
constexpr int kLineKind = 102;
constexpr int kLineGroup = 103;

constexpr const char* kLinkName = "V!ZtrVtx";

znSs* SsOf(znShell* shell) {
    znShapeElem* shape = shell != nullptr ? shell->Shape() : nullptr;
    return shape != nullptr && shape->Type() == ZN_KIND_SS ? static_cast<znSs*>(shape) : nullptr;
}

// Every copy vertex names the source vertex in the same place of the ring.
void LinkCopy(znShell* source, znShell* copy) {
    znVertex* c = copy->VertexRing();
    for (znVertex* s = source->VertexRing(); s != nullptr && c != nullptr; s = s->Next(), c = c->Next())
        qem::Put<znAtInt>(c, kLinkName, s->Id());
}

// Removes the edges that run twice along one loop; false when that took the shell.
bool RemoveBridgeEdges(znShell* shell) {
    std::vector<std::int32_t> ids;
    for (znEdge* e = shell->EdgeRing(); e != nullptr; e = e->Next())
        if (e->FirstHalfEdge()->Loop() == e->SecondHalfEdge()->Loop()) ids.push_back(e->Id());
    for (const std::int32_t id : ids) {
        auto* e = static_cast<znEdge*>(qem::Find(ZN_KIND_EDGE, id));
        // An earlier removal may have taken it, or left its sides in two loops.
        if (e == nullptr || e->FirstHalfEdge()->Loop() != e->SecondHalfEdge()->Loop()) continue;
        znHalfEdge* after1 = nullptr;
        znHalfEdge* after2 = nullptr;
        znSsOp0::MergeAtEdge(e->FirstHalfEdge(), e->SecondHalfEdge(), &after1, &after2);
        if (after1 == nullptr && after2 == nullptr) return false;
    }
    return true;
}

// Every inner ring becomes a face of its own; a part that this cuts off is appended.
void FillRings(znShell* shell, std::vector<znSs*>& working) {
    std::vector<znLoop*> rings;
    for (znFace* f = shell->FaceRing(); f != nullptr; f = f->Next())
        for (znLoop* l = f->LoopRing(); l != nullptr; l = l->Next())
            if (l != f->OuterLoop()) rings.push_back(l);
    znEuler& euler = *zn_World->Euler();
    for (znLoop* l : rings) {
        znFace* kept = euler.Mfkrh(l);
        znShell* cut = l->Face()->Shell();
        if (cut == kept->Shell()) continue;
        if (znSs* ss = SsOf(cut)) working.push_back(ss);
    }
}

void RunFeaturePass(znShell* shell, int mode, double angle) {
    znMeshFeature pass(shell);
    pass.Run(mode, angle);
}

}  // namespace

znArray<znSs*> znSsOp0::MakeZentracMesh(const znArray<znSs*>& set, std::int32_t flags, double ratio,
                                        double angle) {
    const std::int32_t n = set.Size();
    if (n == 0) return znArray<znSs*>();
    if (!(ratio > 0.0)) ratio = 0.0;
    // Not a number is no angle at all: taken as the smallest.
    if (!(angle >= 0.0)) angle = 0.0;
    if (angle > M_PI) angle = M_PI;

    for (std::int32_t i = 0; i < n; ++i)
        if (set[i] == nullptr || set[i]->Shell() == nullptr) throw znErrTempElem(kUnit, kLineUntied);
    const znGroup* group = set[0]->Shell()->Group();
    for (std::int32_t i = 0; i < n; ++i) {
        if (set[i]->ShapeKind() != 0) throw znErrInvSsType(kUnit, kLineKind);
        if (set[i]->Shell()->Group() != group) throw znErrInvSfSet(kUnit, kLineGroup);
    }

    const bool linked = (flags & 1) != 0;
    std::vector<znSs*> working;
    std::vector<const znSs*> taken;
    for (std::int32_t i = 0; i < n; ++i) {
        // A shell named twice is made into one control mesh.
        if (std::find(taken.begin(), taken.end(), set[i]) != taken.end()) continue;
        taken.push_back(set[i]);
        if (!linked) {
            working.push_back(set[i]);
            continue;
        }
        znSs* copy = CopyShell(set[i]);
        LinkCopy(set[i]->Shell(), copy->Shell());
        working.push_back(copy);
    }

    std::vector<znSs*> cleaned;
    for (znSs* ss : working) {
        const znArray<znShell*> left = RemoveDegenerateEdges(ss->Shell(), zn_Eps->DistTol(), 0);
        if (left.Size() == 0) continue;
        const znArray<znShell*> sewn = ResewShell(left[0], 1);
        for (std::int32_t i = 0; i < sewn.Size(); ++i) cleaned.push_back(SsOf(sewn[i]));
    }
    working.clear();
    for (znSs* ss : cleaned)
        if (ss != nullptr && RemoveBridgeEdges(ss->Shell())) working.push_back(ss);
    // Appended parts are walked too: their rings were already moved with them.
    for (std::size_t i = 0; i < working.size(); ++i) FillRings(working[i]->Shell(), working);

    if ((flags & 2) != 0)
        for (znSs* ss : working) RunFeaturePass(ss->Shell(), 0, angle / 2);
    if ((flags & 4) != 0) {
        for (znSs*& ss : working) {
            const int id = ss->Shell()->Id();
            {
                znQEMReduce reducer(ss->Shell(), linked ? kLinkName : nullptr);
                reducer.Run(ratio, angle);
            }
            znShell* alive = LiveShell(id);
            ss = alive != nullptr ? SsOf(alive) : nullptr;
        }
    }
    znArray<znSs*> out;
    for (znSs* ss : working) {
        if (ss == nullptr) continue;
        if ((flags & 8) != 0) RunFeaturePass(ss->Shell(), -1, angle);
        out.Append(ss);
    }
    return out;
}

znArray<znPoint*> znSsOp0::GetZentracVertices(znPoint* point) {
    CheckVertex(point, 0, -1);
    const auto* vertex = static_cast<const znVertex*>(point->Link());
    znArray<znPoint*> out;
    const znAtDataPtr links = vertex->GetAttr(kLinkName);
    if (!links) return out;
    const auto* ids = static_cast<const std::int32_t*>(links->Data());
    for (std::int32_t i = 0; i < links->Count(); ++i)
        if (auto* v = static_cast<znVertex*>(qem::Find(ZN_KIND_VERTEX, ids[i]))) out.Append(v->Point());
    return out;
}
