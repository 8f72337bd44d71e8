// Triangulating the strip between two chains of a patch grid.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "GeomTestWorld.h"
#include "SurfaceWorld.h"
#include "znPlnNode.h"
#include "znPolyln.h"
#include "znSurface.h"

namespace {

using geomtest::SurfaceWorld;

class StripTest : public SurfaceWorld {
  protected:
    // A chain of nodes at the points, params 0, 0.5, 1 ..., each paired with a node of
    // param `across` in a crossing chain of its own; returns a node whose partner is the
    // chain's first node.
    znPlnNode* Chain(const std::vector<znVector>& points, double across) {
        znPlnNode* prev = nullptr;
        znPlnNode* first = nullptr;
        for (std::size_t k = 0; k < points.size(); ++k) {
            znPlnNode* n = Node(0.5 * static_cast<double>(k), points[k]);
            if (prev != nullptr) prev->InsertAfter(n);
            if (first == nullptr) first = n;
            znPlnNode::Pair(n, Node(across, points[k]));
            prev = n;
        }
        znPlnNode* handle = Node(across, points[0]);
        handle->partner = first;
        return handle;
    }

    znPlnNode* Node(double param, const znVector& p) {
        nodes_.push_back(std::make_unique<znPlnNode>(param, p));
        return nodes_.back().get();
    }

    std::vector<std::unique_ptr<znPlnNode>> nodes_;
};

TEST_F(StripTest, TwoTrianglesPerQuadOnEitherDiagonal) {
    znPlnNode* x = Chain({{0, 0, 0}, {0, 1, 0}, {0, 2, 0}}, 0.0);
    znPlnNode* y = Chain({{1, 0, 0}, {1, 1, 0}, {1, 2, 0}}, 1.0);
    const znVector A0(0, 0, 0), A1(0, 1, 0), B0(1, 0, 0), B1(1, 1, 0);
    const struct Case {
        int diagonal;
        znVector first[3];   // the corners of triangle 0
        znVector second[3];  // those of triangle 1
    } cases[] = {
        {1, {A0, B1, A1}, {A0, B0, B1}},
        {0, {A0, B0, A1}, {B0, B1, A1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.diagonal);
        znArray<znVector> centroids, corners;
        znArray<znSurface> planes;
        znArray<double> mu, mv, au, av, bu, bv;
        znPolyln::TriangulateStrip(nullptr, x, y, 1, c.diagonal, centroids, planes, corners, mu, mv,
                                   au, av, bu, bv);
        ASSERT_EQ(centroids.Size(), 4);
        ASSERT_EQ(planes.Size(), 4);
        ASSERT_EQ(corners.Size(), 12);
        ASSERT_EQ(mu.Size(), 4);
        ASSERT_EQ(mv.Size(), 4);
        ASSERT_EQ(au.Size(), 3);
        ASSERT_EQ(bv.Size(), 3);
        for (int i = 0; i < 3; ++i) {
            EXPECT_TRUE(SameBits(corners[i], c.first[i])) << i;
            EXPECT_TRUE(SameBits(corners[3 + i], c.second[i])) << i;
        }
        // The upper quad repeats the lower one a unit higher.
        EXPECT_TRUE(SameBits(corners[6], c.first[0] + znVector(0, 1, 0)));
        EXPECT_TRUE(Near(centroids[0], (c.first[0] + c.first[1] + c.first[2]) / 3.0));
        for (int i = 0; i < 4; ++i) {
            znVector o, n;
            planes[i].Evaluate(0, 0, &o, nullptr, nullptr, &n);
            EXPECT_TRUE(SameBits(o, corners[3 * i])) << i;
            EXPECT_TRUE(Near(n, znVector(0, 0, 1))) << i;
        }
        // Orientation 1: u from the crossing chains (A at 0, B at 1), v the chains' own.
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(au[k], 0.0);
            EXPECT_EQ(bu[k], 1.0);
            EXPECT_EQ(av[k], 0.5 * k);
            EXPECT_EQ(bv[k], 0.5 * k);
        }
        // Two corners on one side, one on the other.
        EXPECT_DOUBLE_EQ(mu[0] + mu[1], 1.0);
    }

    // Orientation 0 swaps the roles of the params.
    znArray<znVector> centroids, corners;
    znArray<znSurface> planes;
    znArray<double> mu, mv, au, av, bu, bv;
    znPolyln::TriangulateStrip(nullptr, x, y, 0, 1, centroids, planes, corners, mu, mv, au, av, bu,
                               bv);
    EXPECT_EQ(au[2], 1.0);
    EXPECT_EQ(av[2], 0.0);
    EXPECT_EQ(bv[2], 1.0);
    EXPECT_DOUBLE_EQ(mv[0], 1.0 / 3.0);  // triangle (A0, B1, A1): v 0, 1, 0
}

TEST_F(StripTest, AShorterChainEndsTheStrip) {
    znPlnNode* x = Chain({{0, 0, 0}, {0, 1, 0}, {0, 2, 0}}, 0.0);
    znPlnNode* y = Chain({{1, 0, 0}, {1, 1, 0}}, 1.0);
    znArray<znVector> centroids, corners;
    znArray<znSurface> planes;
    znArray<double> mu, mv, au, av, bu, bv;
    znPolyln::TriangulateStrip(nullptr, x, y, 1, 1, centroids, planes, corners, mu, mv, au, av, bu,
                               bv);
    EXPECT_EQ(planes.Size(), 2);
    EXPECT_EQ(au.Size(), 2);
    // A degenerate triangle's plane has no normal.
    znPlnNode* flat = Chain({{0, 0, 0}, {1, 0, 0}}, 0.0);
    znPlnNode* same = Chain({{2, 0, 0}, {3, 0, 0}}, 1.0);
    znPolyln::TriangulateStrip(nullptr, flat, same, 1, 1, centroids, planes, corners, mu, mv, au,
                               av, bu, bv);
    ASSERT_EQ(planes.Size(), 2);
    EXPECT_NE(planes[0].Data(), nullptr);
}

}  // namespace
