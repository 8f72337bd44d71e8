// Uniform grid samplers of the Gregory patch, checked against the patch evaluation at the
// grid parameters: any step count, the 5 x 5 grid and the two-line grids, positions and
// normals, and the zero normals of a collapsed edge.
#include <gtest/gtest.h>

#include <vector>

#include "GeomTestWorld.h"
#include "Greg3Kit.h"
#include "znSfGreg3.h"

namespace {

using greg3test::WarpedPoints;

struct Sample {
    znVector P, N;
};

Sample Eval(const znSfGreg3& g, double u, double v) {
    Sample s;
    g.Evaluate(u, v, &s.P, nullptr, nullptr, &s.N, nullptr, nullptr, nullptr, nullptr, nullptr,
               nullptr);
    return s;
}

// The warped patch with its own twins, and the same points as a bicubic patch.
znSfGreg3 Warped(int innerTwins) {
    znVector p[20];
    WarpedPoints(p);
    return znSfGreg3(p, innerTwins);
}

class Greg3GridTest : public GeomTestP<int> {};

// Every sampler of an (m + 1) x (m + 1) grid against the evaluation, with and without
// twins: the marching must not drift and the twin term must enter exactly where the
// patch has it.
TEST_P(Greg3GridTest, UniformGridsMatchTheEvaluation) {
    const int m = GetParam();
    for (int innerTwins : {0, 1}) {
        SCOPED_TRACE(innerTwins);
        const znSfGreg3 g = Warped(innerTwins);
        const int n = (m + 1) * (m + 1);
        std::vector<znVector> pts(n), nrm(n);
        g.GridPoints(m, pts.data());
        g.GridNormals(m, nrm.data());
        for (int i = 0; i <= m; ++i) {
            for (int j = 0; j <= m; ++j) {
                const Sample s = Eval(g, static_cast<double>(j) / m, static_cast<double>(i) / m);
                EXPECT_TRUE(Near(pts[i * (m + 1) + j], s.P, 1e-12)) << i << "," << j;
                EXPECT_TRUE(Near(nrm[i * (m + 1) + j], s.N, 1e-12)) << i << "," << j;
            }
        }
        // Corners are shared with neighbouring patches and must be the control points.
        EXPECT_TRUE(SameBits(pts[0], g.P(0)));
        EXPECT_TRUE(SameBits(pts[m], g.P(3)));
        EXPECT_TRUE(SameBits(pts[m * (m + 1)], g.P(12)));
        EXPECT_TRUE(SameBits(pts[n - 1], g.P(15)));
    }
}

INSTANTIATE_TEST_SUITE_P(StepCounts, Greg3GridTest, ::testing::Values(1, 2, 3, 4, 7, 64));

class Greg3GridFixedTest : public GeomTest {};

TEST_F(Greg3GridFixedTest, TabulatedGridEqualsTheMarchedOneAndTheEvaluation) {
    for (int innerTwins : {0, 1}) {
        SCOPED_TRACE(innerTwins);
        const znSfGreg3 g = Warped(innerTwins);
        znVector pts4[25], nrm4[25], pts[25], nrm[25];
        g.GridPoints4(pts4);
        g.GridNormals4(nrm4);
        g.GridPoints(4, pts);
        g.GridNormals(4, nrm);
        for (int k = 0; k < 25; ++k) {
            const Sample s = Eval(g, (k % 5) * 0.25, (k / 5) * 0.25);
            EXPECT_TRUE(Near(pts4[k], s.P, 1e-12)) << k;
            EXPECT_TRUE(Near(nrm4[k], s.N, 1e-12)) << k;
            EXPECT_TRUE(Near(pts4[k], pts[k], 1e-12)) << k;
            EXPECT_TRUE(Near(nrm4[k], nrm[k], 1e-12)) << k;
        }
    }
}

// The two-line grids lie on the boundary curves and carry the patch normal there, which
// across v = 0 and v = 1 depends on the twins.
TEST_F(Greg3GridFixedTest, TwoLineGridsMatchTheEvaluationOnTheirLines) {
    for (int innerTwins : {0, 1}) {
        SCOPED_TRACE(innerTwins);
        const znSfGreg3 g = Warped(innerTwins);
        znVector rowP[10], rowN[10], colP[10], colN[10];
        g.BoundaryRowPoints4(rowP);
        g.BoundaryRowNormals4(rowN);
        g.BoundaryColumnPoints4(colP);
        g.BoundaryColumnNormals4(colN);
        for (int k = 0; k < 10; ++k) {
            const Sample r = Eval(g, (k % 5) * 0.25, k / 5);
            EXPECT_TRUE(Near(rowP[k], r.P, 1e-12)) << k;
            EXPECT_TRUE(Near(rowN[k], r.N, 1e-12)) << k;
            const Sample c = Eval(g, k % 2, (k / 2) * 0.25);
            EXPECT_TRUE(Near(colP[k], c.P, 1e-12)) << k;
            EXPECT_TRUE(Near(colN[k], c.N, 1e-12)) << k;
        }
    }
}

// Where the first derivatives vanish the samplers give the zero vector; they have no
// fallback (the evaluation has one, and the triangle mesh repairs such normals).
TEST_F(Greg3GridFixedTest, CollapsedRowGivesZeroNormals) {
    znVector p[20];
    WarpedPoints(p);
    for (int i = 1; i < 4; ++i)
        p[i] = p[0];
    const znSfGreg3 g(p, 0);
    ASSERT_FALSE(Eval(g, 0.5, 0.0).N.IsZero());

    for (int m : {3, 4}) {
        std::vector<znVector> nrm((m + 1) * (m + 1));
        g.GridNormals(m, nrm.data());
        for (int j = 0; j <= m; ++j)
            EXPECT_TRUE(nrm[j].IsZero(0.0)) << m << ":" << j;
        // The rows above are untouched by the collapse.
        EXPECT_TRUE(Near(nrm[(m + 1) + 1], Eval(g, 1.0 / m, 1.0 / m).N, 1e-12));
    }
    znVector nrm4[25], row[10];
    g.GridNormals4(nrm4);
    g.BoundaryRowNormals4(row);
    for (int j = 0; j < 5; ++j) {
        EXPECT_TRUE(nrm4[j].IsZero(0.0)) << j;
        EXPECT_TRUE(row[j].IsZero(0.0)) << j;
        EXPECT_FALSE(row[5 + j].IsZero()) << j;
    }
}

}  // namespace
