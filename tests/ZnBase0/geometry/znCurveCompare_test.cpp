// How curves meet and compare, and how they are cut and joined, in element orientation.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "CrossWorld.h"
#include "GeomTestWorld.h"
#include "znCurve.h"
#include "znCvBez3.h"
#include "znCvLine.h"
#include "znError.h"
#include "znSfPlane.h"

namespace {

znCurve Line(const znVector& a, const znVector& b) {
    return znCurve(new znCvLine(a, b), 0.0);
}

znCurve Bezier(const znVector& a, const znVector& b, const znVector& c, const znVector& d) {
    return znCurve(new znCvBez3(a, b, c, d), 0.0);
}

const znCurve kNone;

using CurveCompareTest = geomtest::CrossWorld;

TEST_F(CurveCompareTest, ContinuityAndJunctionsOfTwoCurves) {
    const znVector o(0, 0, 0), x(1, 0, 0), x2(2, 0, 0), xy(1, 1, 0);
    const znCurve first = Line(o, x);
    const znVector up(0, 0, 1), down(0, 0, -1), none;
    const struct Case {
        const char* label;
        znCurve a, b;
        int level1, level2;
        int junctionUp, junctionDown, junctionNone;
    } cases[] = {
        {"straight on", Line(o, x), Line(x, x2), 1, 2, 2, 2, 2},
        {"turning left", Line(o, x), Line(x, xy), 0, 0, 1, 3, 1},
        {"turning right", Line(o, x), Line(x, znVector(1, -1, 0)), 0, 0, 3, 1, 1},
        {"turning back", Line(o, x), Line(x, o), 0, 0, 0, 0, 0},
        {"zero end tangent", Line(x, x), Line(x, x2), 0, 0, 0, 0, 0},
        {"zero start tangent", Line(o, x), Line(x, x), 0, 0, 0, 0, 0},
        {"no data", kNone, Line(x, x2), 0, 0, 0, 0, 0},
        // Tangent but bending: the curvature differs at the joint.
        {"into a bend", Line(o, x), Bezier(x, x2, znVector(3, 1, 0), znVector(3, 2, 0)), 1, 1, 2, 2,
         2},
        // Reversed data run the element's way: on from (1, 0, 0) to (2, 0, 0).
        {"reversed next", Line(o, x), Line(x2, x).ReversedCopy(), 1, 2, 2, 2, 2},
        {"reversed first", Line(x, o).ReversedCopy(), Line(x, xy), 0, 0, 1, 3, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a.Continuity(c.b, 1), c.level1) << c.label;
        EXPECT_EQ(c.a.Continuity(c.b, 2), c.level2) << c.label;
        EXPECT_EQ(c.a.JunctionType(c.b, up), c.junctionUp) << c.label;
        EXPECT_EQ(c.a.JunctionType(c.b, down), c.junctionDown) << c.label;
        EXPECT_EQ(c.a.JunctionType(c.b, none), c.junctionNone) << c.label;
    }
}

TEST_F(CurveCompareTest, SamenessOfTwoCurves) {
    const znVector o(0, 0, 0), x(3, 0, 0);
    const znCurve line = Line(o, x);
    const znCurve bez = Bezier(o, znVector(1, 0, 0), znVector(2, 0, 0), x);
    // Control points bunched at the start: same points, another speed along them.
    const znCurve slow = Bezier(o, znVector(0.1, 0, 0), znVector(0.2, 0, 0), x);
    znCurve reversedData = line.Copy(-1.0);
    reversedData.Reverse();
    const znCurve flipped = reversedData.ReversedCopy();
    const struct Case {
        const char* label;
        const znCurve& a;
        znCurve b;
        int plain, sampled;
    } cases[] = {
        {"shared data", line, line.Copy(-1.0), 1, 1},
        {"reversed copy", line, line.ReversedCopy(), 0, 0},
        {"reversed data, reversed flag", line, flipped, 1, 1},
        {"equal data", line, Line(o, x), 1, 1},
        {"line and straight Bezier", line, bez.Copy(-1.0), 0, 1},
        {"Bezier and line", bez, line.Copy(-1.0), 0, 1},
        {"same points, other speed", bez, slow.Copy(-1.0), 0, 1},
        {"opposite direction", line, bez.ReversedCopy(), 0, 0},
        {"two lines apart", line, Line(o, znVector(3, 1, 0)), 0, 0},
        {"no data", line, znCurve(), 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a.IsSame(c.b, 0), c.plain) << c.label;
        EXPECT_EQ(c.a.IsSame(c.b, 1), c.sampled) << c.label;
    }
}

TEST_F(CurveCompareTest, IntersectionWithALineRunsInElementOrientation) {
    const znCurve bez =
        Bezier(znVector(0, -1, 0), znVector(1, -1, 0), znVector(3, 1, 0), znVector(4, 1, 0));
    const znCurve cut = Line(znVector(2, -5, 0), znVector(2, 5, 0));
    znArray<double> t1, t2, u1, u2;
    ASSERT_EQ(bez.IntersectCurve(cut, nullptr, nullptr, &t1, &u1), 3);
    ASSERT_EQ(bez.ReversedCopy().IntersectCurve(cut.ReversedCopy(), nullptr, nullptr, &t2, &u2), 3);
    ASSERT_EQ(t1.Size(), 1);
    ASSERT_EQ(t2.Size(), 1);
    EXPECT_NEAR(t2[0], 1.0 - t1[0], 1e-9);
    EXPECT_NEAR(u2[0], 1.0 - u1[0], 1e-9);

    auto* plane = new znSfPlane(znVector(), znVector(0, 0, 1));
    auto* other = new znSfPlane(znVector(), znVector(0, 0, 1));
    const znCurve uv(new znCvLine(znVector(), znVector(1, 0, 0), 1), plane);
    const znCurve uvOther(new znCvLine(znVector(), znVector(0, 1, 0), 1), other);
    EXPECT_TRUE(ThrowsAt<znErrInvCvType>(
        [&] { cut.IntersectCurve(bez, nullptr, nullptr, nullptr, nullptr); }, "znCurve", 1999));
    EXPECT_TRUE(ThrowsAt<znErrInvSpType>(
        [&] { cut.IntersectCurve(uv, nullptr, nullptr, nullptr, nullptr); }, "znCurve", 2001));
    EXPECT_TRUE(ThrowsAt<znErrInvSfData>(
        [&] { uv.IntersectCurve(uvOther, nullptr, nullptr, nullptr, nullptr); }, "znCurve", 2003));
}

// Line data that notes the pieces it is asked for.
class SpyLine : public znCvLine {
  public:
    SpyLine(const znVector& a, const znVector& b, std::vector<std::pair<double, double>>* asked)
        : znCvLine(a, b), asked_(asked) {}
    std::unique_ptr<znCvData> Split(double t0, double t1, int* ok,
                                    std::unique_ptr<znCvData>* before,
                                    std::unique_ptr<znCvData>* after) const override {
        asked_->emplace_back(t0, t1);
        return znCvLine::Split(t0, t1, ok, before, after);
    }

  private:
    std::vector<std::pair<double, double>>* asked_;
};

TEST_F(CurveCompareTest, SplittingAReversedCurve) {
    std::vector<std::pair<double, double>> asked;
    const znCurve c(new SpyLine(znVector(0, 0, 0), znVector(10, 0, 0), &asked), 0.0);
    const znCurve rev = c.ReversedCopy();
    znCurve before, after;
    int ok = 0;
    const znCurve middle = rev.Split(0.2, 0.5, &ok, &before, &after);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_DOUBLE_EQ(asked[0].first, 0.5);
    EXPECT_DOUBLE_EQ(asked[0].second, 0.8);
    EXPECT_EQ(ok, 1);
    // Every piece runs the element's way: from 10 towards 0.
    const struct Piece {
        const znCurve& curve;
        double from, to;
    } pieces[] = {{before, 10, 8}, {middle, 8, 5}, {after, 5, 0}};
    for (const Piece& p : pieces) {
        znVector s, e;
        ASSERT_NE(p.curve.StartPoint(&s), nullptr);
        p.curve.EndPoint(&e);
        EXPECT_TRUE(Near(s, znVector(p.from, 0, 0), 1e-12)) << p.from;
        EXPECT_TRUE(Near(e, znVector(p.to, 0, 0), 1e-12)) << p.from;
        EXPECT_EQ(p.curve.IsReversed(), 0);
    }
    // Pieces not asked for are not made.
    asked.clear();
    rev.Split(0.2, 0.5, nullptr, nullptr, nullptr);
    ASSERT_EQ(asked.size(), 1u);
}

TEST_F(CurveCompareTest, ARegisteredPieceIsRefusedAndTheUseEnds) {
    znCurve* owned = OwnedEdgeCurve(znVector(0, 0, 0), znVector(2, 0, 0));
    znCurve* registered = owned;
    const znCurve bez = Bezier(znVector(), znVector(1, 1, 0), znVector(2, 1, 0), znVector(3, 0, 0));
    const struct Case {
        const char* label;
        std::function<void()> call;
    } cases[] = {
        {"split into a registered curve",
         [&] { owned->Split(0.2, 0.5, nullptr, registered, nullptr); }},
        {"intersect with a Bezier",
         [&] { owned->IntersectCurve(bez, nullptr, nullptr, nullptr, nullptr); }},
    };
    for (const Case& c : cases) {
        EXPECT_THROW(c.call(), znErrNorm) << c.label;
        // The owned line was given back: no use stays counted.
        EXPECT_EQ(owned->UseCount(), 0) << c.label;
        EXPECT_EQ(owned->Data(), nullptr) << c.label;
    }
}

TEST_F(CurveCompareTest, MovingAnEndOfAReversedCurve) {
    const znCurve rev = Line(znVector(0, 0, 0), znVector(4, 0, 0)).ReversedCopy();
    const struct Case {
        int side;
        znVector start, end;
    } cases[] = {{1, {5, 1, 0}, {0, 0, 0}}, {2, {4, 0, 0}, {5, 1, 0}}};
    for (const Case& c : cases) {
        const znCurve moved = rev.MoveEnd(c.side, znVector(5, 1, 0));
        znVector s, e;
        moved.StartPoint(&s);
        moved.EndPoint(&e);
        EXPECT_TRUE(SameBits(s, c.start)) << c.side;
        EXPECT_TRUE(SameBits(e, c.end)) << c.side;
        EXPECT_EQ(moved.IsReversed(), 0);
    }
}

// The flag reaches the Bezier through the element, on the element's side of a reversed curve:
// the inner point next to the moved end follows it, so the end tangent is kept.
TEST_F(CurveCompareTest, MovingABezierEndKeepsItsTangentOnRequest) {
    const znVector p0(0, 0, 0), p1(1, 1, 0), p2(2, 1, 0), p3(3, 0, 0), x(0, -1, 0);
    const znCurve forward = Bezier(p0, p1, p2, p3);
    const znCurve reversed = Bezier(p3, p2, p1, p0).ReversedCopy();
    for (const znCurve* c : {&forward, &reversed}) {
        for (int keep : {0, 1}) {
            znVector before, after;
            c->StartTangent(&before);
            const znCurve moved = c->MoveEnd(1, x, keep);
            moved.StartTangent(&after);
            znVector s;
            moved.StartPoint(&s);
            EXPECT_TRUE(SameBits(s, x)) << keep;
            const bool kept = (after - before).Length() < 1e-12;
            EXPECT_EQ(kept, keep == 1) << keep << " reversed " << c->IsReversed();
        }
    }
}

TEST_F(CurveCompareTest, JoiningPiecesOfOneCurve) {
    const znVector a(0, 0, 0), b(1, 0, 0), c(2, 0, 0), d(3, 0, 0);
    const znCurve mid = Line(b, c);
    const znCurve before = Line(a, b);
    const znCurve after = Line(c, d);
    // The middle curve reversed and its neighbours given the element's way round.
    const znCurve revMid = Line(c, b).ReversedCopy();
    const znCurve bez = Bezier(a, znVector(0.3, 0, 0), znVector(0.6, 0, 0), b);
    const struct Case {
        const char* label;
        const znCurve& self;
        const znCurve* a;
        const znCurve* b;
        int ok;
        znVector start, end;
    } cases[] = {
        {"both sides", mid, &before, &after, 1, a, d},
        {"reversed middle", revMid, &before, &after, 1, a, d},
        {"before only", mid, &before, nullptr, 1, a, c},
        {"empty neighbours", mid, &kNone, &kNone, 1, b, c},
        {"another class", mid, &bez, &after, 0, {}, {}},
        {"not adjacent", mid, &after, nullptr, 0, {}, {}},
    };
    for (const Case& k : cases) {
        int ok = -1;
        double tA = -1.0, tB = -1.0;
        const znCurve joined = k.self.Join(k.a, k.b, &ok, &tA, &tB);
        EXPECT_EQ(ok, k.ok) << k.label;
        if (k.ok == 0) {
            EXPECT_EQ(joined.Data(), nullptr) << k.label;
            continue;
        }
        znVector s, e;
        ASSERT_NE(joined.StartPoint(&s), nullptr) << k.label;
        joined.EndPoint(&e);
        EXPECT_TRUE(Near(s, k.start)) << k.label;
        EXPECT_TRUE(Near(e, k.end)) << k.label;
    }
}

}  // namespace
