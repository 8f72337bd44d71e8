// The quadric reducer: its measures and placements, its chains, the collapse of a chain
// with its texture and link upkeep, and whole reductions of quad meshes.
#include <algorithm>
#include <set>

#include "QEMKit.h"
#include "znError.h"

namespace {

using qemtest::QEMTest;
using roundtest::Mesh;

znArray<std::int32_t> IdsOf(std::initializer_list<const znEdge*> edges) {
    znArray<std::int32_t> ids;
    for (const znEdge* e : edges)
        ids.Append(e->Id());
    return ids;
}

double DistanceToSegment(const znVector& p, const znVector& a, const znVector& b) {
    const znVector d = b - a;
    double t = ((p - a) * d) / (d * d);
    t = std::clamp(t, 0.0, 1.0);
    return (p - (a + d * t)).Length();
}

// ---- measures and placement ----

TEST_F(QEMTest, ClassesPlacementsAndBlocksOfEdgeCases) {
    struct Row {
        const char* what;
        Mesh mesh;
        std::function<void(QEMTest&, znShell*)> prepare;
        std::function<void(QEMTest&, znQEMReduce&)> check;
    };
    const auto checkerboard = [](QEMTest&, znShell* shell) {
        for (znFace* f : qemtest::Faces(shell)) {
            if (f->Surface() == nullptr) continue;
            const znVector c = Centre(f);
            SetInt(f, "_@MtlIdx", 1 + (static_cast<int>(c.GetX()) + static_cast<int>(c.GetY())) % 2);
        }
    };
    const auto halves = [](QEMTest&, znShell* shell) {
        for (znFace* f : qemtest::Faces(shell))
            if (f->Surface() != nullptr) SetInt(f, "_@MtlIdx", Centre(f).GetX() < 2.0 ? 1 : 2);
    };
    Mesh bent = roundtest::Grid(4, 4);
    bent.points[12].Z() = 0.3;
    const std::vector<Row> rows = {
        {"an inner vertex of a flat grid is regular and free; its edge goes to the midpoint "
         "at cost 0",
         roundtest::Grid(4, 4), nullptr,
         [](QEMTest& t, znQEMReduce& r) {
             EXPECT_EQ(znQEMReduce::VertexClass(t.Vertex(12)), 0x50);
             znVector p;
             double cost = -1.0;
             r.EdgeCost(t.Edge(11, 12), &p, nullptr);
             r.EdgeCost(t.Edge(11, 12), nullptr, &cost);
             EXPECT_TRUE(qemtest::Near(p, znVector(1.5, 2, 0), 1e-12));
             EXPECT_NEAR(cost, 0.0, 1e-12);
         }},
        {"an edge between two seam corners is blocked, seam or not", roundtest::Grid(4, 4),
         checkerboard,
         [](QEMTest& t, znQEMReduce& r) {
             EXPECT_EQ(znQEMReduce::VertexClass(t.Vertex(6)) & 0xC0, 0xC0);
             EXPECT_EQ(znQEMReduce::IsSeam(t.Edge(6, 7)), 1);
             EXPECT_EQ(znQEMReduce::IsBlocked(t.Edge(6, 7)), 1);
             double cost = 0.0;
             r.EdgeCost(t.Edge(6, 7), nullptr, &cost);
             EXPECT_EQ(cost, HUGE_VAL);
         }},
        {"an inner edge joining two opening vertices is blocked", roundtest::Grid(4, 1), nullptr,
         [](QEMTest& t, znQEMReduce&) {
             EXPECT_EQ(znQEMReduce::VertexClass(t.Vertex(1)), 0x70);
             EXPECT_EQ(znQEMReduce::IsBlocked(t.Edge(1, 6)), 1);
             EXPECT_EQ(znQEMReduce::IsBlocked(t.Edge(1, 2)), 0);
         }},
        {"the ends of a seam line meet on their segment", bent, halves,
         [](QEMTest& t, znQEMReduce& r) {
             EXPECT_EQ(znQEMReduce::VertexClass(t.Vertex(7)) & 0xC0, 0x80);
             EXPECT_EQ(znQEMReduce::VertexClass(t.Vertex(12)) & 0xC0, 0x80);
             EXPECT_EQ(znQEMReduce::IsBlocked(t.Edge(7, 12)), 0);
             znVector p;
             r.EdgeCost(t.Edge(7, 12), &p, nullptr);
             EXPECT_LT(DistanceToSegment(p, t.Vertex(7)->Position(), t.Vertex(12)->Position()),
                       1e-12);
             // A free vertex beside the line stays on it.
             r.EdgeCost(t.Edge(12, 13), &p, nullptr);
             EXPECT_TRUE(qemtest::Near(p, t.Vertex(12)->Position(), 0.0));
         }},
        {"an opening vertex keeps its place, a two-edge corner before a border vertex",
         roundtest::Grid(4, 4), nullptr,
         [](QEMTest& t, znQEMReduce& r) {
             znVector p;
             r.EdgeCost(t.Edge(2, 7), &p, nullptr);
             EXPECT_TRUE(qemtest::Near(p, znVector(2, 0, 0), 0.0));
             r.EdgeCost(t.Edge(1, 0), &p, nullptr);
             EXPECT_TRUE(qemtest::Near(p, znVector(0, 0, 0), 0.0));
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        TearDown();
        SetUp();
        znShell* shell = BuildShell(row.mesh);
        if (row.prepare) InStep([&] { row.prepare(*this, shell); });
        InStep([&] {
            znQEMReduce r(shell, nullptr);
            row.check(*this, r);
        });
    }
}

TEST_F(QEMTest, FullSolveIsPulledBackOntoTheSphereAndSingularFallsToTheSegment) {
    znMatrix q;
    znQEMReduce::ZeroQuadric(q);
    // Planes x = 10, y = 0 and z = 0 meet at (10, 0, 0), far from the edge (0..1, 0, 0).
    const double planes[3][4] = {{1, 0, 0, -10}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    for (const auto& p : planes)
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                q.Element(i, j) += p[i] * p[j];
    znVector out;
    ASSERT_EQ(znQEMReduce::SolveFull(q, out, znVector(0, 0, 0), znVector(1, 0, 0)), 1);
    EXPECT_TRUE(qemtest::Near(out, znVector(1, 0, 0), 1e-12));
    // Within the sphere the point stays.
    ASSERT_EQ(znQEMReduce::SolveFull(q, out, znVector(9, 0, 0), znVector(12, 0, 0)), 1);
    EXPECT_TRUE(qemtest::Near(out, znVector(10, 0, 0), 1e-12));

    // All planes parallel: no full solve; along the edge the cheapest end or point wins.
    znQEMReduce::ZeroQuadric(q);
    q.Element(2, 2) = 1.0;
    EXPECT_EQ(znQEMReduce::SolveFull(q, out, znVector(0, 0, 0), znVector(1, 0, 0)), 0);
    znQEMReduce::SolveOnSegment(q, out, znVector(0, 0, -1), znVector(0, 0, 3));
    EXPECT_TRUE(qemtest::Near(out, znVector(0, 0, 0), 1e-12));
    znQEMReduce::SolveOnSegment(q, out, znVector(0, 0, 1), znVector(0, 0, 3));
    EXPECT_TRUE(qemtest::Near(out, znVector(0, 0, 1), 1e-12));
    znQEMReduce::SolveOnSegment(q, out, znVector(0, 0, 0), znVector(1, 0, 0));
    EXPECT_TRUE(qemtest::Near(out, znVector(0.5, 0, 0), 1e-12));
}

TEST_F(QEMTest, SharpEdgeDoublesItsCornersPlanesOnBothEnds) {
    znShell* shell = BuildShell(roundtest::Cube());
    InStep([&] {
        znQEMReduce r(shell, nullptr);
        // Corners 0 (-1, -1, -1) and 1 (1, -1, -1): the edge between the bottom z = -1
        // and the front y = -1.
        znEdge* e = Edge(0, 1);
        for (int end = 0; end < 2; ++end) {
            znVertex* v = Vertex(end);
            const znMatrix plain = r.VertexQuadric(v);
            e->OrFlags(znQEMReduce::kSharpMark);
            r.ForgetQuadric(v);
            const znMatrix sharp = r.VertexQuadric(v);
            e->ClearFlags(znQEMReduce::kSharpMark);
            r.ForgetQuadric(v);
            const znVector P = v->Position();
            const double bottom[4] = {0, 0, -1, P.GetZ()};
            const double front[4] = {0, -1, 0, P.GetY()};
            for (int i = 0; i < 4; ++i)
                for (int j = 0; j < 4; ++j)
                    EXPECT_NEAR(sharp.Element(i, j) - plain.Element(i, j),
                                bottom[i] * bottom[j] + front[i] * front[j], 1e-12)
                        << "end " << end << " at " << i << j;
        }
    });
}

// ---- chains ----

TEST_F(QEMTest, AxialEdgeOfACylinderChainsItsBandsClosedRing) {
    const int n = 16;
    znShell* shell = BuildShell(qemtest::Cylinder(n, 8));
    InStep([&] {
        znQEMReduce r(shell, nullptr);
        const int j = 4;
        double cost = 0.0;
        const znArray<znEdge*> chain = r.BuildChain(Edge(j * n, (j + 1) * n), cost);
        ASSERT_EQ(chain.Size(), n);
        std::set<znEdge*> ring;
        double sum = 0.0;
        for (int i = 0; i < n; ++i) {
            znEdge* e = Edge(j * n + i, (j + 1) * n + i);
            ring.insert(e);
            double c = 0.0;
            r.EdgeCost(e, nullptr, &c);
            sum += c;
        }
        EXPECT_EQ(std::set<znEdge*>(chain.Data(), chain.Data() + chain.Size()), ring);
        EXPECT_GT(cost, 0.0);
        EXPECT_NEAR(cost, sum / n, 1e-15 * sum);
        // Every edge of the ring is now covered: none builds a chain of its own.
        double other = -1.0;
        EXPECT_EQ(r.BuildChain(Edge(j * n + 3, (j + 1) * n + 3), other).Size(), 0);
    });
}

TEST_F(QEMTest, RingChainsStopAtOpenings) {
    // 8 x 2 quads: the middle row's long edges cross the strip.
    znShell* shell = BuildShell(roundtest::Grid(8, 2));
    InStep([&] {
        znQEMReduce r(shell, nullptr);
        double cost = -1.0;
        const znArray<znEdge*> chain = r.BuildChain(Edge(12, 13), cost);
        ASSERT_EQ(chain.Size(), 3);
        EXPECT_EQ(chain[1], Edge(12, 13));
        EXPECT_EQ((std::set<znEdge*>{chain[0], chain[2]}), (std::set<znEdge*>{Edge(3, 4), Edge(21, 22)}));
        EXPECT_EQ(cost, 0.0);
        // A short edge crossing the upper row chains that row's short edges, end to end.
        EXPECT_EQ(r.BuildChain(Edge(13, 22), cost).Size(), 9);
        EXPECT_TRUE((Edge(13, 22)->Flags() & znQEMReduce::kChainMark) != 0);
    });
}

TEST_F(QEMTest, BlockedCandidatesAreFiledAtInfinityAndStopTheReduction) {
    // Every face its own material: every vertex is a seam corner, every edge blocked.
    znShell* shell = BuildShell(qemtest::SubdividedCube(3));
    InStep([&] {
        int k = 1;
        for (znFace* f : qemtest::Faces(shell))
            SetInt(f, "_@MtlIdx", k++);
    });
    const int before = qemtest::VertexCount(shell);
    ASSERT_GT(before, 16);
    InStep([&] {
        znQEMReduce r(shell, nullptr);
        r.Run(0.0, M_PI);
        EXPECT_EQ(r.VertexCount(), before);
        const znQEMNode* min = r.Tree()->Min();
        ASSERT_NE(min, r.Tree()->Header());
        EXPECT_EQ(min->cost, HUGE_VAL);
        EXPECT_EQ(min->edgeIds.Size(), 1);
        EXPECT_EQ(r.CollapseChain(min->edgeIds), -1);
    });
    EXPECT_EQ(qemtest::VertexCount(shell), before);
}

TEST_F(QEMTest, CandidatesStayInTheTreeUntilInvalidated) {
    znShell* shell = BuildShell(qemtest::Cylinder(8, 4));
    InStep([&] {
        znQEMReduce r(shell, nullptr);
        // A cheapest candidate whose edges are gone is dropped, never followed.
        znArray<std::int32_t> gone;
        gone.Append(999999);
        const int stale = r.Tree()->Index(r.Tree()->Insert(-1.0, gone));
        const znArray<std::int32_t> first = r.NextCandidate();
        ASSERT_GT(first.Size(), 0);
        EXPECT_NE(first[0], 999999);
        EXPECT_EQ(r.Tree()->Node(stale), nullptr);
        EXPECT_EQ(r.PendingEdgeIds().Size(), 0);
        const znArray<std::int32_t> again = r.NextCandidate();
        ASSERT_EQ(again.Size(), first.Size());
        for (std::int32_t i = 0; i < first.Size(); ++i)
            EXPECT_EQ(again[i], first[i]);
        // Invalidating the candidate's own edge takes it out and re-queues its marked edges.
        znEdge* own = nullptr;
        for (std::int32_t i = 0; i < first.Size(); ++i) {
            auto* e = static_cast<znEdge*>(model_->ElementTable()->Find(ZN_KIND_EDGE, first[i]));
            if ((e->Flags() & znQEMReduce::kChainMark) != 0) own = e;
        }
        ASSERT_NE(own, nullptr);
        const int handle = r.GetChainRef(own, 0);
        ASSERT_NE(handle, 0);
        r.Invalidate(own);
        EXPECT_EQ(r.Tree()->Node(handle), nullptr);
        EXPECT_EQ(r.GetChainRef(own, 0), 0);
        EXPECT_GT(r.PendingEdgeIds().Size(), 0);
    });
}

TEST_F(QEMTest, ChainReferencesKeepTheirOrderThroughAddsAndRemoves) {
    znShell* shell = BuildShell(qemtest::Octahedron());
    InStep([&] {
        znQEMReduce r(shell, nullptr);
        const std::vector<znEdge*> edges = qemtest::Edges(shell);
        znEdge* e = edges[0];
        // Each step adds (+h) or removes (-h) a handle, then the list must read as given.
        struct Row {
            int handle;
            int count;
            std::vector<int> list;
        };
        const std::vector<Row> rows = {
            {+5, 1, {5}},       {+7, 2, {5, 7}},    {+9, 3, {5, 7, 9}}, {-5, 2, {7, 9}},
            {-8, 2, {7, 9}},    {-9, 1, {7}},       {+4, 2, {7, 4}},    {-7, 1, {4}},
            {-4, 0, {}},        {-4, 0, {}},        {+6, 1, {6}},
        };
        for (const Row& row : rows) {
            SCOPED_TRACE(row.handle);
            const int n = row.handle > 0 ? r.AddChainRef(e, row.handle)
                                         : r.RemoveChainRef(e, -row.handle);
            EXPECT_EQ(n, row.count);
            std::vector<int> list;
            for (int i = 0; r.GetChainRef(e, i) != 0; ++i)
                list.push_back(r.GetChainRef(e, i));
            EXPECT_EQ(list, row.list);
        }
        EXPECT_EQ(r.GetChainRef(edges[1], 0), 0);
        EXPECT_EQ(r.RemoveChainRef(edges[1], 6), 0);
    });
}

// ---- collapse ----

TEST_F(QEMTest, CollapsingBetweenTwoTrianglesLeavesNoTwoSidedFace) {
    znShell* shell = BuildShell(qemtest::Octahedron());
    InStep([&] {
        znQEMReduce r(shell, nullptr);
        EXPECT_EQ(r.CollapseChain(IdsOf({Edge(0, 2)})), 1);
    });
    EXPECT_EQ(topo::CheckInvariants(*model_), "");
    EXPECT_EQ(qemtest::VertexCount(shell), 5);
    EXPECT_EQ(qemtest::FacesNotOf(shell, 3), "");
    EXPECT_EQ(qemtest::Edges(shell).size(), 9u);
}

TEST_F(QEMTest, CollapseOfAPillowRemovesTheShell) {
    Mesh pillow{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}, {0, 2, 1}}};
    znShell* shell = BuildShell(pillow);
    const int id = shell->Id();
    InStep([&] {
        znQEMReduce r(shell, nullptr);
        EXPECT_EQ(r.CollapseChain(IdsOf({Edge(0, 1)})), -1);
    });
    EXPECT_EQ(model_->ElementTable()->Find(ZN_KIND_SHELL, id), nullptr);
    EXPECT_EQ(topo::CheckInvariants(*model_), "");
}

TEST_F(QEMTest, StaleChainsCollapseNothing) {
    znShell* shell = BuildShell(qemtest::Octahedron());
    InStep([&] {
        znQEMReduce r(shell, nullptr);
        EXPECT_EQ(r.CollapseChain(znArray<std::int32_t>()), -2);
        znArray<std::int32_t> gone;
        gone.Append(999999);
        EXPECT_EQ(r.CollapseChain(gone), -2);
    });
    EXPECT_EQ(qemtest::VertexCount(shell), 6);
}

TEST_F(QEMTest, LinksOfTheSurvivorRunFirstVertexThenSecond) {
    znShell* shell = BuildShell(qemtest::Octahedron());
    for (int i = 0; i < 6; ++i)
        SetInt(Vertex(i), "V!ZtrVtx", 100 + i);
    znEdge* e = Edge(0, 2);
    znVertex* v1 = e->FirstHalfEdge()->Vertex();
    znVertex* v2 = e->SecondHalfEdge()->Vertex();
    const auto linkOf = [](const znVertex* v) {
        const znAtDataPtr a = v->GetAttr("V!ZtrVtx");
        std::vector<std::int32_t> out;
        if (a)
            out.assign(static_cast<const std::int32_t*>(a->Data()),
                       static_cast<const std::int32_t*>(a->Data()) + a->Count());
        return out;
    };
    const std::vector<std::int32_t> expected = {linkOf(v1)[0], linkOf(v2)[0]};
    InStep([&] {
        znQEMReduce r(shell, "V!ZtrVtx");
        EXPECT_EQ(r.CollapseChain(IdsOf({e})), 1);
    });
    EXPECT_EQ(linkOf(v1), expected);
    // Without a link name nothing is read or written.
    znEdge* f = Edge(1, 3);
    znVertex* w1 = f->FirstHalfEdge()->Vertex();
    const std::vector<std::int32_t> kept = linkOf(w1);
    InStep([&] {
        znQEMReduce r(shell, nullptr);
        r.CollapseChain(IdsOf({f}));
    });
    EXPECT_EQ(linkOf(w1), kept);
}

TEST_F(QEMTest, LinksOfAVertexCleanedUpAfterTheCollapseComeLast) {
    // Three unit quads in a row with an ear triangle (corner 8) hanging below the edge from
    // corner 1 to corner 2; the ear's corner goes when that edge collapses.
    Mesh m = roundtest::Grid(3, 1);
    m.points.emplace_back(1.5, -1, 0);
    m.faces.push_back({2, 1, 8});
    znShell* shell = BuildShell(m);
    for (int i = 0; i < 9; ++i)
        SetInt(Vertex(i), "V!ZtrVtx", 100 + i);
    znEdge* ear = Edge(1, 2);
    znVertex* v1 = ear->FirstHalfEdge()->Vertex();
    const int id1 = v1 == Vertex(1) ? 101 : 102;
    const int id2 = v1 == Vertex(1) ? 102 : 101;
    const int earId = Vertex(8)->Id();
    const int survivorId = v1->Id();
    InStep([&] {
        znQEMReduce r(shell, "V!ZtrVtx");
        // Its ends both lie on the opening: blocked as a chain's first edge, collapsed as a
        // later one.
        EXPECT_EQ(r.CollapseChain(IdsOf({ear})), -1);
        EXPECT_EQ(r.CollapseChain(IdsOf({Edge(5, 6), ear})), 3);
    });
    EXPECT_EQ(model_->ElementTable()->Find(ZN_KIND_VERTEX, earId), nullptr);
    EXPECT_EQ(topo::CheckInvariants(*model_), "");
    const znElem* survivor = model_->ElementTable()->Find(ZN_KIND_VERTEX, survivorId);
    ASSERT_NE(survivor, nullptr);
    const znAtDataPtr a = survivor->GetAttr("V!ZtrVtx");
    ASSERT_TRUE(a);
    const std::vector<std::int32_t> links(static_cast<const std::int32_t*>(a->Data()),
                                          static_cast<const std::int32_t*>(a->Data()) + a->Count());
    EXPECT_EQ(links, (std::vector<std::int32_t>{id1, id2, 108}));
}

TEST_F(QEMTest, AnInvalidCornerCoordinateIsDroppedWhenRead) {
    RegisterTexCoords();
    znShell* shell = BuildShell(qemtest::TriangleGrid(2, 2));
    znHalfEdge* h = HalfEdge(4, 5);
    InStep([&] {
        for (znFace* f : qemtest::Faces(shell))
            if (f->Surface() != nullptr)
                MapCorners(f, [](const znVector& p) { return znVector(p.GetX(), p.GetY(), 0); });
        SetVector(h->Next(), "H@TxtCrd", znVector(0.5, 0.5, 1.0));
    });
    InStep([&] {
        znQEMReduce r(shell, nullptr);
        EXPECT_TRUE(qemtest::Near(r.TexCoordAt(h, znVector(1.2, 1.1, 0)), znVector(0, 0, 1), 0.0));
        EXPECT_FALSE(h->Next()->GetAttr("H@TxtCrd"));
        // A valid corner pair gives the image of the point.
        EXPECT_TRUE(qemtest::Near(r.TexCoordAt(HalfEdge(1, 4), znVector(0.8, 0.6, 0)),
                                  znVector(0.8, 0.6, 0), 1e-12));
    });
}

TEST_F(QEMTest, TextureCoordinatesFollowTheCollapsePoint) {
    const auto A = [](const znVector& p) {
        return znVector(0.1 * p.GetX() + 0.2 * p.GetY() + 0.3, -0.05 * p.GetX() + 0.4 * p.GetY(), 0);
    };
    const auto B = [](const znVector& p) {
        return znVector(0.3 * p.GetX() - 0.1 * p.GetY(), 0.2 * p.GetX() + 0.1 * p.GetY() + 0.5, 0);
    };
    struct Row {
        const char* what;
        bool twoMaps;
        bool textured;  // a texture index on every face makes the map border a seam
    };
    const std::vector<Row> rows = {
        {"one affine map: its image of the new point", false, false},
        {"two maps, no seam: averaged", true, false},
        {"two maps across a seam: each face its own", true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        TearDown();
        SetUp();
        RegisterTexCoords();
        znShell* shell = BuildShell(qemtest::TriangleGrid(4, 4));
        const auto left = [](const znFace* f) { return Centre(f).GetX() < 2.0; };
        InStep([&] {
            for (znFace* f : qemtest::Faces(shell)) {
                if (f->Surface() == nullptr) continue;
                MapCorners(f, row.twoMaps && !left(f) ? std::function<znVector(const znVector&)>(B)
                                                      : std::function<znVector(const znVector&)>(A));
                if (row.textured) SetInt(f, "F@TxtIdx", 1);
            }
        });
        // The edge from (2, 1) to (2, 2) lies on the border of the two maps.
        znEdge* e = Edge(7, 12);
        znVertex* v1 = e->FirstHalfEdge()->Vertex();
        const znVector P = (Vertex(7)->Position() + Vertex(12)->Position()) * 0.5;
        InStep([&] {
            znQEMReduce r(shell, nullptr);
            ASSERT_EQ(r.CollapseChain(IdsOf({e})), 1);
        });
        ASSERT_TRUE(qemtest::Near(v1->Position(), P, 1e-12));
        int corners = 0;
        znHalfEdge* h = v1->HalfEdge();
        do {
            const znFace* f = h->Face();
            znVector want = A(P);
            if (row.twoMaps && !row.textured) want = (A(P) + B(P)) * 0.5;
            if (row.twoMaps && row.textured && !left(f)) want = B(P);
            EXPECT_TRUE(qemtest::Near(Coord(h), want, 1e-12))
                << "corner " << corners << ": " << Coord(h).GetX() << " " << Coord(h).GetY();
            ++corners;
            h = h->Mate()->Next();
        } while (h != v1->HalfEdge());
        // Six edges at each end, two of them in the collapsed triangles.
        EXPECT_EQ(corners, 8);
        EXPECT_EQ(topo::CheckInvariants(*model_), "");
    }
}

// ---- whole reductions ----

TEST_F(QEMTest, RatioOneCollapsesNothingButRemovesTwoEdgeVertices) {
    znShell* shell = BuildShell(roundtest::CubeWithSplitEdge(10));
    ASSERT_EQ(qemtest::VertexCount(shell), 18);
    Reduce(shell, 1.0, M_PI);
    EXPECT_EQ(qemtest::VertexCount(shell), 8);
    EXPECT_EQ(qemtest::FacesNotOf(shell, 4), "");
}

TEST_F(QEMTest, RatioZeroStopsAtSixteenVertices) {
    znShell* shell = BuildShell(qemtest::SubdividedCube(4));
    const int start = qemtest::VertexCount(shell);
    InStep([&] {
        znQEMReduce r(shell, nullptr);
        r.Run(0.0, M_PI);
        EXPECT_EQ(r.OriginalVertexCount(), start);
        EXPECT_LE(r.VertexCount(), 16);
        EXPECT_GT(r.VertexCount(), 0);
    });
    EXPECT_LE(qemtest::VertexCount(shell), 16);
}

// A whole reduction in a fresh world: the dump after it, checked on the way.
struct Scenario {
    const char* what;
    Mesh mesh;
    double ratio;
    std::function<void(QEMTest&, znShell*)> prepare;
};

class QEMRunTest : public QEMTest {
  protected:
    std::string RunScenario(const Scenario& s) {
        TearDown();
        SetUp();
        znShell* shell = BuildShell(s.mesh);
        // The steps before the reduction's own, so that undoing it lands on them.
        InStep([&] {
            if (s.prepare) s.prepare(*this, shell);
        });
        const std::string before = topo::DumpModel(*model_);
        const int start = qemtest::VertexCount(shell);
        Reduce(shell, s.ratio, M_PI);
        // Down to the ratio, or to the floor of 16 vertices.
        EXPECT_LE(qemtest::VertexCount(shell), std::max(16.0, s.ratio * start));
        EXPECT_GT(qemtest::VertexCount(shell), 0);
        EXPECT_EQ(qemtest::FacesNotOf(shell, 4), "");
        const std::string after = topo::DumpModel(*model_);
        topo::UndoStep(model_);
        EXPECT_EQ(topo::DumpModel(*model_), before);
        return after;
    }
};

TEST_F(QEMRunTest, QuadMeshesStayQuadMeshesAndOneUndoRestores) {
    const auto twoMaterials = [](QEMTest&, znShell* shell) {
        RegisterTexCoords();
        for (znFace* f : qemtest::Faces(shell)) {
            if (f->Surface() == nullptr) continue;
            const bool left = Centre(f).GetX() < 4.0;
            SetInt(f, "_@MtlIdx", left ? 1 : 2);
            SetInt(f, "F@TxtIdx", left ? 1 : 2);
            MapCorners(f, [](const znVector& p) { return znVector(p.GetX() / 8, p.GetY() / 8, 0); });
        }
    };
    Mesh wavy = roundtest::Grid(8, 8);
    for (znVector& p : wavy.points)
        p.Z() = 0.1 * std::sin(p.GetX()) * std::cos(0.7 * p.GetY());
    const std::vector<Scenario> scenarios = {
        {"quad cylinder", qemtest::Cylinder(16, 8), 0.3, nullptr},
        {"open strip", roundtest::Grid(12, 2), 0.3, nullptr},
        {"flat grid", roundtest::Grid(8, 8), 0.3, nullptr},
        {"wavy grid", wavy, 0.3, nullptr},
        {"two-material textured grid", roundtest::Grid(8, 8), 0.3, twoMaterials},
        {"subdivided cube", qemtest::SubdividedCube(4), 0.3, nullptr},
    };
    for (const Scenario& s : scenarios) {
        SCOPED_TRACE(s.what);
        const std::string first = RunScenario(s);
        EXPECT_EQ(RunScenario(s), first) << "equal inputs, different results";
    }
}

}  // namespace
