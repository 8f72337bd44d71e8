// Line curve data.
#include "znCvLine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "GeomTestWorld.h"
#include "znError.h"
#include "znMatrix.h"

namespace {

class LineTest : public GeomTest {};

// Ends chosen so that p0 + 1 (p1 - p0) rounds away from p1 in every coordinate.
TEST_F(LineTest, EndsComeBackBitForBit) {
    const znVector p0(0.2, 0.3, 1.1), p1(0.9, 0.9, 0.1);
    ASSERT_FALSE(SameBits(p0 + (p1 - p0), p1));
    const znCvLine line(p0, p1);
    znVector p, d1, d2(7, 7, 7);
    line.Evaluate(0.0, &p, &d1, &d2);
    EXPECT_TRUE(SameBits(p, p0));
    EXPECT_TRUE(SameBits(d1, p1 - p0));
    EXPECT_TRUE(SameBits(d2, znVector()));
    line.Evaluate(1.0, &p, &d1, nullptr);
    EXPECT_TRUE(SameBits(p, p1));
    EXPECT_TRUE(SameBits(line.Evaluate(1.0), p1));
    // Pieces cut at an end keep the stored end exactly.
    auto piece = line.Split(0.5, 1.0, nullptr, nullptr, nullptr);
    EXPECT_TRUE(SameBits(static_cast<znCvLine&>(*piece).P1(), p1));
    line.Evaluate(0.25, &p, nullptr, nullptr);
    EXPECT_TRUE(Near(p, p0 + 0.25 * (p1 - p0), 0.0));
}

TEST_F(LineTest, DegenerateLine) {
    const znVector m(1, 2, 3);
    const znCvLine line(m, m + znVector(0.4e-6, 0, 0));
    double t = -1;
    znVector foot;
    EXPECT_EQ(line.ProjectPoint(znVector(5, 5, 5), &foot, &t, nullptr, 1, 0.0, 0, 0.0), 1);
    EXPECT_EQ(t, 0.5);
    EXPECT_TRUE(Near(foot, m + znVector(0.2e-6, 0, 0)));
    znVector mid;
    EXPECT_EQ(line.IsDegenerate(&mid, 0.0), 1);
    EXPECT_TRUE(Near(mid, foot));
    EXPECT_EQ(line.IsDegenerate(&mid, 1e-7), 0);
    // A parametric line degenerates only within the relative tolerance.
    EXPECT_EQ(znCvLine(m, m + znVector(0.4e-6, 0, 0), 1).IsDegenerate(nullptr, 0.0), 0);
}

TEST_F(LineTest, BoundedProjection) {
    const znCvLine line(znVector(0, 0, 0), znVector(10, 0, 0));
    struct Case {
        const char* what;
        znVector q;
        int bounded;
        double maxDistance;
        bool onlyT;
        int answer;
        double t;
        znVector foot;
    };
    const Case cases[] = {
        {"inside", {4, 3, 0}, 1, 0.0, false, 1, 0.4, {4, 0, 0}},
        {"just before the start", {-0.5e-6, 1, 0}, 1, 0.0, false, 1, 0.0, {0, 0, 0}},
        {"just past the end", {10 + 0.5e-6, -1, 0}, 1, 0.0, false, 1, 1.0, {10, 0, 0}},
        {"before the start", {-1, 1, 0}, 1, 0.0, false, 0, -0.1, {-1, 0, 0}},
        {"past the end", {12, 0, 0}, 1, 0.0, false, 0, 1.2, {12, 0, 0}},
        {"unbounded", {12, 0, 0}, 0, 0.0, false, 1, 1.2, {12, 0, 0}},
        {"nearer than the maximum", {4, 3, 0}, 1, 3.5, false, 1, 0.4, {4, 0, 0}},
        {"farther than the maximum", {4, 3, 0}, 1, 2.5, false, 0, 0.4, {4, 0, 0}},
        {"only t asked, bounded", {12, 0, 0}, 1, 0.0, true, 0, 1.2, {}},
    };
    for (const Case& c : cases) {
        double t = -99, dist = -1;
        znVector foot(-9, -9, -9);
        const int r =
            c.onlyT ? line.ProjectPoint(c.q, nullptr, &t, nullptr, c.bounded, c.maxDistance, 0, 0.0)
                    : line.ProjectPoint(c.q, &foot, &t, &dist, c.bounded, c.maxDistance, 0, 0.0);
        EXPECT_EQ(r, c.answer) << c.what;
        EXPECT_NEAR(t, c.t, 1e-12) << c.what;
        if (!c.onlyT) {
            EXPECT_TRUE(Near(foot, c.foot)) << c.what;
            EXPECT_NEAR(dist, (foot - c.q).Length(), 1e-12) << c.what;
        }
    }
}

TEST_F(LineTest, Locate) {
    const znCvLine line(znVector(0, 0, 0), znVector(2, 0, 0));
    struct Case {
        znVector q;
        int ends;
        int answer;
        double t;
    };
    const Case cases[] = {
        {{1, 0, 0}, 0, 1, 0.5}, {{3, 0, 0}, 0, 1, 1.5},       {{1, 1e-3, 0}, 0, 0, 0.5},
        {{1, 0, 0}, 1, 2, 0.5}, {{-0.5e-6, 0, 0}, 1, 1, 0.0}, {{2 + 0.5e-6, 0, 0}, 1, 1, 1.0},
        {{3, 0, 0}, 1, 0, 1.5}, {{1, 0.5e-6, 0}, 1, 2, 0.5},
    };
    for (const Case& c : cases) {
        double t = -99;
        EXPECT_EQ(line.Locate(c.q, nullptr, &t, c.ends), c.answer) << c.q.GetX();
        EXPECT_NEAR(t, c.t, 1e-9);
    }
}

TEST_F(LineTest, Join) {
    const znVector X(1, 0, 0);
    const znCvLine self(X * 2, X * 3);
    const znCvLine before(X * 0, X * 2), after(X * 3, X * 6);
    const znCvLine bent(znVector(0, 1, 0), X * 2);               // ends at our start, not collinear
    const znCvLine gapped(X * 0, X * 2 - znVector(1e-3, 0, 0));  // collinear, misses our start
    const znCvLine backwards(X * 2.5, X * 2);                    // doubles back over us
    const znCvLine gappedAfter(X * 3 + znVector(1e-3, 0, 0), X * 6);
    struct Case {
        const char* what;
        const znCvData* a;
        const znCvData* b;
        int ok;
        znVector start, end;
        double tA, tB;
    };
    const Case cases[] = {
        {"before", &before, nullptr, 1, X * 0, X * 3, 2.0 / 3.0, 1.0},
        {"after", nullptr, &after, 1, X * 2, X * 6, 0.0, 0.25},
        {"both", &before, &after, 1, X * 0, X * 6, 2.0 / 6.0, 3.0 / 6.0},
        {"neither", nullptr, nullptr, 1, X * 2, X * 3, 0.0, 1.0},
        {"not collinear", &bent, nullptr, 0, {}, {}, 0, 0},
        {"gap before", &gapped, nullptr, 0, {}, {}, 0, 0},
        {"gap after", nullptr, &gappedAfter, 0, {}, {}, 0, 0},
        {"doubling back", &backwards, nullptr, 0, {}, {}, 0, 0},
        {"good and bad", &before, &gappedAfter, 0, {}, {}, 0, 0},
    };
    for (const Case& c : cases) {
        int ok = -1;
        double tA = -9, tB = -9;
        auto joined = self.Join(c.a, c.b, &ok, &tA, &tB);
        EXPECT_EQ(ok, c.ok) << c.what;
        if (c.ok == 0) {
            EXPECT_EQ(joined, nullptr) << c.what;
            continue;
        }
        ASSERT_NE(joined, nullptr) << c.what;
        const auto& line = static_cast<const znCvLine&>(*joined);
        EXPECT_TRUE(Near(line.P0(), c.start)) << c.what;
        EXPECT_TRUE(Near(line.P1(), c.end)) << c.what;
        EXPECT_NEAR(tA, c.tA, 1e-12) << c.what;
        EXPECT_NEAR(tB, c.tB, 1e-12) << c.what;
        // The junctions lie where the pieces meet.
        EXPECT_TRUE(Near(line.Evaluate(tA), self.P0(), 1e-12)) << c.what;
        EXPECT_TRUE(Near(line.Evaluate(tB), self.P1(), 1e-12)) << c.what;
    }
}

TEST_F(LineTest, IntersectLine) {
    const znCvLine self(znVector(0, 0, 0), znVector(4, 0, 0));
    struct Case {
        const char* what;
        znVector a, b;
        int answer;
        double s, t;
    };
    const Case cases[] = {
        {"crossing", {1, -1, 0}, {1, 3, 0}, 3, 0.25, 0.25},
        {"crossing beyond both", {6, 1, 0}, {6, 2, 0}, 3, 1.5, -1.0},
        {"skew", {2, -1, 1}, {2, 1, 1}, -1, 0.5, 0.5},
        {"parallel apart", {0, 1, 0}, {4, 1, 0}, 0, 0, 0},
        {"collinear", {2, 0, 0}, {9, 0, 0}, 1, 0, 0},
        {"collinear reversed", {9, 0, 0}, {-1, 0, 0}, 1, 0, 0},
        {"point on the line", {3, 0, 0}, {3, 0, 0}, 3, 0.75, 0.5},
        {"point off the line", {3, 1, 0}, {3, 1, 0}, -1, 0.75, 0.5},
    };
    for (const Case& c : cases) {
        const znCvLine other(c.a, c.b);
        znVector pa, pb;
        double s = -9, t = -9;
        EXPECT_EQ(self.IntersectLine(other, &pa, &pb, &s, &t), c.answer) << c.what;
        if (c.answer == 3 || c.answer == -1) {
            EXPECT_NEAR(s, c.s, 1e-12) << c.what;
            EXPECT_NEAR(t, c.t, 1e-12) << c.what;
            EXPECT_TRUE(Near(pa, self.Evaluate(s))) << c.what;
            EXPECT_TRUE(Near(pb, other.Evaluate(t))) << c.what;
        }
    }
}

// Slot 30 keeps 0 and 1, and a near miss within its tolerance counts as a crossing.
TEST_F(LineTest, IntersectAppends) {
    const znCvLine self(znVector(0, 0, 0), znVector(4, 0, 0));
    const znCvLine skew(znVector(2, -1, 0.01), znVector(2, 1, 0.01));
    znArray<znVector> pa, pb;
    znArray<double> ta, tb;
    EXPECT_EQ(self.Intersect(skew, &pa, &pb, &ta, &tb, 0.0), 0);
    EXPECT_EQ(pa.Size(), 0);
    EXPECT_EQ(self.Intersect(skew, &pa, &pb, &ta, &tb, 0.02), 3);
    EXPECT_EQ(self.Intersect(skew, &pa, nullptr, &ta, nullptr, 0.02), 3);
    ASSERT_EQ(pa.Size(), 2);
    EXPECT_EQ(pb.Size(), 1);
    EXPECT_EQ(tb.Size(), 1);
    EXPECT_TRUE(Near(pb[0], znVector(2, 0, 0.01)));
    EXPECT_DOUBLE_EQ(ta[1], 0.5);
    EXPECT_EQ(
        self.Intersect(znCvLine(znVector(1, 0, 0), znVector(2, 0, 0)), &pa, &pb, &ta, &tb, 0.0), 1);
    EXPECT_EQ(pa.Size(), 2);
}

TEST_F(LineTest, Pieces) {
    const znCvLine line(znVector(0, 0, 0), znVector(8, 0, 0), 2);
    int ok = 0;
    std::unique_ptr<znCvData> before, after;
    auto mid = line.Split(0.25, 0.75, &ok, &before, &after);
    EXPECT_EQ(ok, 1);
    ASSERT_TRUE(before && after && mid);
    EXPECT_TRUE(Near(static_cast<znCvLine&>(*before).P1(), znVector(2, 0, 0)));
    EXPECT_TRUE(Near(static_cast<znCvLine&>(*after).P0(), znVector(6, 0, 0)));
    EXPECT_EQ(mid->SpaceType(), 2);
    line.Split(0.0, 1.0, &ok, &before, &after);
    EXPECT_EQ(before, nullptr);
    EXPECT_EQ(after, nullptr);

    double start = 0, end = 0;
    auto longer = line.SubCurve(-1.0, 2.0, &ok, &start, &end);
    EXPECT_TRUE(Near(static_cast<znCvLine&>(*longer).P0(), znVector(-8, 0, 0)));
    EXPECT_DOUBLE_EQ(start, 1.0 / 3.0);
    EXPECT_DOUBLE_EQ(end, 2.0 / 3.0);

    auto moved = line.MoveEnd(1, znVector(1, 1, 0));
    EXPECT_TRUE(SameBits(static_cast<znCvLine&>(*moved).P0(), znVector(1, 1, 0)));
    EXPECT_TRUE(SameBits(static_cast<znCvLine&>(*moved).P1(), line.P1()));
    moved = line.MoveEnd(0, znVector(1, 1, 0));
    EXPECT_TRUE(SameBits(static_cast<znCvLine&>(*moved).P1(), znVector(1, 1, 0)));

    // The projection onto a plane is 3D whatever the line was.
    auto flat = line.ProjectToPlane(znVector(0, 0, 1), znVector(0, 1, 0));
    EXPECT_EQ(flat->SpaceType(), 0);
    EXPECT_EQ(flat->ClassCode(), 1);
    auto clone = line.Clone();
    EXPECT_EQ(clone->IsSame(line, 0.0), 1);
    EXPECT_EQ(clone->SpaceType(), 2);
    clone->Reverse();
    EXPECT_EQ(clone->IsSame(line, 0.0), 0);
}

// The area vectors of the edges of a closed polygon add up to its area normal.
TEST_F(LineTest, AreaVectorsOfASquare) {
    const znVector c[4] = {{0, 0, 5}, {2, 0, 5}, {2, 2, 5}, {0, 2, 5}};
    znVector sum;
    for (int i = 0; i < 4; ++i)
        sum += znCvLine(c[i], c[(i + 1) % 4]).AreaVector(0.0, 1.0);
    EXPECT_TRUE(Near(sum, znVector(0, 0, 4)));
    // Halves of an edge add up to the edge; the reversed pair negates it.
    const znCvLine e(znVector(1, 2, 3), znVector(4, -1, 7));
    EXPECT_TRUE(Near(e.AreaVector(0.0, 0.5) + e.AreaVector(0.5, 1.0), e.AreaVector(0.0, 1.0)));
    EXPECT_TRUE(Near(e.AreaVector(1.0, 0.0), -1.0 * e.AreaVector(0.0, 1.0)));
    EXPECT_DOUBLE_EQ(e.ArcLength(1.0, 0.5), -0.5 * std::sqrt(34.0));
}

TEST_F(LineTest, PlanarNormal) {
    struct Case {
        znVector d;
        znVector normal;
    };
    const Case cases[] = {
        {{3, 0, 0}, {0, -1, 0}},
        {{0, 0, 2}, {-1, 0, 0}},
        {{0, 0, 0.5e-6}, {0, 0, 1}},
        {{1, 1, 0}, {std::sqrt(0.5), -std::sqrt(0.5), 0}},
    };
    for (const Case& c : cases) {
        const znVector p0(1, 1, 1);
        znVector point, n;
        EXPECT_EQ(znCvLine(p0, p0 + c.d).IsPlanar(&point, &n, 0.0), 1);
        EXPECT_TRUE(SameBits(point, p0));
        EXPECT_TRUE(Near(n, c.normal)) << c.d.GetX() << " " << c.d.GetZ();
    }
}

TEST_F(LineTest, BoxesAndPolylines) {
    const znCvLine line(znVector(3, -1, 2), znVector(1, 4, 0), 1);
    const znBox box = line.Box(0.0);
    EXPECT_EQ(box.SpaceType(), 1);
    EXPECT_EQ(box.Tolerance(), 1e-9);
    EXPECT_EQ(box.Min().GetX(), 1);
    EXPECT_EQ(box.Max().GetY(), 4);
    EXPECT_EQ(znCvLine(znVector(), znVector(1, 1, 1)).Box(-1).Tolerance(), 1e-6);

    const znPolyline pl = line.Polyline(5, 100, 1e-3);
    ASSERT_EQ(pl.Points().Size(), 2);
    ASSERT_EQ(pl.Runs().Size(), 3);
    EXPECT_EQ(pl.Runs()[2], -1);
    // Sample replaces the caller's arrays instead of writing into their shared blocks.
    znArray<double> params(5);
    const znArray<double> holder = params;
    znArray<znVector> points;
    line.Sample(0, 10, &params, &points, 0.0);
    ASSERT_EQ(params.Size(), 2);
    EXPECT_EQ(params[1], 1.0);
    EXPECT_TRUE(SameBits(points[1], line.P1()));
    EXPECT_EQ(holder.Size(), 5);
    EXPECT_EQ(holder[1], 0.0);
}

TEST_F(LineTest, Motions) {
    znCvLine line(znVector(1, 0, 0), znVector(2, 0, 0));
    znMatrix m;
    m.Translate(znVector(0, 0, 5));
    line.Transform(m);
    EXPECT_TRUE(Near(line.P0(), znVector(1, 0, 5)));
    line.Rotate(znVector(0, 0, 5), znVector(0, 0, 1), std::acos(-1.0) / 2);
    EXPECT_TRUE(Near(line.P1(), znVector(0, 2, 5)));
    line.Mirror(znVector(0, 0, 0), znVector(0, 0, 1));
    EXPECT_TRUE(Near(line.P1(), znVector(0, 2, -5)));
    line.Scale(znVector(0, 0, -5), 2.0).Translate(znVector(1, 1, 1)).Reverse();
    EXPECT_TRUE(Near(line.P0(), znVector(1, 5, -4)));
    EXPECT_TRUE(Near(line.P1(), znVector(1, 3, -4)));
    EXPECT_EQ(line.IsOnPlane(znVector(0, 0, -4), znVector(0, 0, 1), 0.0), 1);
    EXPECT_EQ(line.IsOnPlane(znVector(0, 0, -4 + 2e-6), znVector(0, 0, 1), 0.0), 0);
}

}  // namespace
