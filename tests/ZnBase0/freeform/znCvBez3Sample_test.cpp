// Sampling of cubic Bezier curves and their display polylines.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

#include "GeomTestWorld.h"
#include "znCvBez3.h"
#include "znCvLine.h"
#include "znError.h"

namespace {

class Bez3SampleTest : public GeomTest {
  protected:
    struct Result {
        znArray<double> t;
        znArray<znVector> p;
    };
    static Result Run(const znCvBez3& c, int mode, int count, double tol) {
        Result r;
        c.Sample(mode, count, &r.t, &r.p, tol);
        return r;
    }
    // Parameters ascending from exactly 0 to exactly 1, each point the curve's point there
    // and the ends the stored ones.
    static void ExpectConsistent(const znCvBez3& c, const Result& r, const char* what) {
        ASSERT_EQ(r.t.Size(), r.p.Size()) << what;
        ASSERT_GE(r.t.Size(), 2) << what;
        EXPECT_EQ(r.t[0], 0.0) << what;
        EXPECT_EQ(r.t[r.t.Size() - 1], 1.0) << what;
        EXPECT_TRUE(SameBits(r.p[0], c.P(0))) << what;
        EXPECT_TRUE(SameBits(r.p[r.p.Size() - 1], c.P(3))) << what;
        for (int i = 0; i < r.t.Size(); ++i) {
            if (i > 0) {
                EXPECT_LT(r.t[i - 1], r.t[i]) << what << " at " << i;
            }
            EXPECT_TRUE(Near(r.p[i], c.PointAt(r.t[i]), 1e-12)) << what << " at " << i;
        }
    }
};

// Not const: the sampling records its circular-arc answer in the flag word.
znCvBez3 gWavy(znVector(0, 0, 0), znVector(1, 2, 0.5), znVector(2, -2, 1), znVector(3, 0, 0));

TEST_F(Bez3SampleTest, StraightCurveInModeZeroIsItsChord) {
    const znVector a(1, 2, 3), b(4, -1, 5);
    const znCvBez3 c(a, (2.0 * a + b) / 3.0, (a + 2.0 * b) / 3.0, b);
    for (int count : {1, 5, -3, 0}) {
        for (double tol : {0.0, 0.01}) {
            const Result r = Run(c, 0, count, tol);
            ASSERT_EQ(r.t.Size(), 2);
            EXPECT_EQ(r.t[0], 0.0);
            EXPECT_EQ(r.t[1], 1.0);
            EXPECT_TRUE(SameBits(r.p[0], a));
            EXPECT_TRUE(SameBits(r.p[1], b));
        }
    }
    // Not straight: mode 0 samples by count.
    EXPECT_EQ(Run(gWavy, 0, 5, 0.0).t.Size(), 6);
}

TEST_F(Bez3SampleTest, UniformByCount) {
    // Every fixed-weight count and forward differences for the others; a count's sign
    // does not matter.
    for (int n : {1, 2, 3, 4, 5, 6, 7, 8, 9, 13, 64, -6}) {
        const int N = n < 0 ? -n : n;
        const Result r = Run(gWavy, 1, n, 0.0);
        ASSERT_EQ(r.t.Size(), N + 1) << n;
        for (int i = 0; i <= N; ++i)
            EXPECT_EQ(r.t[i], static_cast<double>(i) / N) << n;
        ExpectConsistent(gWavy, r, "uniform");
        // A tolerance up to the angle tolerance still samples uniformly.
        EXPECT_EQ(Run(gWavy, 1, n, 0.001).t.Size(), N + 1) << n;
    }
    // Either output alone gives the same as both.
    znArray<double> t;
    gWavy.Sample(1, 7, &t, nullptr, 0.0);
    ASSERT_EQ(t.Size(), 8);
    EXPECT_EQ(t[3], 3.0 / 7.0);
    znArray<znVector> p;
    gWavy.Sample(1, 7, nullptr, &p, 0.0);
    ASSERT_EQ(p.Size(), 8);
    EXPECT_TRUE(SameBits(p[3], Run(gWavy, 1, 7, 0.0).p[3]));
    gWavy.Sample(1, 7, nullptr, nullptr, 0.5);
}

TEST_F(Bez3SampleTest, ProgressiveRefinementByHalves) {
    // Straight but unevenly parametrized: flat at once.
    const znVector a(0, 0, 0), b(3, 3, 0);
    const znCvBez3 uneven(a, a + 0.1 * (b - a), a + 0.2 * (b - a), b);
    Result r = Run(uneven, 1, 16, 0.01);
    ASSERT_EQ(r.t.Size(), 2);
    ExpectConsistent(uneven, r, "uneven");

    // Flat on the left, bending on the right.
    const znCvBez3 hook(znVector(0, 0, 0), znVector(1, 0, 0), znVector(2, 0, 0), znVector(3, 1, 0));
    r = Run(hook, 1, 40, 0.01);
    ExpectConsistent(hook, r, "hook");
    int left = 0, right = 0;
    bool middle = false;
    for (int i = 0; i < r.t.Size(); ++i) {
        if (r.t[i] < 0.5) ++left;
        if (r.t[i] > 0.5) ++right;
        middle = middle || r.t[i] == 0.5;
    }
    EXPECT_TRUE(middle);
    EXPECT_LT(left, right);
    // Each segment is flat within the tolerance at its middle.
    for (int i = 0; i + 1 < r.t.Size(); ++i) {
        const znVector m = hook.PointAt((r.t[i] + r.t[i + 1]) / 2.0);
        EXPECT_TRUE(m.OnLine(r.p[i], r.p[i + 1], 0.01 * 1.5)) << i;
    }

    // A count too small for the tolerance ends uniformly at the count.
    r = Run(hook, 1, 5, 1e-3 * 1.01);
    ASSERT_EQ(r.t.Size(), 6);
    ExpectConsistent(hook, r, "clamped");
}

TEST_F(Bez3SampleTest, Adaptive) {
    struct Case {
        int count;
        int minSize;
        int maxSize;
    };
    // With a loose tolerance nothing is refined beyond the start; with a tight one every
    // step of the budget halves a pair.
    const Case loose[] = {{0, 2, 2}, {1, 2, 2}, {-1, 2, 2}, {2, 3, 3}, {9, 3, 3}};
    for (const Case& c : loose) {
        const Result r = Run(gWavy, 2, c.count, 100.0);
        EXPECT_GE(r.t.Size(), c.minSize) << c.count;
        EXPECT_LE(r.t.Size(), c.maxSize) << c.count;
        ExpectConsistent(gWavy, r, "loose");
    }
    const Case tight[] = {{2, 3, 3}, {3, 5, 5}, {9, 11, 11}, {-1, 2, 2}, {-5, 6, 6}};
    for (const Case& c : tight) {
        const Result r = Run(gWavy, 2, c.count, 1e-9);
        EXPECT_EQ(r.t.Size(), c.minSize) << c.count;
        ExpectConsistent(gWavy, r, "tight");
        // Halving gives dyadic fractions only.
        for (int i = 0; i < r.t.Size(); ++i) {
            const double scaled = std::ldexp(r.t[i], 30);
            EXPECT_EQ(scaled, std::floor(scaled)) << r.t[i];
        }
    }
    // A big budget stops where the chords are close enough.
    const Result r = Run(gWavy, 3, 10000, 0.01);
    ExpectConsistent(gWavy, r, "budget");
    EXPECT_LT(r.t.Size(), 200);
    for (int i = 0; i + 1 < r.t.Size(); ++i) {
        const znVector m = gWavy.PointAt((r.t[i] + r.t[i + 1]) / 2.0);
        EXPECT_TRUE(m.OnLine(r.p[i], r.p[i + 1], 0.01 + 2e-6)) << i;
    }
}

TEST_F(Bez3SampleTest, CircularArcsGetTwiceTheBudget) {
    const double r = 10.0;
    const double k = 4.0 / 3.0 * (std::sqrt(2.0) - 1.0) * r;
    znCvBez3 arc(znVector(r, 0, 0), znVector(r, k, 0), znVector(k, r, 0), znVector(0, r, 0));
    // The same control polygon shape, but off the circle.
    znCvBez3 bulge(znVector(r, 0, 0), znVector(r, 1.3 * k, 0), znVector(1.3 * k, r, 0),
                   znVector(0, r, 0));
    ASSERT_EQ(arc.IsCircularArc(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0.0), 1);
    ASSERT_EQ(bulge.IsCircularArc(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0.0), 0);
    // Count 5: (5 - 1) / 2 = 2 steps a half, or (10 - 1) / 2 = 4 for the arc.
    EXPECT_EQ(Run(bulge, 2, 5, 1e-4).t.Size(), 3 + 2 * 2);
    EXPECT_EQ(Run(arc, 2, 5, 1e-4).t.Size(), 3 + 2 * 4);
    // Count -5: 4 steps, or 9 for the arc.
    EXPECT_EQ(Run(bulge, 2, -5, 1e-4).t.Size(), 2 + 4);
    EXPECT_EQ(Run(arc, 2, -5, 1e-4).t.Size(), 2 + 9);
    // Count 1 is not doubled: still no step.
    EXPECT_EQ(Run(arc, 2, 1, 1e-4).t.Size(), 2);
}

TEST_F(Bez3SampleTest, OutputsAreNewArrays) {
    znArray<double> t(3);
    const znArray<double> otherT = t;
    znArray<znVector> p(3);
    const znArray<znVector> otherP = p;
    for (int mode : {0, 1, 2}) {
        gWavy.Sample(mode, 9, &t, &p, 0.01);
        EXPECT_EQ(otherT.Size(), 3);
        EXPECT_EQ(otherT[2], 0.0);
        EXPECT_TRUE(SameBits(otherP[2], znVector()));
        EXPECT_EQ(t.ShareCount(), 1u);
        EXPECT_EQ(p.ShareCount(), 1u);
    }
}

// Counts outside the contract: none still gives the ends; one that cannot be held fails
// as exhausted memory rather than overflowing.
TEST_F(Bez3SampleTest, CountsOutsideTheContract) {
    for (double tol : {0.0, 0.01}) {
        const Result r = Run(gWavy, 1, 0, tol);
        ASSERT_EQ(r.t.Size(), 2);
        ExpectConsistent(gWavy, r, "count 0");
    }
    for (int count : {INT_MAX, INT_MIN}) {
        EXPECT_THROW(Run(gWavy, 1, count, 0.0), znErrNoMemory) << count;
    }
    // Adaptive sampling takes any count: the tolerance bounds the work.
    ExpectConsistent(gWavy, Run(gWavy, 2, INT_MIN, 0.01), "adaptive INT_MIN");
}

TEST_F(Bez3SampleTest, Polyline) {
    for (int mode : {0, 1, 2}) {
        const znPolyline pl = gWavy.Polyline(mode, 6, 0.01);
        znArray<znVector> p;
        gWavy.Sample(mode, 6, nullptr, &p, 0.01);
        const int n = p.Size();
        ASSERT_EQ(pl.Points().Size(), n);
        ASSERT_EQ(pl.Runs().Size(), n + 1);
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(pl.Runs()[i], i);
            EXPECT_TRUE(SameBits(pl.Points()[i], p[i]));
        }
        EXPECT_EQ(pl.Runs()[n], -1);
    }
}

}  // namespace
