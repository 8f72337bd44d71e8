// The triangle-to-quad pass: the quad score, the corner labels, the pairing run after a
// reduction, the clean-up edits, the round factors of the control mesh and the straight
// partners of the grid recognition.
#include <random>

#include "QEMKit.h"
#include "znError.h"
#include "znMeshFeature.h"

namespace {

using qemtest::QEMTest;
using roundtest::Mesh;

class MeshFeatureTest : public QEMTest {
  protected:
    // Runs the pass after a reduction in a step of its own, with every check a run passes.
    void RunAfterReduction(znShell* shell, double angle) {
        InStep([&] {
            znMeshFeature pass(shell);
            pass.Run(-1, angle);
        });
        EXPECT_EQ(topo::CheckInvariants(*model_), "");
        EXPECT_EQ(qemtest::Leftovers(*model_), "");
    }
    // The face of the triangle with corners a, b, c (in that turn).
    znFace* Face(int a, int b) const { return HalfEdge(a, b)->Face(); }
    int Count(const znShell* shell, int sides) const {
        int n = 0;
        for (znFace* f : qemtest::Faces(shell))
            if (f->Surface() != nullptr && qemtest::Sides(f->OuterLoop()) == sides) ++n;
        return n;
    }
};

// ---- quad score ----

TEST_F(MeshFeatureTest, ScoreRejectsWhatIsNoGoodQuadrilateral) {
    const double limit = M_PI / 6.0;
    struct Row {
        const char* what;
        znVector p[4];
        double dihedral;
    };
    const std::vector<Row> rows = {
        {"a side shorter than the distance tolerance", {{0, 0, 0}, {1, 0, 0}, {1, 1e-7, 0}, {0, 1, 0}}, 1.0},
        {"opposite sides running the same way", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, 1.0},
        {"a reflex corner", {{0, 0, 0}, {2, 0, 0}, {0.5, 0.5, 0}, {0, 2, 0}}, 1.0},
        {"a straight corner", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}}, 1.0},
        {"a corner below the limit", {{0, 0, 0}, {1, 0, 0}, {1 + 4.0, 1, 0}, {4.0, 1, 0}}, 1.0},
        {"a fold above the dihedral limit", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0.5}}, 0.3},
        {"any fold with a dihedral limit of 0", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 1e-4}}, 0.0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        double score = -7.0;
        EXPECT_EQ(znMeshFeature::ScoreQuad(r.p[0], r.p[1], r.p[2], r.p[3], r.dihedral, limit, &score), 0);
        EXPECT_EQ(score, -7.0) << "a rejection writes no score";
    }
}

TEST_F(MeshFeatureTest, ScoreRectangleScoresZeroAndAcceptedOnesStayBelowThree) {
    double score = -1.0;
    ASSERT_EQ(znMeshFeature::ScoreQuad({0, 0, 0}, {3, 0, 0}, {3, 1, 0}, {0, 1, 0}, 0.0, M_PI / 6,
                                       &score),
              1);
    EXPECT_EQ(score, 0.0);
    EXPECT_EQ(znMeshFeature::ScoreQuad({0, 0, 0}, {3, 0, 0}, {3, 1, 0}, {0, 1, 0}, 0.0, M_PI / 6,
                                       nullptr),
              1);
    // The parallelogram of two grid triangles: four corners of 45 degrees.
    ASSERT_EQ(znMeshFeature::ScoreQuad({0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {1, 1, 0}, 0.0, M_PI / 6,
                                       &score),
              1);
    EXPECT_NEAR(score, 0.5, 1e-12);

    std::mt19937 rng(99);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    int accepted = 0;
    for (int i = 0; i < 20000; ++i) {
        const znVector p[4] = {{u(rng), u(rng), u(rng)}, {u(rng), u(rng), u(rng)},
                               {u(rng), u(rng), u(rng)}, {u(rng), u(rng), u(rng)}};
        double s = -1.0;
        if (znMeshFeature::ScoreQuad(p[0], p[1], p[2], p[3], M_PI, M_PI / 12, &s) == 0) continue;
        ++accepted;
        EXPECT_GE(s, 0.0);
        EXPECT_LT(s, 3.0);
    }
    EXPECT_GT(accepted, 100);
}

// ---- the pass on shells ----


// An isosceles triangle on an opening, a neighbour triangle on each slanted side.
Mesh Wings(const znVector& right) {
    return {{{-1, 0, 0}, {1, 0, 0}, {0, 1, 0}, {-1, 1, 0}, right}, {{0, 1, 2}, {0, 2, 3}, {1, 4, 2}}};
}

TEST_F(MeshFeatureTest, CornerLabelsNameTheClearlyBestNeighbour) {
    struct Row {
        const char* what;
        Mesh mesh;
        int left, right, bottom;  // labels of the half-edges before each side
    };
    const std::vector<Row> rows = {
        {"mirror neighbours score alike: no choice", Wings({1, 1, 0}), 0, 0, -1},
        {"the right neighbour makes a reflex corner", Wings({0.2, 1.5, 0}), 2, 1, -1},
        {"a lone triangle sees openings only", {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}}, -1, -1, -1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        TearDown();
        SetUp();
        BuildShell(r.mesh);
        InStep([&] {
            znMeshFeature pass(Vertex(0)->Shell());
            pass.LabelTriangle(Face(0, 1), M_PI / 4);
            // The label on a half-edge speaks of the side after it.
            EXPECT_EQ(pass.GetLabel(HalfEdge(1, 2)), r.left);
            EXPECT_EQ(pass.GetLabel(HalfEdge(0, 1)), r.right);
            EXPECT_EQ(pass.GetLabel(HalfEdge(2, 0)), r.bottom);
            if (r.left == 0) {
                EXPECT_FALSE(HalfEdge(1, 2)->GetAttr(pass.LabelName()));
            }
        });
    }

    // A triangle among quads labels nothing but -1.
    TearDown();
    SetUp();
    Mesh grid = roundtest::Grid(3, 3);
    grid.faces[4] = {5, 6, 10};
    grid.faces.push_back({5, 10, 9});
    BuildShell(grid);
    InStep([&] {
        znMeshFeature pass(Vertex(0)->Shell());
        pass.LabelTriangle(Face(5, 6), M_PI / 4);
        EXPECT_EQ(pass.GetLabel(HalfEdge(6, 10)), 2) << "the partner across the diagonal";
        EXPECT_EQ(pass.GetLabel(HalfEdge(5, 6)), -1);
        EXPECT_EQ(pass.GetLabel(HalfEdge(10, 5)), -1);
        pass.LabelTriangle(Face(0, 1), M_PI / 4);
        EXPECT_EQ(pass.GetLabel(HalfEdge(0, 1)), 0) << "a quad is no triangle";
    });
}

TEST_F(MeshFeatureTest, PairingAfterReductionTurnsSplitGridBackIntoQuads) {
    const Mesh split = qemtest::TriangleGrid(4, 4);
    znShell* shell = BuildShell(split);
    InStep([] {});
    const std::string before = topo::DumpModel(*model_);
    RunAfterReduction(shell, M_PI / 4);
    EXPECT_EQ(Count(shell, 4), 16);
    EXPECT_EQ(qemtest::FacesNotOf(shell, 4), "");
    for (std::size_t i = 0; i < split.points.size(); ++i)
        EXPECT_TRUE(qemtest::Near(Vertex(static_cast<int>(i))->Position(), split.points[i], 0.0));
    topo::UndoStep(model_);
    EXPECT_EQ(topo::DumpModel(*model_), before);
}

TEST_F(MeshFeatureTest, PairingKeepsSeamsOneSidedChoicesAndQuads) {
    // Column 0's two triangles of each quad differ in material.
    znShell* shell = BuildShell(qemtest::TriangleGrid(4, 4));
    InStep([&] {
        for (znFace* f : qemtest::Faces(shell)) {
            if (f->Surface() == nullptr) continue;
            const znVector c = Centre(f);
            SetInt(f, "_@MtlIdx", c.GetX() < 1.0 && c.GetX() > c.GetY() - std::floor(c.GetY()) ? 2 : 1);
        }
    });
    RunAfterReduction(shell, M_PI / 4);
    EXPECT_EQ(Count(shell, 3), 8);
    EXPECT_EQ(Count(shell, 4), 12);

    // The middle triangle prefers the square over the parallelogram its right neighbour
    // offers; that neighbour's only choice is the middle one, and stays unanswered.
    TearDown();
    SetUp();
    shell = BuildShell({{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}},
                        {{0, 1, 3}, {0, 3, 2}, {1, 4, 3}}});
    RunAfterReduction(shell, M_PI / 4);
    EXPECT_EQ(Count(shell, 4), 1);
    EXPECT_EQ(Count(shell, 3), 1);
    EXPECT_NE(Edge(1, 3), nullptr);
    EXPECT_EQ(qemtest::Sides(Face(1, 4)->OuterLoop()), 3);

    TearDown();
    SetUp();
    shell = BuildShell(roundtest::Grid(3, 3));
    const int edges = static_cast<int>(qemtest::Edges(shell).size());
    RunAfterReduction(shell, M_PI / 4);
    EXPECT_EQ(Count(shell, 4), 9);
    EXPECT_EQ(static_cast<int>(qemtest::Edges(shell).size()), edges);
}

TEST_F(MeshFeatureTest, MarksLeftBeforeARunAreGoneAfterIt) {
    znShell* shell = BuildShell(qemtest::TriangleGrid(2, 2));
    InStep([&] {
        znMeshFeature pass(shell);
        Vertex(4)->OrFlags(znMeshFeature::kClassMark);
        Edge(0, 1)->OrFlags(znMeshFeature::kClassMark);
        pass.Run(0, M_PI / 4);
    });
    EXPECT_EQ(qemtest::Leftovers(*model_), "");
    EXPECT_EQ(Count(shell, 4), 4);
}

TEST_F(MeshFeatureTest, AccessorsKeepTheirValueLessStates) {
    znShell* shell = BuildShell(roundtest::Grid(1, 1));
    InStep([&] {
        znMeshFeature pass(shell);
        znHalfEdge* h = HalfEdge(0, 1);
        for (const int v : {-1, 2, 1, 0}) {
            pass.SetLabel(h, v);
            EXPECT_EQ(pass.GetLabel(h), v);
            pass.SetSpoke(h, v);
            EXPECT_EQ(pass.GetSpoke(h), v);
        }
        EXPECT_FALSE(h->GetAttr(pass.LabelName()));
        EXPECT_EQ(pass.IsVisited(Vertex(0)), 0);
        pass.MarkVisited(Vertex(0));
        EXPECT_EQ(pass.IsVisited(Vertex(0)), 1);
        EXPECT_EQ(pass.HasTag(Vertex(0)), 0);
        pass.SetTag(Vertex(0), 64);
        EXPECT_EQ(pass.GetTag(Vertex(0)), 64);
        pass.InitQueue(2);
        pass.Push(Vertex(0));
        pass.Push(Vertex(1));
        EXPECT_EQ(pass.QueueCount(), 2);
        EXPECT_EQ(pass.Pop(), Vertex(0));
        EXPECT_EQ(pass.QueueCount(), 1);
    });
    znMeshFeature none(nullptr);
    none.Run(-1, 1.0);
    EXPECT_EQ(none.ShellId(), 0);
}

// ---- clean-up edits ----

// A 3 x 3 grid of unit quads whose listed quads are split along their rising diagonal.
Mesh GridSplitAt(std::initializer_list<int> quads) {
    Mesh g = roundtest::Grid(3, 3);
    for (const int q : quads) {
        const std::vector<int> f = g.faces[static_cast<std::size_t>(q)];
        g.faces[static_cast<std::size_t>(q)] = {f[0], f[1], f[2]};
        g.faces.push_back({f[0], f[2], f[3]});
    }
    return g;
}

// A triangle, k quadrilaterals leaning at 45 degrees, a triangle: together the rectangle
// from (0, 0) to (k + 1, 1). Corner c = 0, the bottom rail x0 ... xk = 1 ... k + 1, the
// top rail y0 ... yk = k + 2 ... 2k + 2, the far apex w = 2k + 3.
Mesh Strip(int k) {
    Mesh m;
    m.points.emplace_back(0, 0, 0);
    for (int i = 0; i <= k; ++i)
        m.points.emplace_back(i + 1, 0, 0);
    for (int i = 0; i <= k; ++i)
        m.points.emplace_back(i, 1, 0);
    m.points.emplace_back(k + 1, 1, 0);
    const auto x = [](int i) { return 1 + i; };
    const auto y = [k](int i) { return k + 2 + i; };
    m.faces.push_back({0, x(0), y(0)});
    for (int i = 1; i <= k; ++i)
        m.faces.push_back({x(i - 1), x(i), y(i), y(i - 1)});
    m.faces.push_back({x(k), 2 * k + 3, y(k)});
    return m;
}

TEST_F(MeshFeatureTest, CleanUpEditsFollowTheirLevels) {
    struct Row {
        const char* what;
        Mesh mesh;
        int a, b;                          // a side of the triangle tried
        std::vector<int> refusedAt;        // levels that change nothing
        int madeAt;                        // the level that edits
        int quads;                         // quadrilaterals after the edit
        std::vector<std::pair<int, int>> cuts;  // edges the edit leaves
    };
    const double c20 = std::cos(M_PI / 9), s20 = std::sin(M_PI / 9);
    const std::vector<Row> rows = {
        {"a pair among quads merges at once", GridSplitAt({4}), 5, 6, {}, 0, 9, {}},
        {"three triangular neighbours wait for level 2", GridSplitAt({1, 4, 5}), 5, 6, {0, 1}, 2, 7, {}},
        {"corners of 20 degrees only in the final pass",
         {{{0, 0, 0}, {1, 0, 0}, {1 + c20, s20, 0}, {c20, s20, 0}}, {{0, 1, 3}, {1, 2, 3}}},
         0, 1, {0, 1, 2}, -1, 1, {}},
        {"triangle, quad, triangle become two squares",
         {{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {0, 1, 0}},
          {{0, 1, 5}, {5, 1, 3, 4}, {3, 1, 2}}},
         0, 1, {}, 0, 2, {{1, 4}}},
        {"a strip of one quad is re-cut along the shorter diagonals", Strip(1), 0, 1, {}, 0, 2, {{1, 4}}},
        {"a strip of two", Strip(2), 0, 1, {}, 0, 3, {{1, 5}, {2, 6}}},
        {"a strip of three", Strip(3), 0, 1, {}, 0, 4, {{1, 6}, {2, 7}, {3, 8}}},
        {"a strip of four never", Strip(4), 0, 1, {0, 1, 2, 3, -1}, 99, 4, {}},
        {"equal diagonals cut as the first variant",
         {{{-1, 0.5, 0}, {-0.5, 0, 0}, {0.5, 0, 0}, {-0.5, 1, 0}, {0.5, 1, 0}, {1, 0.5, 0}},
          {{0, 1, 3}, {1, 2, 4, 3}, {2, 5, 4}}},
         0, 1, {}, 0, 2, {{1, 4}}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        TearDown();
        SetUp();
        znShell* shell = BuildShell(r.mesh);
        InStep([&] {
            znMeshFeature pass(shell);
            const std::int32_t id = Face(r.a, r.b)->Id();
            const auto triangle = [&] { return static_cast<znFace*>(model_->ElementTable()->Find(ZN_KIND_FACE, id)); };
            for (const int level : r.refusedAt)
                EXPECT_EQ(pass.FixTriangle(triangle(), M_PI / 4, level), 0) << "level " << level;
            if (r.madeAt != 99) {
                EXPECT_EQ(pass.FixTriangle(triangle(), M_PI / 4, r.madeAt), 1);
            }
        });
        EXPECT_EQ(topo::CheckInvariants(*model_), "");
        EXPECT_EQ(Count(shell, 4), r.quads);
        for (const auto& [from, to] : r.cuts)
            EXPECT_NE(Edge(from, to), nullptr);
    }
}

TEST_F(MeshFeatureTest, CleanUpKeepsSeamsAndEnds) {
    znShell* shell = BuildShell(GridSplitAt({4}));
    InStep([&] {
        SetInt(Face(5, 6), "_@MtlIdx", 1);
        SetInt(Face(10, 9), "_@MtlIdx", 2);
    });
    InStep([&] {
        znMeshFeature pass(shell);
        for (const int level : {0, 1, 2, 3, -1})
            EXPECT_EQ(pass.FixTriangle(Face(5, 6), M_PI / 4, level), 0);
        pass.CleanUpTriangles(shell, M_PI / 4);
    });
    EXPECT_EQ(Count(shell, 3), 2);

    // A jittered, folded grid with quads and triangles mixed: the passes end and leave a
    // sound shell.
    TearDown();
    SetUp();
    Mesh bumpy = roundtest::Grid(8, 8);
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(-0.15, 0.15);
    for (znVector& p : bumpy.points)
        p = p + znVector(u(rng), u(rng), 0.3 * std::sin(p.GetX()));
    const std::size_t quads = bumpy.faces.size();
    for (std::size_t q = 0; q < quads; ++q) {
        if ((q * 7) % 5 >= 2) continue;
        const std::vector<int> f = bumpy.faces[q];
        bumpy.faces[q] = {f[0], f[1], f[2]};
        bumpy.faces.push_back({f[0], f[2], f[3]});
    }
    const int triangles = static_cast<int>(bumpy.faces.size() - quads) * 2;
    shell = BuildShell(bumpy);
    InStep([] {});
    const std::string before = topo::DumpModel(*model_);
    InStep([&] {
        znMeshFeature pass(shell);
        pass.CleanUpTriangles(shell, M_PI / 4);
    });
    EXPECT_EQ(topo::CheckInvariants(*model_), "");
    EXPECT_EQ(qemtest::Leftovers(*model_), "");
    EXPECT_LT(Count(shell, 3), triangles / 2);
    topo::UndoStep(model_);
    EXPECT_EQ(topo::DumpModel(*model_), before);
}

// ---- round factors ----

TEST_F(MeshFeatureTest, RoundFactorsOfASheetAndAClosedMesh) {
    const auto vertexFactor = [](const znVertex* v) {
        int present = 0;
        const double f = znSsOp0::VertexRoundFactor(v, &present);
        return present != 0 ? f : -1.0;
    };
    const auto edgeFactor = [](const znEdge* e) {
        int present = 0;
        const double f = znSsOp0::EdgeRoundFactor(e, &present);
        return present != 0 ? f : -1.0;
    };
    const auto factors = [&](znShell* shell, double angle) {
        InStep([&] {
            znMeshFeature pass(shell);
            pass.SetRoundFactors(shell, angle);
        });
        int present = 0, single = 0;
        EXPECT_EQ(znSsOp0::ShellRoundFactor(shell, &present, &single), 0.5);
        EXPECT_EQ(single, 1);
        EXPECT_EQ(qemtest::Leftovers(*model_), "");
    };

    znShell* sheet = BuildShell(roundtest::Grid(2, 2));
    InStep([&] {
        for (const int v : {1, 4, 6})
            Ops().ChangeVertexRoundFactor(Vertex(v), 0.3);
        Ops().ChangeEdgeRoundFactor(Edge(1, 4), 0.3);
        Ops().ChangeEdgeRoundFactor(Edge(0, 1), 0.3);
    });
    factors(sheet, M_PI / 4);
    for (const int v : {0, 2, 6, 8})
        EXPECT_EQ(vertexFactor(Vertex(v)), 0.0) << v;
    for (const int v : {1, 3, 4, 5, 7})
        EXPECT_EQ(vertexFactor(Vertex(v)), -1.0) << v;
    for (const int v : {1, 3, 5, 7})
        EXPECT_EQ(edgeFactor(Edge(4, v)), -1.0) << v;
    EXPECT_EQ(edgeFactor(Edge(0, 1)), 0.3) << "beside the opening";
    factors(sheet, 0.0);
    EXPECT_EQ(edgeFactor(Edge(1, 4)), -1.0) << "coplanar";

    struct Row {
        double angle;
        double edges;
    };
    for (const Row& r : {Row{M_PI / 4, 0.5}, Row{0.0, 0.5}, Row{M_PI, -1.0}}) {
        SCOPED_TRACE(r.angle);
        TearDown();
        SetUp();
        znShell* cube = BuildShell(roundtest::Cube());
        InStep([&] {
            Ops().ChangeVertexRoundFactor(Vertex(0), 0.3);
            Ops().ChangeEdgeRoundFactor(Edge(0, 1), 0.2);
        });
        factors(cube, r.angle);
        for (znVertex* v : topo::VerticesOf(cube))
            EXPECT_EQ(vertexFactor(v), -1.0);
        for (znEdge* e : qemtest::Edges(cube))
            EXPECT_EQ(edgeFactor(e), r.edges);
    }
}

TEST_F(MeshFeatureTest, RunAfterReductionRoundsTheControlMeshAndUndoes) {
    znShell* shell = BuildShell(qemtest::SubdividedCube(2));
    InStep([] {});
    const std::string before = topo::DumpModel(*model_);
    RunAfterReduction(shell, M_PI / 4);
    int present = 0, single = 0;
    EXPECT_EQ(znSsOp0::ShellRoundFactor(shell, &present, &single), 0.5);
    for (znEdge* e : qemtest::Edges(shell)) {
        const double f = znSsOp0::EdgeRoundFactor(e, &present);
        // Only the cube's own edges fold.
        const znVector m = (e->FirstHalfEdge()->Vertex()->Position() + e->SecondHalfEdge()->Vertex()->Position()) * 0.5;
        const int onCubeEdge = (std::fabs(m.GetX()) == 1) + (std::fabs(m.GetY()) == 1) + (std::fabs(m.GetZ()) == 1);
        EXPECT_EQ(present != 0 && f == 0.5, onCubeEdge == 2);
    }
    topo::UndoStep(model_);
    EXPECT_EQ(topo::DumpModel(*model_), before);
}

// ---- straight partners ----

// A flat closed fan round corner 0 at the origin, spoke i + 1 at the given angle (degrees).
Mesh Fan(const std::vector<double>& degrees) {
    Mesh m;
    m.points.emplace_back(0, 0, 0);
    const int n = static_cast<int>(degrees.size());
    for (const double a : degrees)
        m.points.emplace_back(std::cos(a * M_PI / 180), std::sin(a * M_PI / 180), 0);
    for (int i = 0; i < n; ++i)
        m.faces.push_back({0, 1 + i, 1 + (i + 1) % n});
    return m;
}

class StraightPartnerTest : public QEMTest {};

TEST_F(StraightPartnerTest, PartnersRunOnStraightAndChooseEachOther) {
    struct Row {
        const char* what;
        std::vector<double> degrees;
        std::vector<int> partner;  // the spoke index each spoke pairs with, -1 for none
    };
    const std::vector<Row> rows = {
        {"a cross pairs opposite spokes", {0, 90, 180, 270}, {2, 3, 0, 1}},
        {"three spokes at 120 degrees are no line", {0, 120, 240}, {-1, -1, -1}},
        {"a runner-up within 10 degrees leaves the spoke alone", {0, 90, 162, 190, 270}, {-1, 4, -1, -1, 1}},
        {"within 5 degrees of straight wins over a close runner-up", {0, 90, 170, 177, 270}, {3, 4, -1, 0, 1}},
        {"a choice not returned is dropped", {0, 95, 160, 335}, {-1, -1, 3, 2}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        TearDown();
        SetUp();
        znShell* shell = BuildShell(Fan(r.degrees));
        InStep([&] {
            znMeshFeature pass(shell);
            pass.FindStraightPartners(Vertex(0));
            for (std::size_t i = 0; i < r.partner.size(); ++i) {
                const int p = r.partner[i];
                const znHalfEdge* h = HalfEdge(0, static_cast<int>(i) + 1);
                EXPECT_EQ(pass.GetTag(h), p < 0 ? 0 : HalfEdge(0, p + 1)->Id()) << "spoke " << i;
            }
        });
    }
}

}  // namespace
