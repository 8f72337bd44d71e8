// The grid recognition over whole shells: the classification stages, the diagonal plans,
// the propagation and the pass from mode 0 up on triangulated quad grids.
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

#include "QEMKit.h"
#include "znMeshFeature.h"

namespace {

using qemtest::QEMTest;
using qemtest::SplitGrid;
using roundtest::Mesh;

// The 6 by 6 grid with its squares split alternately: stars of eight and crosses of four.
Mesh UnionJack() {
    return SplitGrid(6, 6, [](int i, int j) { return (i + j) % 2 == 0; });
}

class GridPassTest : public QEMTest {
  protected:
    // Corner index of a vertex.
    int CornerOf(const znVertex* v) const {
        for (int i = 0;; ++i)
            if (Vertex(i) == v) return i;
    }
    // The class of every corner with a nonzero class after ClassifyShell in the mode, the
    // straight partners found first; labels from the triangles when asked.
    std::map<int, int> Classes(znShell* shell, int mode, bool labels,
                               const std::function<void(znMeshFeature&)>& prepare = {}) {
        std::map<int, int> out;
        InStep([&] {
            znMeshFeature pass(shell);
            if (labels)
                for (znFace* f : qemtest::Faces(shell)) pass.LabelTriangle(f, M_PI / 4);
            for (znVertex* v : topo::VerticesOf(shell)) pass.FindStraightPartners(v);
            if (prepare) prepare(pass);
            pass.ClassifyShell(shell, mode);
            for (znVertex* v : topo::VerticesOf(shell))
                if (pass.ClassOf(v) != 0) out[CornerOf(v)] = pass.ClassOf(v);
        });
        return out;
    }
};

// What a run in the mode leaves in the pass's tags, read before its step ends.
struct Tags {
    std::map<int, int> classes;             // corner -> class, nonzero ones
    std::map<std::pair<int, int>, int> edges;  // (lower, higher corner) -> edge tag
};

TEST_F(GridPassTest, GridsSplitOneWayOrAlternatelyComeBackAsQuads) {
    struct Row {
        const char* what;
        Mesh mesh;
        int lineClass;   // class of every inner vertex with no grid line through it missing
        int diagonalTag;  // the tag of every diagonal after the pass in mode 1
    };
    const std::vector<Row> rows = {
        // Nothing seeds the propagation: the pairing takes the diagonals.
        {"every square split the same way", qemtest::TriangleGrid(5, 5), 64, -1},
        // Crosses and stars seed it and it takes the diagonals.
        {"union jack", UnionJack(), 0, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        TearDown();
        SetUp();
        znShell* shell = BuildShell(r.mesh);
        InStep([] {});
        const std::string before = topo::DumpModel(*model_);
        Tags got;
        InStep([&] {
            znMeshFeature pass(shell);
            pass.Run(1, M_PI / 4);
            for (znVertex* v : topo::VerticesOf(shell))
                if (pass.ClassOf(v) != 0) got.classes[CornerOf(v)] = pass.ClassOf(v);
            for (znEdge* e : qemtest::Edges(shell)) {
                const int a = CornerOf(e->FirstHalfEdge()->Vertex());
                const int b = CornerOf(e->SecondHalfEdge()->Vertex());
                got.edges[{std::min(a, b), std::max(a, b)}] = pass.GetTag(e);
            }
        });
        EXPECT_EQ(topo::DumpModel(*model_), before) << "mode 1 decides only";
        EXPECT_EQ(qemtest::Leftovers(*model_), "");

        const int nx = static_cast<int>(std::lround(std::sqrt(static_cast<double>(r.mesh.points.size())))) - 1;
        for (int j = 1; j < nx; ++j)
            for (int i = 1; i < nx; ++i) {
                const int c = j * (nx + 1) + i;
                const int want = r.lineClass != 0 ? r.lineClass : (i + j) % 2 == 0 ? 19 : 16;
                EXPECT_EQ(got.classes[c], want) << "corner " << c;
            }
        for (const auto& [ends, tag] : got.edges) {
            const bool diagonal = ends.second - ends.first == nx + 2 || ends.second - ends.first == nx;
            const bool gridLine = ends.second - ends.first == 1 || ends.second - ends.first == nx + 1;
            if (diagonal && !gridLine)
                EXPECT_EQ(tag, r.diagonalTag) << ends.first << "-" << ends.second;
            else
                EXPECT_EQ(tag, 0) << ends.first << "-" << ends.second;
        }

        InStep([&] {
            znMeshFeature pass(shell);
            pass.Run(0, M_PI / 4);
        });
        EXPECT_EQ(topo::CheckInvariants(*model_), "");
        EXPECT_EQ(qemtest::Leftovers(*model_), "");
        EXPECT_EQ(qemtest::FacesNotOf(shell, 4), "");
        for (std::size_t i = 0; i < r.mesh.points.size(); ++i)
            EXPECT_TRUE(qemtest::Near(Vertex(static_cast<int>(i))->Position(), r.mesh.points[i], 0.0));
        topo::UndoStep(model_);
        EXPECT_EQ(topo::DumpModel(*model_), before);
    }
}

// The 6 by 7 grid split along rising diagonals but for the squares listed: (3, 3) and
// (3, 4) then have both their diagonals upwards, each a valence-6 vertex on the straight
// line x = 3 between (3, 2) and (3, 5). Corner (i, j) is j * 7 + i.
Mesh Chevrons() {
    const std::vector<std::pair<int, int>> falling = {{2, 3}, {2, 2}, {1, 2}, {2, 4}, {1, 3}};
    return SplitGrid(6, 7, [=](int i, int j) {
        return std::find(falling.begin(), falling.end(), std::make_pair(i, j)) == falling.end();
    });
}

TEST_F(GridPassTest, StagesDropConflictsAndCarryChains) {
    using Prepare = std::function<void(GridPassTest&, znMeshFeature&)>;
    struct Row {
        const char* what;
        Mesh mesh;
        Prepare prepare;
        std::map<int, std::map<int, int>> classes;  // mode -> corner -> class (0 left out)
    };
    // Corner 31 without its line through 24 and 38: the pair pattern, unconfirmed.
    const Prepare unconfirmed = [](GridPassTest& t, znMeshFeature& pass) {
        pass.SetTag(t.HalfEdge(31, 38), 0);
        pass.SetTag(t.HalfEdge(31, 24), 0);
    };
    // The triangles beside 31 choose its spokes to 39, 37 and 24 (down the line) as
    // diagonals, which 24 keeps.
    const Prepare disagreeing = [](GridPassTest& t, znMeshFeature& pass) {
        for (const int from : {38, 30, 32}) pass.SetLabel(t.HalfEdge(from, 31), 2);
    };
    // A valence-3 vertex whose triangles all chose their outer edges, among openings.
    const Prepare outer = [](GridPassTest& t, znMeshFeature& pass) {
        for (const int i : {1, 2, 3}) pass.SetLabel(t.HalfEdge(0, i), 2);
    };
    Mesh fan3 = {{{0, 0, 0}, {1, 0, 0}, {-0.5, 0.9, 0}, {-0.5, -0.9, 0}}, {{0, 1, 2}, {0, 2, 3}, {0, 3, 1}}};
    const std::vector<Row> rows = {
        {"a chain between regular ends takes the pair pattern in stage 4",
         Chevrons(),
         unconfirmed,
         {{4, {{24, 32}, {31, 33}, {17, 18}, {38, 17}}}, {1, {{24, 32}, {31, 32}, {17, 18}, {38, 17}}}}},
        {"neighbours that disagree about their edge lose their classes in stage 2",
         Chevrons(),
         disagreeing,
         {{2, {{24, 32}, {31, 20}}}, {3, {{24, 33}, {31, 0}}}, {1, {{24, 33}, {31, 0}}}}},
        {"a lone regular vertex is demoted in stage 3", fan3, outer, {{3, {{0, 20}}}, {4, {}}, {1, {}}}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        for (const auto& [mode, want] : r.classes) {
            SCOPED_TRACE(mode);
            TearDown();
            SetUp();
            znShell* shell = BuildShell(r.mesh);
            const std::map<int, int> got =
                Classes(shell, mode, false, [&](znMeshFeature& pass) { r.prepare(*this, pass); });
            for (const auto& [corner, cls] : want) {
                const auto it = got.find(corner);
                EXPECT_EQ(it == got.end() ? 0 : it->second, cls) << "corner " << corner;
            }
            EXPECT_EQ(qemtest::Leftovers(*model_), "") << "no mark bit is left";
        }
    }
}

TEST_F(GridPassTest, PlansFollowWhatTheNeighboursDecided) {
    // The middle of the 4 by 4 grid split one way is class 64; its spokes in turn lead to
    // 13, 18, 17, 11, 6, 7, the diagonals to 18 and 6.
    struct Row {
        const char* what;
        std::map<int, int> edgeTags;  // far end -> tag of the edge from 12
        int result;
        std::vector<int> plan;  // far ends of the planned spokes
    };
    const std::vector<Row> rows = {
        {"one spoke tagged for removal plans it and its opposite", {{18, 1}}, 64, {18, 6}},
        {"two tagged spokes that are no opposite pair plan nothing", {{18, 1}, {13, 1}}, -1, {}},
        {"four kept sides place the diagonals between them", {{13, 0}, {17, 0}, {11, 0}, {7, 0}}, 64, {18, 6}},
        {"nothing decided yet", {}, -1, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        TearDown();
        SetUp();
        znShell* shell = BuildShell(qemtest::TriangleGrid(4, 4));
        InStep([&] {
            znMeshFeature pass(shell);
            for (znFace* f : qemtest::Faces(shell)) pass.LabelTriangle(f, M_PI / 4);
            for (znVertex* v : topo::VerticesOf(shell)) pass.FindStraightPartners(v);
            pass.ClassifyShell(shell, 1);
            ASSERT_EQ(pass.ClassOf(Vertex(12)), 64);
            for (const auto& [far, tag] : r.edgeTags) pass.SetTag(Edge(12, far), tag);
            znArray<znHalfEdge*> plan;
            EXPECT_EQ(pass.PlanVertex(Vertex(12), plan), r.result);
            std::vector<int> ends;
            for (std::int32_t i = 0; i < plan.Size(); ++i) ends.push_back(CornerOf(plan[i]->Mate()->Vertex()));
            std::sort(ends.begin(), ends.end());
            std::vector<int> want = r.plan;
            std::sort(want.begin(), want.end());
            EXPECT_EQ(ends, want);
        });
    }
}

}  // namespace
