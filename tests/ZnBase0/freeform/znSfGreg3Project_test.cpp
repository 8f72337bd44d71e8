// Gregory patch point projection: points on and above several patches against an
// independent evaluation, start values, bounded and unbounded results at the sides,
// collapsed sides, distance limits and patches on which the iteration must give up.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "GeomTestWorld.h"
#include "Greg3Kit.h"
#include "znSfGreg3.h"

namespace {

using greg3test::WarpedPoints;

// S(u, v) = (2u, 2v, 0): evenly spaced points of a flat square reproduce it exactly.
void FlatPoints(znVector (&p)[20]) {
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i)
            p[i + 4 * j] = znVector(2.0 * i / 3.0, 2.0 * j / 3.0, 0.0);
    p[16] = p[5];
    p[17] = p[6];
    p[18] = p[9];
    p[19] = p[10];
}

enum class Kind { Bicubic, Warped, Flat };

znSfGreg3 MakePatch(Kind kind) {
    znVector p[20];
    if (kind == Kind::Flat) {
        FlatPoints(p);
    } else {
        WarpedPoints(p);
    }
    return znSfGreg3(p, kind == Kind::Warped ? 0 : 1);
}

const char* Name(Kind kind) {
    return kind == Kind::Bicubic ? "bicubic" : kind == Kind::Warped ? "warped" : "flat";
}

struct Eval {
    znVector P, Su, Sv, N;
};

Eval At(const znSfGreg3& g, double u, double v) {
    Eval e;
    g.Evaluate(u, v, &e.P, &e.Su, &e.Sv, &e.N, nullptr, nullptr, nullptr, nullptr, nullptr,
               nullptr);
    return e;
}

// Everything a projection gives, with sentinels that show what was left unwritten.
struct Result {
    int found = -1;
    znVector foot{77.0, 77.0, 77.0};
    double u = 77.0, v = 77.0, d = 77.0;
    bool Untouched() const { return u == 77.0 && v == 77.0 && d == 77.0 && foot.GetX() == 77.0; }
};

Result Project(const znSfGreg3& g, const znVector& q, int bounded = 1, double limit = 0.0,
               int hasStart = 0, double su = 0.0, double sv = 0.0) {
    Result r;
    r.found = g.ProjectPoint(q, &r.foot, &r.u, &r.v, &r.d, bounded, limit, hasStart, su, sv);
    return r;
}

// The smallest distance from q to a dense sampling of the patch: an oracle that knows
// nothing of tangent planes.
double SampledDistance(const znSfGreg3& g, const znVector& q) {
    double best = std::numeric_limits<double>::max();
    for (int i = 0; i <= 200; ++i)
        for (int j = 0; j <= 200; ++j)
            best = std::min(best, (At(g, i / 200.0, j / 200.0).P - q).Length());
    return best;
}

class Greg3ProjectTest : public GeomTest {};

TEST_F(Greg3ProjectTest, PointsOnThePatchProjectToThemselves) {
    const double params[][2] = {{0, 0}, {1, 1}, {0.25, 0.5}, {0.8, 0.15}, {0.5, 0}, {1, 0.6}};
    for (Kind kind : {Kind::Bicubic, Kind::Warped, Kind::Flat}) {
        const znSfGreg3 g = MakePatch(kind);
        for (const auto& uv : params) {
            for (int hasStart : {0, 1}) {
                SCOPED_TRACE(std::string(Name(kind)) + " u " + std::to_string(uv[0]) + " v " +
                             std::to_string(uv[1]) + " start " + std::to_string(hasStart));
                const znVector q = At(g, uv[0], uv[1]).P;
                const Result r = Project(g, q, 1, 0.0, hasStart, 0.5, 0.5);
                ASSERT_EQ(r.found, 1);
                EXPECT_TRUE(Near(r.foot, q, 1e-6));
                EXPECT_LT(r.d, 1e-6);
                EXPECT_NEAR(r.u, uv[0], 1e-5);
                EXPECT_NEAR(r.v, uv[1], 1e-5);
            }
        }
    }
}

TEST_F(Greg3ProjectTest, OffsetAlongTheNormalComesBack) {
    struct Case {
        double u, v, h;
    };
    const Case cases[] = {{0.3, 0.6, 0.05}, {0.7, 0.2, -0.08}, {0.5, 0.5, 0.1}, {0.15, 0.85, 0.03}};
    // Start values: none, near the answer, far from it, off the patch (untrusted).
    const double starts[][3] = {{0, 0, 0}, {1, 0.45, 0.45}, {1, 0.9, 0.1}, {1, 1.5, -0.2}};
    for (Kind kind : {Kind::Bicubic, Kind::Warped, Kind::Flat}) {
        const znSfGreg3 g = MakePatch(kind);
        for (const Case& c : cases) {
            const Eval e = At(g, c.u, c.v);
            const znVector q = e.P + c.h * e.N;
            for (const auto& s : starts) {
                SCOPED_TRACE(std::string(Name(kind)) + " u " + std::to_string(c.u) + " v " +
                             std::to_string(c.v) + " start " + std::to_string(s[1]));
                for (int bounded : {0, 1}) {
                    const Result r =
                        Project(g, q, bounded, 0.0, static_cast<int>(s[0]), s[1], s[2]);
                    SCOPED_TRACE(bounded);
                    ASSERT_EQ(r.found, 1);
                    // The foot is the patch point of the answered parameters.
                    EXPECT_TRUE(Near(r.foot, At(g, r.u, r.v).P, 1e-12));
                    if (bounded == 0 && kind == Kind::Warped && s[1] > 1.0) {
                        // From off the patch the extension of a twinned patch, which the
                        // twin blend bends away, may offer a foot of its own; it must
                        // still be a foot.
                        const Eval f = At(g, r.u, r.v);
                        const znVector w = q - r.foot;
                        EXPECT_NEAR(w * f.Su / f.Su.Length(), 0.0, 1e-6);
                        EXPECT_NEAR(w * f.Sv / f.Sv.Length(), 0.0, 1e-6);
                        continue;
                    }
                    EXPECT_NEAR(r.u, c.u, 1e-6);
                    EXPECT_NEAR(r.v, c.v, 1e-6);
                    EXPECT_NEAR(r.d, std::fabs(c.h), 1e-9);
                }
            }
        }
    }
}

TEST_F(Greg3ProjectTest, FootIsNearestAndPerpendicular) {
    const znSfGreg3 g = MakePatch(Kind::Warped);
    const znVector points[] = {{1.2, 1.4, 0.6}, {2.1, 0.7, -0.4}, {0.9, 2.3, 0.2}};
    for (const znVector& q : points) {
        const Result r = Project(g, q);
        ASSERT_EQ(r.found, 1);
        const Eval e = At(g, r.u, r.v);
        const znVector w = q - r.foot;
        EXPECT_NEAR(w * e.Su / e.Su.Length(), 0.0, 1e-6);
        EXPECT_NEAR(w * e.Sv / e.Sv.Length(), 0.0, 1e-6);
        // No sample of the patch is nearer (up to the sampling's own error).
        const double sampled = SampledDistance(g, q);
        EXPECT_LE(r.d, sampled + 1e-12);
        EXPECT_GT(r.d, sampled - 1e-3);
    }
}

TEST_F(Greg3ProjectTest, StartValues) {
    const znSfGreg3 flat = MakePatch(Kind::Flat);
    const znSfGreg3 warped = MakePatch(Kind::Warped);
    double u = 0.0, v = 0.0;
    // A corner answers its own parameters exactly.
    EXPECT_EQ(warped.ProjectStart(warped.P(15), &u, &v), 1);
    EXPECT_EQ(u, 1.0);
    EXPECT_EQ(v, 1.0);
    EXPECT_EQ(warped.ProjectStart(warped.P(3), &u, &v), 1);
    EXPECT_EQ(u, 1.0);
    EXPECT_EQ(v, 0.0);
    // Above the middle of a flat patch the four corner planes agree.
    EXPECT_EQ(flat.ProjectStart(znVector(1.0, 1.0, 3.0), &u, &v), 1);
    EXPECT_NEAR(u, 0.5, 1e-12);
    EXPECT_NEAR(v, 0.5, 1e-12);
    // Far to the side every corner estimate leaves [-0.5, 1.5]: the nearest sample serves,
    // the first of the two equally near corners (1, 0) and (1, 1).
    EXPECT_EQ(flat.ProjectStart(znVector(20.0, 1.0, 0.0), &u, &v), 0);
    EXPECT_EQ(u, 1.0);
    EXPECT_EQ(v, 0.0);
    EXPECT_EQ(flat.ProjectStart(znVector(20.0, 1.5, 0.0), &u, &v), 0);
    EXPECT_EQ(u, 1.0);
    EXPECT_EQ(v, 1.0);
}

TEST_F(Greg3ProjectTest, BoundedResultsStayOnThePatch) {
    for (Kind kind : {Kind::Bicubic, Kind::Warped, Kind::Flat}) {
        SCOPED_TRACE(Name(kind));
        const znSfGreg3 g = MakePatch(kind);
        // Just beyond the side u = 1, above it: the foot is clamped onto the side.
        const Eval e = At(g, 1.0, 0.4);
        const znVector out = e.Su / e.Su.Length();
        const znVector q = e.P + 2e-7 * out + 0.05 * e.N;
        const Result r = Project(g, q);
        ASSERT_EQ(r.found, 1);
        EXPECT_EQ(r.u, 1.0);
        EXPECT_NEAR(r.v, 0.4, 1e-6);
        EXPECT_TRUE(Near(r.foot, At(g, 1.0, r.v).P, 1e-12));

        // Far beyond it the perpendicular foot is off the patch: bounded finds nothing.
        const znVector far = e.P + 0.5 * out;
        const Result b = Project(g, far, 1);
        EXPECT_EQ(b.found, 0);
        EXPECT_TRUE(b.Untouched());
        // Unbounded, the extension of the patch answers (the twin blend of a twinned patch
        // has poles outside the square, so only plain bicubic extensions are asked).
        if (kind == Kind::Warped) continue;
        const Result x = Project(g, far, 0);
        ASSERT_EQ(x.found, 1);
        EXPECT_GT(x.u, 1.0);
        EXPECT_TRUE(Near(x.foot, At(g, x.u, x.v).P, 1e-12));
        EXPECT_LT(x.d, 0.5);
    }
}

TEST_F(Greg3ProjectTest, FlatPatchExtendsLinearly) {
    const znSfGreg3 g = MakePatch(Kind::Flat);
    const Result r = Project(g, znVector(20.0, 1.0, 0.5), 0);
    ASSERT_EQ(r.found, 1);
    EXPECT_NEAR(r.u, 10.0, 1e-9);
    EXPECT_NEAR(r.v, 0.5, 1e-9);
    EXPECT_NEAR(r.d, 0.5, 1e-9);
    // Beyond [-1000, 1000] the unbounded iteration gives up.
    EXPECT_EQ(Project(g, znVector(3000.0, 1.0, 0.0), 0).found, 0);
}

TEST_F(Greg3ProjectTest, DistanceLimit) {
    const znSfGreg3 g = MakePatch(Kind::Warped);
    const Eval e = At(g, 0.4, 0.6);
    const znVector q = e.P + 0.2 * e.N;
    struct Case {
        int bounded;
        double limit;
        int found;
    } cases[] = {
        {1, 0.1, 0},   // nearer than the foot: refused (q may still lie in the grown box)
        {0, 0.1, 0},   //
        {1, 0.3, 1},   //
        {0, 0.3, 1},   //
        {1, -1.0, 1},  // not above 0: no limit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.limit);
        const Result r = Project(g, q, c.bounded, c.limit);
        EXPECT_EQ(r.found, c.found);
        if (c.found == 0) {
            EXPECT_TRUE(r.Untouched());
        } else {
            EXPECT_NEAR(r.d, 0.2, 1e-9);
        }
    }
    // Outside the control-point box grown by the limit: refused before any iteration.
    const znVector far = g.Box(0.0).Max() + znVector(0.0, 0.0, 1.0);
    EXPECT_EQ(Project(g, far, 1, 0.5).found, 0);
}

// P0 = P4 = P8 = P12: the side u = 0 has collapsed to an apex.
znSfGreg3 ApexPatch() {
    znVector p[20];
    FlatPoints(p);
    for (int j = 0; j < 4; ++j)
        for (int i = 1; i < 4; ++i)
            p[i + 4 * j] =
                znVector(2.0 * i / 3.0, (2.0 * j / 3.0 - 1.0) * i / 3.0 + 1.0, 0.1 * i * j);
    for (int j = 0; j < 4; ++j)
        p[4 * j] = znVector(0.0, 1.0, 0.0);
    p[16] = p[5];
    p[17] = p[6];
    p[18] = p[9];
    p[19] = p[10];
    return znSfGreg3(p, 1);
}

TEST_F(Greg3ProjectTest, CollapsedSide) {
    const znSfGreg3 g = ApexPatch();
    const znVector apex = g.P(0);
    // Just outside the apex the unbounded iteration ends beyond u = 0; the apex takes it.
    const Eval e = At(g, 0.0, 0.5);
    const Eval in = At(g, 0.01, 0.5);
    const znVector away = (e.P - in.P) / (e.P - in.P).Length();
    const Result r = Project(g, apex + 1e-4 * away, 0, 0.0, 1, 0.0, 0.5);
    ASSERT_EQ(r.found, 1);
    EXPECT_EQ(r.u, 0.0);
    EXPECT_EQ(r.v, 0.5);
    EXPECT_TRUE(Near(r.foot, apex, 1e-12));
    EXPECT_NEAR(r.d, 1e-4, 1e-12);
    // Bounded, the same point has no foot on the patch.
    EXPECT_EQ(Project(g, apex + 1e-4 * away, 1, 0.0, 1, 0.0, 0.5).found, 0);
    // Far beyond the apex the extension folds back over the patch: no answer.
    EXPECT_EQ(Project(g, apex + 0.5 * away, 0).found, 0);
    // The apex itself is a corner.
    const Result c = Project(g, apex, 0);
    ASSERT_EQ(c.found, 1);
    EXPECT_LT(c.d, 1e-12);
}

TEST_F(Greg3ProjectTest, DegeneratePatchesGiveUp) {
    // A patch shrunk to one point, and one shrunk to a straight segment.
    znVector point[20], line[20];
    for (int i = 0; i < 20; ++i) {
        point[i] = znVector(1.0, 2.0, 3.0);
        line[i] = znVector((i % 4) / 3.0, 0.0, 0.0);
    }
    const znSfGreg3 dot(point, 1), seg(line, 1);
    for (int bounded : {0, 1}) {
        for (int hasStart : {0, 1}) {
            SCOPED_TRACE(bounded * 2 + hasStart);
            EXPECT_EQ(Project(dot, znVector(0.0, 0.0, 0.0), bounded, 0.0, hasStart, 0.3, 0.3).found,
                      0);
            EXPECT_EQ(Project(seg, znVector(0.5, 1.0, 0.0), bounded, 0.0, hasStart, 0.3, 0.3).found,
                      0);
        }
    }
    // On the point patch its one point is found.
    const Result r = Project(dot, znVector(1.0, 2.0, 3.0));
    ASSERT_EQ(r.found, 1);
    EXPECT_EQ(r.d, 0.0);
}

TEST_F(Greg3ProjectTest, NonFiniteInput) {
    const znSfGreg3 g = MakePatch(Kind::Warped);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (int bounded : {0, 1}) {
        EXPECT_EQ(Project(g, znVector(nan, 1.0, 0.0), bounded).found, 0);
        EXPECT_EQ(Project(g, znVector(1.0, inf, 0.0), bounded).found, 0);
        EXPECT_EQ(Project(g, znVector(1.0, 1.0, 0.0), bounded, nan).found, 0);
    }
    // A start that is not a number counts as no start.
    const Eval e = At(g, 0.3, 0.7);
    const znVector q = e.P + 0.05 * e.N;
    const Result r = Project(g, q, 1, 0.0, 1, nan, 0.5);
    ASSERT_EQ(r.found, 1);
    EXPECT_NEAR(r.u, 0.3, 1e-6);
    EXPECT_NEAR(r.v, 0.7, 1e-6);
}

TEST_F(Greg3ProjectTest, OutputsAreOptional) {
    const znSfGreg3 g = MakePatch(Kind::Bicubic);
    EXPECT_EQ(
        g.ProjectPoint(At(g, 0.5, 0.5).P, nullptr, nullptr, nullptr, nullptr, 1, 0.0, 0, 0.0, 0.0),
        1);
    double u = 0.0;
    EXPECT_EQ(
        g.ProjectIterate(At(g, 0.2, 0.2).P, 0.5, 0.5, 0.0, 1, nullptr, &u, nullptr, nullptr, 1), 1);
    EXPECT_NEAR(u, 0.2, 1e-6);
}

}  // namespace
