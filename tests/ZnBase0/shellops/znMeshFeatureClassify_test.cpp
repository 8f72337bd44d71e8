// Vertex classes of the triangle-to-quad pass: fans round a vertex and the patterns of a
// triangulated quadrilateral grid they match.
#include <cmath>
#include <map>

#include "QEMKit.h"
#include "znMeshFeature.h"

namespace {

using qemtest::QEMTest;
using qemtest::SplitGrid;
using roundtest::Mesh;

// A closed fan round corner 0 at the origin with n spokes evenly spread.
Mesh EvenFan(int n) {
    Mesh m;
    m.points.emplace_back(0, 0, 0);
    for (int i = 0; i < n; ++i)
        m.points.emplace_back(std::cos(2 * M_PI * i / n), std::sin(2 * M_PI * i / n), 0);
    for (int i = 0; i < n; ++i) m.faces.push_back({0, 1 + i, 1 + (i + 1) % n});
    return m;
}

class ClassifyTest : public QEMTest {
  protected:
    struct Result {
        int cls = -1;
        std::int32_t valence = 0;
        // Spoke value by the far end's corner index.
        std::map<int, std::int32_t> values;
    };
    // Classifies corner c of the shell; with partners and labels, the straight partners
    // of every vertex and the labels of every triangle are found first.
    Result Classify(znShell* shell, int c, bool partners, bool labels) {
        Result r;
        InStep([&] {
            znMeshFeature pass(shell);
            if (labels)
                for (znFace* f : qemtest::Faces(shell)) pass.LabelTriangle(f, M_PI / 4);
            if (partners)
                for (znVertex* v : topo::VerticesOf(shell)) pass.FindStraightPartners(v);
            znHalfEdge* spokes[8] = {};
            std::int32_t values[8] = {};
            r.cls = pass.ClassifyVertex(Vertex(c), &r.valence, spokes, values);
            for (int i = 0; i < r.valence; ++i) r.values[CornerOf(spokes[i]->Mate()->Vertex())] = values[i];
        });
        return r;
    }
    int CornerOf(const znVertex* v) const {
        for (int i = 0;; ++i)
            if (Vertex(i) == v) return i;
    }
};

TEST_F(ClassifyTest, FansThatAreNoTriangleFansHaveNoClass) {
    struct Row {
        const char* what;
        Mesh mesh;
    };
    Mesh quadInFan = EvenFan(5);
    quadInFan.points.emplace_back(1.5, 0.5, 0);
    quadInFan.faces[0] = {0, 1, 6, 2};
    const std::vector<Row> rows = {
        {"a quadrilateral round the vertex", quadInFan},
        {"nine spokes", EvenFan(9)},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        TearDown();
        SetUp();
        znShell* shell = BuildShell(r.mesh);
        const Result got = Classify(shell, 0, true, true);
        EXPECT_EQ(got.cls, 0);
        EXPECT_EQ(got.valence, 0) << "no match writes no valence";
    }
}

TEST_F(ClassifyTest, ValenceThreeWhoseTrianglesChoseTheirOuterEdgesKeepsEverySpoke) {
    znShell* shell = BuildShell(EvenFan(3));
    Result r;
    InStep([&] {
        znMeshFeature pass(shell);
        for (int i = 0; i < 3; ++i) pass.SetLabel(HalfEdge(0, 1 + i), 2);
        znHalfEdge* spokes[8] = {};
        std::int32_t values[8] = {7, 7, 7, 7, 7, 7, 7, 7};
        r.cls = pass.ClassifyVertex(Vertex(0), &r.valence, spokes, values);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(values[i], -1);
        EXPECT_EQ(values[3], 7) << "only the fan's own spokes are written";
    });
    EXPECT_EQ(r.cls, 20);
    EXPECT_EQ(r.valence, 3);
}

TEST_F(ClassifyTest, GridSplitOneWayIsClassSixtyFourWithItsDiagonalsToGo) {
    // Corner (i, j) of the 4 by 4 grid is j * 5 + i; the middle is 12.
    znShell* shell = BuildShell(qemtest::TriangleGrid(4, 4));
    const Result r = Classify(shell, 12, true, true);
    EXPECT_EQ(r.cls, 64);
    ASSERT_EQ(r.valence, 6);
    // The two turns whose long spokes are sides keep them as tentative diagonals (2).
    const std::map<int, std::int32_t> want = {{13, 2}, {18, 1}, {17, 2}, {11, 2}, {6, 1}, {7, 2}};
    EXPECT_EQ(r.values, want);
}

TEST_F(ClassifyTest, ValenceSixWithoutPartnersOrLabelsIsClassOneTwentyEight) {
    znShell* shell = BuildShell(qemtest::TriangleGrid(4, 4));
    const Result r = Classify(shell, 12, false, false);
    EXPECT_EQ(r.cls, 128);
    EXPECT_EQ(r.valence, 6);
}

TEST_F(ClassifyTest, UnionJackGridIsCrossesAndValenceEightStars) {
    // Corner (i, j) of the 6 by 6 grid is j * 7 + i; (3, 3) is a star of eight, (2, 3) a
    // cross of four.
    const Mesh jack = SplitGrid(6, 6, [](int i, int j) { return (i + j) % 2 == 0; });
    struct Row {
        int corner;
        int cls;
        int valence;
        std::map<int, std::int32_t> values;
    };
    const std::vector<Row> rows = {
        {24, 19, 8, {{25, -1}, {32, 1}, {31, -1}, {30, 1}, {23, -1}, {16, 1}, {17, -1}, {18, 1}}},
        {23, 16, 4, {{24, -1}, {30, -1}, {22, -1}, {16, -1}}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.corner);
        TearDown();
        SetUp();
        znShell* shell = BuildShell(jack);
        const Result got = Classify(shell, r.corner, true, true);
        EXPECT_EQ(got.cls, r.cls);
        EXPECT_EQ(got.valence, r.valence);
        EXPECT_EQ(got.values, r.values);
    }
}

TEST_F(ClassifyTest, StraightLinePatternsOfTheOtherValences) {
    // Corner (i, j) of the 6 by 6 grid is j * 7 + i; the vertex looked at is (3, 3) = 24.
    // Every square is split through (i, j)-(i + 1, j + 1) except those listed, split the
    // other way; the quad sides are the grid lines, the diagonals are to go.
    struct Row {
        const char* what;
        std::vector<std::pair<int, int>> other;
        int cls;
        std::map<int, std::int32_t> values;
    };
    const std::vector<Row> rows = {
        {"one diagonal: valence 5", {{2, 2}}, 17, {{25, -1}, {32, 1}, {31, -1}, {23, -1}, {17, -1}}},
        {"three diagonals: valence 7",
         {{2, 3}},
         18,
         {{25, -1}, {32, 1}, {31, -1}, {30, 1}, {23, -1}, {16, 1}, {17, -1}}},
        {"two diagonals on one side of a line: valence 6",
         {{2, 3}, {2, 2}},
         33,
         {{25, -1}, {32, 1}, {31, -1}, {30, 1}, {23, -1}, {17, -1}}},
        {"the same with the square at (1, 2) turned: confirmed",
         {{2, 3}, {2, 2}, {1, 2}},
         32,
         {{25, -1}, {32, 1}, {31, -1}, {30, 1}, {23, -1}, {17, -1}}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        TearDown();
        SetUp();
        znShell* shell = BuildShell(SplitGrid(6, 6, [&](int i, int j) {
            for (const auto& o : r.other)
                if (o.first == i && o.second == j) return false;
            return true;
        }));
        const Result got = Classify(shell, 24, true, false);
        EXPECT_EQ(got.cls, r.cls);
        EXPECT_EQ(got.values, r.values);
    }
}

TEST_F(ClassifyTest, ShearedGridHasItsLinesButNoSquareSides) {
    Mesh sheared = qemtest::TriangleGrid(4, 4);
    for (znVector& p : sheared.points) p = znVector(p.GetX() + 0.5 * p.GetY(), p.GetY(), 0);
    znShell* shell = BuildShell(sheared);
    const Result r = Classify(shell, 12, true, false);
    EXPECT_EQ(r.cls, 65);
    const std::map<int, std::int32_t> want = {{13, 2}, {18, 2}, {17, 2}, {11, 2}, {6, 2}, {7, 2}};
    EXPECT_EQ(r.values, want);
}

TEST_F(ClassifyTest, LabelPatternsTurnWithTheirRotation) {
    // Labels are set by spoke index i (p[i] from the vertex's half-edge on): outer[i] on
    // p[i] (about the outer edge), chose[i] on prev(p[i]) (about spoke i, from the
    // triangle before it).
    struct Row {
        const char* what;
        int n;
        std::vector<int> outer;
        std::vector<int> chose;
        std::vector<std::int32_t> values;
    };
    const std::vector<Row> rows = {
        {"valence 4 turned by 1", 4, {2, 0, 0, 2}, {0, 2, 0, 0}, {-1, 1, -1, -1}},
        {"valence 5 turned by 2", 5, {0, 0, 2, 1, 0}, {2, 0, 0, 2, 0}, {1, -1, -1, 1, -1}},
        {"valence 6 turned by 1", 6, {0, 1, 0, 0, 1, 0}, {0, 2, 0, 2, 0, 2}, {-1, 1, -1, 1, -1, 1}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        TearDown();
        SetUp();
        znShell* shell = BuildShell(EvenFan(r.n));
        InStep([&] {
            znMeshFeature pass(shell);
            std::vector<znHalfEdge*> p{Vertex(0)->HalfEdge()};
            while (static_cast<int>(p.size()) < r.n) p.push_back(p.back()->Mate()->Next());
            for (std::size_t i = 0; i < p.size(); ++i) {
                pass.SetLabel(p[i], r.outer[i]);
                pass.SetLabel(p[i]->Prev(), r.chose[i]);
            }
            znHalfEdge* spokes[8] = {};
            std::int32_t values[8] = {};
            std::int32_t valence = 0;
            EXPECT_EQ(pass.ClassifyVertex(Vertex(0), &valence, spokes, values), 20);
            EXPECT_EQ(valence, r.n);
            EXPECT_EQ(std::vector<std::int32_t>(values, values + r.n), r.values);
        });
    }
}

TEST_F(ClassifyTest, ValenceSixThroughLinesWithStraightRingCornersTurnsByOne) {
    // No labels: three lines through the vertex and the ring running straight through
    // w1 and w3 only, so only the turn by one fits.
    znShell* shell = BuildShell(EvenFan(6));
    InStep([&] {
        znMeshFeature pass(shell);
        std::vector<znHalfEdge*> p{Vertex(0)->HalfEdge()};
        while (p.size() < 6) p.push_back(p.back()->Mate()->Next());
        for (std::size_t i = 0; i < 6; ++i) pass.SetTag(p[i], p[(i + 3) % 6]->Id());
        for (const std::size_t i : {1u, 3u}) pass.SetTag(p[i]->Next(), p[i + 1]->Next()->Mate()->Id());
        znHalfEdge* spokes[8] = {};
        std::int32_t values[8] = {};
        std::int32_t valence = 0;
        EXPECT_EQ(pass.ClassifyVertex(Vertex(0), &valence, spokes, values), 20);
        EXPECT_EQ(std::vector<std::int32_t>(values, values + 6), (std::vector<std::int32_t>{1, -1, 1, -1, 1, -1}));
    });
}

}  // namespace
