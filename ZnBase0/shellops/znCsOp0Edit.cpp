// Detaching edges of curve-set shells from the rest of their wires, and the validator of
// curve arguments of the curve-shape module. At every vertex where a given edge meets
// others, the others move to a vertex of their own at the same place; pieces of wire that
// no longer touch the given edges become shells of their own.
#include <cstdint>
#include <unordered_set>
#include <utility>
#include <vector>

#include "znAtValues.h"
#include "znCsOp0.h"
#include "znCurve.h"
#include "znEdSeq.h"
#include "znEdge.h"
#include "znError.h"
#include "znEuler.h"
#include "znFace.h"
#include "znHalfEdge.h"
#include "znLoop.h"
#include "znModuleAccess.h"
#include "znShape.h"
#include "znShell.h"
#include "znVertex.h"
#include "znWorld.h"

namespace {

constexpr const char* kUnit = "znCsOp0";
constexpr int kLineCurveSpace = 1431;
constexpr int kLineCurveTemp = 1432;
constexpr int kLineCurveOwner = 1433;
constexpr int kLineCurveShape = 1434;
constexpr int kLineCurveKind = 1435;
constexpr int kLineCurveTwice = 1436;

// The next half-edge leaving the same vertex.
znHalfEdge* Around(const znHalfEdge* h) {
    return h->Mate()->Next();
}

void RemoveFrom(znArray<znCs*>& list, const znCs* cs) {
    for (std::int32_t i = 0; i < list.Size(); ++i) {
        if (list[i] == cs) {
            list.Remove(1, i);
            return;
        }
    }
}

// Marks the half-edges of the given edges for the whole operation, and takes the marks
// away however it ends; the half-edges of given edges are never killed on the way.
class EdgeTags {
  public:
    explicit EdgeTags(const znEdSeq& halfEdges) : halfEdges_(halfEdges) {
        zn_World->MakeTempAttrName("H%", name_);
        for (std::int32_t i = 0; i < halfEdges_.Size(); ++i) {
            znAtDataPtr tag(new znAtInt(name_));
            halfEdges_[i]->SetAttr(tag.Get(), 0);
        }
    }
    ~EdgeTags() {
        for (std::int32_t i = 0; i < halfEdges_.Size(); ++i)
            halfEdges_[i]->RemoveAttr(name_, 0);
    }
    EdgeTags(const EdgeTags&) = delete;
    EdgeTags& operator=(const EdgeTags&) = delete;

    bool Tagged(const znHalfEdge* h) const { return static_cast<bool>(h->GetAttr(name_)); }

  private:
    const znEdSeq& halfEdges_;
    char name_[16] = {};
};

class Separation {
  public:
    Separation(const EdgeTags& tags, znArray<znCs*>& shapes) : tags_(tags), shapes_(shapes) {}

    // Moves every run of untagged half-edges leaving v to a vertex of its own, then gathers
    // those vertices into one.
    void Separate(znVertex* v) {
        znHalfEdge* const start = v->HalfEdge();
        znHalfEdge* tagged = start;
        while (!tags_.Tagged(tagged)) {
            tagged = Around(tagged);
            if (tagged == start) return;
        }
        znHalfEdge* h = Around(tagged);
        while (tags_.Tagged(h)) {
            if (h == tagged) return;
            h = Around(h);
        }
        // The run before h is tagged: b closes the round.
        znHalfEdge* const b = h->Prev()->Mate();
        std::vector<znHalfEdge*> runs;
        for (;;) {
            znHalfEdge* e = Around(h);
            while (e != b && !tags_.Tagged(e))
                e = Around(e);
            SplitRun(h, e);
            runs.push_back(h);
            znHalfEdge* x = e;
            while (x != b && tags_.Tagged(x))
                x = Around(x);
            if (x == b) break;
            h = x;
        }
        for (std::size_t k = 1; k < runs.size(); ++k)
            Gather(runs[0], runs[k]);
    }

  private:
    // The half-edges from h up to e leave v for a new vertex at the same place; the edge
    // that the split makes between them goes again at once.
    void SplitRun(znHalfEdge* h, znHalfEdge* e) {
        Euler().Svme(h, e);
        znHalfEdge* n1 = h->Prev();
        znHalfEdge* n2 = e->Prev();
        if (n1->Loop() != n2->Loop()) {
            Euler().Kef(n1, n2, nullptr);
            return;
        }
        Euler().Kemr(n1, n2, nullptr);
        Euler().Mfkrh(h->Loop());
        znShell* piece = h->Vertex()->Shell();
        if (piece != e->Vertex()->Shell()) shapes_.Append(piece->GetCs());
    }

    // rk's vertex joins r0's. Of two shells the one whose element leads the result stays.
    void Gather(znHalfEdge* r0, znHalfEdge* rk) {
        znHalfEdge* keep = r0;
        znHalfEdge* go = rk;
        znShell* s0 = r0->Vertex()->Shell();
        znShell* sk = rk->Vertex()->Shell();
        if (s0 != sk) {
            if (shapes_.Size() > 0 && shapes_[0] == sk->GetCs()) std::swap(keep, go);
            RemoveFrom(shapes_, go->Vertex()->Shell()->GetCs());
        }
        if (keep->Loop() == go->Loop()) {
            Euler().Mef(keep, go, nullptr);
        } else {
            if (keep->Face() != go->Face()) Euler().Kfmrh(keep->Face(), go->Loop());
            Euler().Mekr(keep, go, nullptr);
        }
        Euler().Jvke(keep->Prev(), go->Prev());
    }

    const EdgeTags& tags_;
    znArray<znCs*>& shapes_;
};

}  // namespace

int znCsOp0::CheckCurve(const znCurve* curve, int mode) {
    if (curve == nullptr) throw znErrTempElem(kUnit, kLineCurveTemp);
    if (curve->GeomData() != nullptr && curve->IsOwned() == 0 && curve->SpaceType() != 0)
        throw znErrInvSpType(kUnit, kLineCurveSpace);
    if (curve->Id() == 0) throw znErrTempElem(kUnit, kLineCurveTemp);
    const znElem* owner = curve->Link();
    if (owner == nullptr || owner->Type() != ZN_KIND_EDGE)
        throw znErrIndElem(kUnit, kLineCurveOwner);
    const znShapeElem* shape = static_cast<const znEdge*>(owner)->Shell()->Shape();
    if (shape == nullptr || shape->Type() != ZN_KIND_CS) throw znErrInvCurve(kUnit, kLineCurveShape);
    const int kind = shape->ShapeKind();
    if ((mode == 0 && kind != 0) || (mode == 1 && kind != 0 && kind != 1))
        throw znErrInvCurve(kUnit, kLineCurveKind);
    return kind;
}

znArray<znCs*> znCsOp0::EditCs(const znArray<znCurve*>& curves) {
    znEdSeq halfEdges;
    for (std::int32_t i = 0; i < curves.Size(); ++i) {
        CheckCurve(curves[i], 2);
        const znEdge* e = static_cast<const znEdge*>(curves[i]->Link());
        halfEdges.Append(e->FirstHalfEdge());
        halfEdges.Append(e->SecondHalfEdge());
    }
    // A curve given twice would list its half-edges twice; refused here, before the marks,
    // so that the refusal leaves nothing behind.
    std::unordered_set<const znHalfEdge*> listed;
    for (std::int32_t i = 0; i < halfEdges.Size(); i += 2) {
        if (!listed.insert(halfEdges[i]).second) throw znErrInvEdSeq(kUnit, kLineCurveTwice);
    }
    znArray<znCs*> shapes;
    for (std::int32_t i = 0; i < halfEdges.Size(); i += 2) {
        znCs* cs = halfEdges[i]->Vertex()->Shell()->GetCs();
        bool listed = false;
        for (std::int32_t k = 0; k < shapes.Size() && !listed; ++k)
            listed = shapes[k] == cs;
        if (!listed) shapes.Append(cs);
    }

    const EdgeTags tags(halfEdges);
    Separation separation(tags, shapes);
    znEdSeq work(halfEdges.Detach());
    while (work.Size() > 0) {
        // A group: a chain and every chain that runs along edges of chains already taken.
        std::vector<znEdSeq> group(1);
        work.SortChains(group.back(), 0);
        std::unordered_set<const znEdge*> edges;
        for (;;) {
            for (std::int32_t i = 0; i < group.back().Size(); ++i)
                edges.insert(group.back()[i]->Edge());
            std::int32_t next = -1;
            for (std::int32_t i = 0; i < work.Size() && next < 0; ++i) {
                if (edges.count(work[i]->Edge()) != 0) next = i;
            }
            if (next < 0) break;
            group.emplace_back();
            work.SortChains(group.back(), next);
        }
        std::vector<znVertex*> vertices;
        std::unordered_set<const znVertex*> seen;
        for (const znEdSeq& chain : group) {
            for (std::int32_t i = 0; i < chain.Size(); ++i) {
                znVertex* v = chain[i]->Vertex();
                if (seen.insert(v).second) vertices.push_back(v);
            }
        }
        for (znVertex* v : vertices)
            separation.Separate(v);
    }
    return shapes;
}
