// The cost of a collapse: flat regions, the position each model gives, a folded tent whose
// optimum is worked out by hand, rings too large to cost, the 3 x 3 inverse, and how a new
// cost moves (or does not move) its key in the queue.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "MeshProbe.h"
#include "QemKit.h"
#include "znEdge.h"
#include "znEuler.h"
#include "znFace.h"
#include "znHalfEdge.h"
#include "znModel.h"
#include "znShell.h"
#include "znVertex.h"
#include "znWorld.h"

namespace {

using At = hlAttrAccessor;
using roundtest::Moved;

class QemCostTest : public qemkit::QemTest {
  protected:
    QemCostTest() : reduction_(messages_) {}

    // Initialises the shell and builds the queue over it; types and parameters may be
    // changed in between.
    void Prepare(znShell* shell, const std::function<void()>& between = nullptr) {
        ASSERT_EQ(Initialise({shell}), 0);
        if (between) between();
        ASSERT_EQ(Run(reduction_, {shell}), 0);
        EXPECT_TRUE(TakeShown().empty());
    }
    double Key(const znEdge* e) const { return reduction_.Queue().heap.Key(at_.GetIntAttr(e, At::kEId)); }
    int Position(const znEdge* e) const { return reduction_.Queue().heap.Position(at_.GetIntAttr(e, At::kEId)); }
    void ZeroAll(znShell* shell) const {
        const hlQuadric zero;
        for (znEdge* e = shell->EdgeRing(); e != nullptr; e = e->Next()) at_.SetEdgeParams(e, zero);
        for (znVertex* v = shell->VertexRing(); v != nullptr; v = v->Next()) at_.SetVertexParams(v, zero);
    }
    static hlQuadric Plane(const znVector& n, double d) {
        hlQuadric q;
        q.a[0] = n[0] * n[0];
        q.a[1] = n[0] * n[1];
        q.a[2] = n[0] * n[2];
        q.a[3] = n[1] * n[1];
        q.a[4] = n[1] * n[2];
        q.a[5] = n[2] * n[2];
        for (int i = 0; i < 3; ++i) q.b[i] = d * n[i];
        q.c = d * d;
        return q;
    }

    hlMCmdReduction reduction_;
};

TEST_F(QemCostTest, AFlatRegionCostsItsRingSizeFreeAndNothingOnAFixedEndOrTheBorder) {
    // Two triangular holes give fixed ends; one border edge made collapsible by hand.
    const roundtest::Mesh mesh = remeshkit::Icosphere(1);
    znShell* shell = Build(mesh);
    const auto holeAt = [&](int face) {
        std::vector<znVector> corners;
        for (int i : mesh.faces[static_cast<std::size_t>(face)]) corners.push_back(mesh.points[static_cast<std::size_t>(i)]);
        znFace* f = probe::FaceThrough(shell, corners);
        ASSERT_NE(f, nullptr);
        InStep([&] { zn_World->Euler()->DetachSurface(f); });
    };
    holeAt(0);
    znEdge* border = nullptr;
    Prepare(shell, [&] {
        ZeroAll(shell);
        for (znEdge* e = shell->EdgeRing(); e != nullptr && border == nullptr; e = e->Next())
            if (hlRefTopology::GetEdgeClass(e) == hlRefTopology::kBorder) border = e;
        at_.SetIntAttr(border, At::kEType, At::kBorder);
    });
    int free = 0, fixedEnd = 0;
    hlRefTopology topology(messages_);
    for (znEdge* e = shell->EdgeRing(); e != nullptr; e = e->Next()) {
        const znVertex* vA = e->FirstHalfEdge()->Vertex();
        const znVertex* vB = e->SecondHalfEdge()->Vertex();
        const int type = at_.GetEType(e, At::kEType);
        if (e == border) {
            EXPECT_EQ(Key(e), 0.0);
            EXPECT_TRUE(at_.GetVectorAttr(e, At::kEMinV).IsEqual((vA->Position() + vB->Position()) / 2.0, 0.0));
        } else if (type == At::kFixed) {
            EXPECT_EQ(Key(e), hlEdgeHeap::kFixed);
        } else if (at_.GetVType(vA, At::kVType) == At::kFree && at_.GetVType(vB, At::kVType) == At::kFree) {
            ++free;
            // The ring: both apexes and the other neighbours of either end.
            const int ring = topology.CountEOnV(vA) + topology.CountEOnV(vB) - 4;
            EXPECT_EQ(Key(e), ring * 1e-11);
        } else {
            ++fixedEnd;
            EXPECT_EQ(Key(e), 0.0);
            const znVertex* fixed = at_.GetVType(vB, At::kVType) == At::kFixedVertex ? vB : vA;
            EXPECT_TRUE(at_.GetVectorAttr(e, At::kEMinV).IsEqual(fixed->Position(), 0.0));
        }
    }
    EXPECT_GT(free, 0);
    EXPECT_GT(fixedEnd, 0);
}

// Two triangles folded along the x axis. The optimum of the expansion, worked by hand:
// x^2 on the first end keeps x at 0; the wing on one side holds y^2 + z^2 and the other
// (z - 1)^2, measured at 19/48 of the merged vertex plus the ring point.
TEST_F(QemCostTest, AFoldedTentTakesItsHandComputedOptimum) {
    znShell* tent = Build({{{-1, 0, 0}, {1, 0, 0}, {0, 1, 1}, {0, -1, 1}}, {{0, 1, 2}, {1, 0, 3}}});
    znEdge* ridge = probe::EdgeBetween(tent, {-1, 0, 0}, {1, 0, 0});
    ASSERT_NE(ridge, nullptr);
    znHalfEdge* h1 = ridge->FirstHalfEdge();
    znHalfEdge* h2 = ridge->SecondHalfEdge();
    // The apex of the first half-edge's triangle.
    const double sC = h1->Next()->Next()->Vertex()->Position().GetY();
    Prepare(tent, [&] {
        ZeroAll(tent);
        for (znVertex* v = tent->VertexRing(); v != nullptr; v = v->Next()) at_.SetIntAttr(v, At::kVType, At::kFree);
        // The ridge alone is queued.
        for (znEdge* e = tent->EdgeRing(); e != nullptr; e = e->Next()) at_.SetIntAttr(e, At::kEType, At::kUnqueued);
        at_.SetIntAttr(ridge, At::kEType, At::kInterior);
        at_.SetVertexParams(h1->Vertex(), Plane({1, 0, 0}, 0));
        hlQuadric wing1 = Plane({0, 1, 0}, 0);
        wing1.AddParams(Plane({0, 0, 1}, 0));
        at_.SetEdgeParams(h2->Next()->Edge(), wing1);
        at_.SetEdgeParams(h1->Next()->Edge(), Plane({0, 0, 1}, -1));
    });
    EXPECT_EQ(reduction_.LiveCount(), 1);
    const znVector v = at_.GetVectorAttr(ridge, At::kEMinV);
    EXPECT_NEAR(v[0], 0.0, 1e-12);
    EXPECT_NEAR(v[1], 9.0 * sC / 19.0, 1e-12);
    EXPECT_NEAR(v[2], -5.0 / 19.0, 1e-12);
    EXPECT_NEAR(Key(ridge), 0.5, 1e-12);
}

TEST_F(QemCostTest, ARingOfMoreThanTwentyIsDroppedFromTheQueue) {
    const struct {
        int k;
        bool dropped;
    } cases[] = {{20, false}, {21, true}};
    int offset = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.k);
        znShell* shell = Build(Moved(remeshkit::Bipyramid(c.k), {5.0 * offset++, 0, 0}));
        Prepare(shell);
        // The edges from an apex: its other neighbours, the apexes of both wings and one
        // more neighbour of the other end make a ring of k.
        znEdge* spoke = nullptr;
        znEdge* rim = nullptr;
        hlRefTopology topology(messages_);
        for (znEdge* e = shell->EdgeRing(); e != nullptr; e = e->Next()) {
            const bool apex = topology.CountEOnV(e->FirstHalfEdge()->Vertex()) == c.k ||
                              topology.CountEOnV(e->SecondHalfEdge()->Vertex()) == c.k;
            (apex ? spoke : rim) = e;
        }
        ASSERT_NE(spoke, nullptr);
        ASSERT_NE(rim, nullptr);
        EXPECT_EQ(at_.GetEType(spoke, At::kEType), c.dropped ? At::kExcluded : At::kInterior);
        if (c.dropped)
            EXPECT_EQ(Key(spoke), hlEdgeHeap::kDropped);
        else
            EXPECT_GT(Key(spoke), 0.0);
        EXPECT_EQ(at_.GetEType(rim, At::kEType), At::kInterior);
        EXPECT_GT(Key(rim), 0.0);
    }
}

TEST_F(QemCostTest, Invert3x3GivesTheInverseOrRefusesASingularMatrix) {
    const struct {
        const char* label;
        double m[3][3];
        bool invertible;
    } cases[] = {
        {"identity", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, true},
        {"diagonal", {{2, 0, 0}, {0, 4, 0}, {0, 0, 0.5}}, true},
        {"general", {{2, 1, 3}, {0, -1, 4}, {1, 2, 1}}, true},
        {"symmetric", {{4, 1, 2}, {1, 5, 3}, {2, 3, 6}}, true},
        {"zero", {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, false},
        {"rank two", {{1, 2, 3}, {2, 4, 6}, {0, 1, 1}}, false},
        {"one plane", {{0, 0, 0}, {0, 0, 0}, {0, 0, 1}}, false},
        {"below the threshold", {{1e-5, 0, 0}, {0, 1e-5, 0}, {0, 0, 1e-5}}, false},
        {"just above it", {{1e-4, 0, 0}, {0, 1e-4, 0}, {0, 0, 1.1e-4}}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        double inverse[3][3] = {};
        ASSERT_EQ(hlMCmdReduction::Invert3x3(c.m, inverse), c.invertible);
        if (!c.invertible) continue;
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) {
                double product = 0.0;
                for (int k = 0; k < 3; ++k) product += c.m[i][k] * inverse[k][j];
                EXPECT_NEAR(product, i == j ? 1.0 : 0.0, 1e-9) << i << ", " << j;
            }
        }
    }
}

TEST_F(QemCostTest, AnEqualCostLeavesTheQueueAloneAndAnExcludedOneIsWrittenInPlace) {
    znShell* shell = Build(remeshkit::Icosphere(2));
    Prepare(shell);
    const std::vector<int> order = reduction_.Queue().heap.Order();
    const auto at = [&](int position) {
        const int k = order[static_cast<std::size_t>(position)];
        return reduction_.Queue().edges[static_cast<std::size_t>(k)];
    };
    // Costed again as it stands: the same key, nothing moves.
    for (int position : {0, 7, 100}) {
        znEdge* e = at(position);
        const double key = Key(e);
        ASSERT_TRUE(reduction_.CalculateEdge(e));
        EXPECT_EQ(Key(e), key);
    }
    EXPECT_EQ(reduction_.Queue().heap.Order(), order);

    // Far dearer: an excluded edge keeps its place, any other sinks.
    const struct {
        int type;
        bool moves;
    } cases[] = {{At::kExcluded, false}, {At::kInterior, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        znEdge* e = at(c.type == At::kExcluded ? 1 : 2);
        const int position = Position(e);
        at_.SetIntAttr(e, At::kEType, c.type);
        at_.SetRealAttr(e, At::kEParaC, 1e6);
        ASSERT_TRUE(reduction_.CalculateEdge(e));
        EXPECT_GT(Key(e), 1e5);
        EXPECT_EQ(Position(e) != position, c.moves);
    }
}

}  // namespace
