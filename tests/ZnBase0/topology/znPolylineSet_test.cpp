// Indexed polyline sets to wire shells: the shells, merges and points-out entries each set
// gives, and the malformed sets that throw before anything is made.
#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "Invariants.h"
#include "ModelDump.h"
#include "TopologyFixture.h"
#include "znEdge.h"
#include "znElHash.h"
#include "znError.h"
#include "znFace.h"
#include "znHalfEdge.h"
#include "znLoop.h"
#include "znPoint.h"
#include "znPolyline.h"
#include "znShape.h"
#include "znShell.h"
#include "znVertex.h"

namespace {

znPolyline Set(int points, std::vector<std::int32_t> runs) {
    znPolyline l;
    for (int i = 0; i < points; ++i)
        l.Points().Append(znVector(i, i * i, 0.0));
    for (std::int32_t r : runs)
        l.Runs().Append(r);
    return l;
}

int RingCount(znEdge* e) {
    int n = 0;
    for (; e != nullptr; e = e->Next())
        ++n;
    return n;
}
int RingCount(znVertex* v) {
    int n = 0;
    for (; v != nullptr; v = v->Next())
        ++n;
    return n;
}
int LoopLength(const znLoop* l) {
    int n = 0;
    const znHalfEdge* h = l->FirstHalfEdge();
    do {
        ++n;
        h = h->Next();
    } while (h != l->FirstHalfEdge());
    return n;
}

class PolylineSetTest : public TopologyTest {
  protected:
    znArray<znCs*> Build(const znPolyline& l, znArray<znPoint*>* out) {
        return B().BuildFromPolylineSet(l, 0, out, model_);
    }
};

TEST_F(PolylineSetTest, OpenAndClosedRuns) {
    struct Case {
        const char* name;
        int points;
        std::vector<std::int32_t> runs;
        int vertices, edges;
        std::vector<int> loops;  // half-edges per face, in face ring order
    } const cases[] = {
        {"open run of five", 5, {0, 1, 2, 3, 4}, 5, 4, {8}},
        {"closed triangle", 3, {0, 1, 2, 0}, 3, 3, {3, 3}},
        {"equal neighbours", 2, {0, 0, 1}, 2, 2, {1, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        znArray<znPoint*> out;
        const znArray<znCs*> result = Build(Set(c.points, c.runs), &out);
        ASSERT_EQ(result.Size(), 1);
        znShell* s = result[0]->Shell();
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(RingCount(s->VertexRing()), c.vertices);
        EXPECT_EQ(RingCount(s->EdgeRing()), c.edges);
        std::vector<int> loops;
        for (znFace* f = s->FaceRing(); f != nullptr; f = f->Next())
            loops.push_back(LoopLength(f->OuterLoop()));
        std::sort(loops.begin(), loops.end());
        EXPECT_EQ(loops, c.loops);
        EXPECT_EQ(topo::CheckStructure(*model_), "");
        topo::DeleteShells(model_);
    }
}

TEST_F(PolylineSetTest, SharedPointMergesTheLaterShellIntoTheEarlier) {
    znArray<znPoint*> out;
    const znArray<znCs*> result = Build(Set(4, {0, 1, -1, 2, 3, -1, 1, 2}), &out);
    ASSERT_EQ(result.Size(), 1);
    znShell* s = result[0]->Shell();
    // The first run made shell 1 and CS 1, the second shell 2 and CS 2, which went.
    EXPECT_EQ(s->Id(), 1);
    EXPECT_EQ(result[0]->Id(), 1);
    EXPECT_EQ(model_->ElementTable()->Find(ZN_KIND_SHELL, 2), nullptr);
    EXPECT_EQ(model_->ElementTable()->Find(ZN_KIND_CS, 2), nullptr);
    // The merged rings start with the second shell's former heads: its vertex made last,
    // and its edge 2 ahead of the first shell's edge 1; the joining edge 3 then heads the
    // ring as the newest, its predecessor the old head.
    EXPECT_EQ(s->VertexRing()->Id(), 4);
    std::vector<int> edges;
    for (znEdge* e = s->EdgeRing(); e != nullptr; e = e->Next())
        edges.push_back(e->Id());
    EXPECT_EQ(edges, (std::vector<int>{3, 1, 2}));
    EXPECT_EQ(RingCount(s->EdgeRing()), 3);
    EXPECT_EQ(RingCount(s->VertexRing()), 4);
    EXPECT_EQ(topo::CheckStructure(*model_), "");
    // Ids of the dropped shell and CS are not handed out again.
    znArray<znPoint*> more;
    const znArray<znCs*> next = Build(Set(2, {0, 1}), &more);
    ASSERT_EQ(next.Size(), 1);
    EXPECT_EQ(next[0]->Shell()->Id(), 3);
    EXPECT_EQ(next[0]->Id(), 3);
}

TEST_F(PolylineSetTest, PointsOfSingleIndexRunsStayNull) {
    znArray<znPoint*> out;
    const znArray<znCs*> result = Build(Set(5, {4, -1, 0, 1, -1, 3}), &out);
    ASSERT_EQ(result.Size(), 1);
    ASSERT_EQ(out.Size(), 5);
    EXPECT_NE(out[0], nullptr);
    EXPECT_NE(out[1], nullptr);
    EXPECT_EQ(out[2], nullptr);
    EXPECT_EQ(out[3], nullptr);
    EXPECT_EQ(out[4], nullptr);
    EXPECT_EQ(out[1]->Position()[1], 1.0);
}

TEST_F(PolylineSetTest, MalformedSetsThrowBeforeAnythingIsMade) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    znPolyline notFinite = Set(3, {0, 1, 2});
    notFinite.Points()[2] = znVector(0.0, nan, 0.0);
    const struct {
        const char* name;
        znPolyline set;
    } cases[] = {
        {"index at the point count", Set(3, {0, 1, -1, 2, 3})},
        {"used point not finite", notFinite},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string before = topo::DumpModel(*model_);
        znArray<znPoint*> out;
        EXPECT_THROW(Build(c.set, &out), znErrInvCvSeq);
        EXPECT_EQ(topo::DumpModel(*model_), before);
    }
    // An index only in a single-index run names no edge and is no error.
    znArray<znPoint*> out;
    EXPECT_EQ(Build(Set(2, {0, 1, -1, 7}), &out).Size(), 1);
}

}  // namespace
