// Cutting boundary loops at reflex corners: corner and chord tests, crossings with a
// cutting frame, and the pieces a loop is cut into.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "GeomLibWorld.h"
#include "GeomTestWorld.h"
#include "LoopKit.h"
#include "znBound.h"
#include "znCvBez3.h"
#include "znCvLine.h"
#include "znSfLib0.h"
#include "znSfPlane.h"

namespace {

using loopkit::Bezier;

class SplitTest : public geomtest::LibWorld {};

znCurve Line(const znVector& a, const znVector& b) {
    return znCurve(new znCvLine(a, b), 0.0);
}

znVector StartOf(const znCurve& c) {
    znVector p(-99, -99, -99);
    c.StartPoint(&p);
    return p;
}
znVector EndOf(const znCurve& c) {
    znVector p(-99, -99, -99);
    c.EndPoint(&p);
    return p;
}

// A closed polygon of line sides through the corners.
znBound Polygon(const std::vector<znVector>& corners) {
    znBound b;
    for (std::size_t i = 0; i < corners.size(); ++i) {
        b.Insert(Line(corners[i], corners[(i + 1) % corners.size()]), -1);
    }
    return b;
}

std::vector<znVector> Starts(const znBound& b) {
    std::vector<znVector> out;
    for (int i = 0; i < b.Count(0); ++i)
        out.push_back(StartOf(*b.Curve(i)));
    return out;
}

::testing::AssertionResult SameCorners(const znBound& b, const std::vector<znVector>& want) {
    const std::vector<znVector> got = Starts(b);
    if (got.size() != want.size()) {
        return ::testing::AssertionFailure() << got.size() << " corners, want " << want.size();
    }
    for (std::size_t i = 0; i < got.size(); ++i) {
        if (!Near(got[i], want[i], 1e-9)) return ::testing::AssertionFailure() << "corner " << i;
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult Closed(const znBound& b) {
    const int n = b.Count(0);
    for (int i = 0; i < n; ++i) {
        if (!Near(EndOf(*b.Curve(i)), StartOf(*b.Curve((i + 1) % n)), 1e-9)) {
            return ::testing::AssertionFailure() << "curve " << i << " does not reach the next";
        }
    }
    return ::testing::AssertionSuccess();
}

// Every piece is closed and free of reflex corners, every input curve's data appears in
// exactly one piece, and each cut adds one piece and two curves.
void ExpectSoundPieces(const znBound& loop, const znArray<znBound>& pieces) {
    std::multiset<const znCvData*> seen;
    int entries = 0;
    for (int p = 0; p < pieces.Size(); ++p) {
        EXPECT_TRUE(Closed(pieces[p])) << "piece " << p;
        EXPECT_EQ(znSfLib0::FindReflexCorner(pieces[p], 0, nullptr, nullptr), 0) << "piece " << p;
        entries += pieces[p].Count(0);
        for (int i = 0; i < pieces[p].Count(0); ++i)
            seen.insert(pieces[p].Curve(i)->Data());
    }
    for (int i = 0; i < loop.Count(0); ++i) {
        EXPECT_EQ(seen.count(loop.Curve(i)->Data()), 1u) << "input curve " << i;
    }
    EXPECT_EQ(entries, loop.Count(0) + 2 * (pieces.Size() - 1));
}

// L-shape whose bisector from the reflex corner (1, 2) meets the left side inside it.
const std::vector<znVector> kL = {{0, 0, 0}, {3, 0, 0}, {3, 2, 0}, {1, 2, 0}, {1, 3, 0}, {0, 3, 0}};

TEST_F(SplitTest, IsInsideCornerTable) {
    struct Case {
        const char* what;
        znVector dir, tIn, tOut;
        int want;
    };
    const znVector z(0, 0, 1);
    // Convex corner arriving along +x, leaving along +y: the inside lies between +y and -x.
    // Reflex corner arriving along -x, leaving along +y: the inside is all but the +x/-y
    // quarter.
    const Case cases[] = {
        {"convex, into the angle", {-1, 1, 0}, {1, 0, 0}, {0, 1, 0}, 1},
        {"convex, outside", {1, 1, 0}, {1, 0, 0}, {0, 1, 0}, 0},
        {"convex, along the leaving curve", {0, 1, 0}, {1, 0, 0}, {0, 1, 0}, 1},
        {"convex, back along the arriving curve", {-1, 0, 0}, {1, 0, 0}, {0, 1, 0}, 0},
        {"reflex, along the bisector", {-1, -1, 0}, {-1, 0, 0}, {0, 1, 0}, 1},
        {"reflex, into the notch", {1, 1, 0}, {-1, 0, 0}, {0, 1, 0}, 0},
        {"reflex, under the arriving curve", {1, -1, 0}, {-1, 0, 0}, {0, 1, 0}, 1},
        {"tangent lengths do not matter", {-1, 1, 0}, {7, 0, 0}, {0, 0.01, 0}, 1},
        {"zero direction", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 0},
        {"zero arriving tangent", {1, 1, 0}, {0, 0, 0}, {0, 1, 0}, 0},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(znSfLib0::IsInsideCorner(k.dir, k.tIn, k.tOut, z), k.want) << k.what;
    }
    // The other side of the normal sees the other angle.
    EXPECT_EQ(znSfLib0::IsInsideCorner({1, 1, 0}, {1, 0, 0}, {0, 1, 0}, -z), 1);
}

TEST_F(SplitTest, IsChordInsideTable) {
    const znBound l = Polygon(kL);
    const znVector z(0, 0, 1);
    struct Case {
        int from, to, want;
    };
    const Case cases[] = {
        {3, 0, 1},                        // the reflex corner to the far corner, across the inside
        {3, 1, 1}, {0, 2, 1}, {4, 1, 0},  // leaves the top of the L outwards
        {1, 4, 0}, {9, 6, 1},             // indices wrap: 3 to 0
    };
    for (const Case& k : cases) {
        EXPECT_EQ(znSfLib0::IsChordInside(l, z, k.from, k.to), k.want) << k.from << "-" << k.to;
    }
    // The same chords seen from below the loop.
    EXPECT_EQ(znSfLib0::IsChordInside(l, -z, 3, 0), 0);
}

TEST_F(SplitTest, CrossPlaneTable) {
    // Frame at the origin cutting along +x; its plane is y = 0.
    znSfPlane frame;
    frame.Init(1, 1, {0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, -1, 0}, 0, 0, 1, 1);
    struct Case {
        const char* what;
        znCurve curve;
        int want;
        znVector point;
    };
    const Case cases[] = {
        {"line across", Line({2, -1, 0}, {2, 1, 0}), 1, {2, 0, 0}},
        {"line across behind the origin", Line({-2, -1, 0}, {-2, 1, 0}), 1, {-2, 0, 0}},
        {"line starting on the plane", Line({4, 0, 0}, {5, 1, 0}), 1, {4, 0, 0}},
        {"line lying in the plane, nearer end first", Line({3, 0, 0}, {6, 0, 0}), 1, {3, 0, 0}},
        {"line lying in the plane, farther end first", Line({6, 0, 0}, {3, 0, 0}), 0, {}},
        {"line short of the plane", Line({3, 2, 0}, {2, 1, 0}), 0, {}},
        {"cubic across", Bezier({2, -1, 0}, {3, -0.5, 0}, {3, 0.5, 0}, {2, 1, 0}), 1, {2.75, 0, 0}},
        {"cubic across far away",
         Bezier({10, -1, 0}, {11, -0.5, 0}, {11, 0.5, 0}, {10, 1, 0}),
         1,
         {10.75, 0, 0}},
        {"cubic beside the plane", Bezier({2, 1, 0}, {3, 1.5, 0}, {3, 2.5, 0}, {2, 3, 0}), 0, {}},
        {"cubic ending on the plane",
         Bezier({2, -2, 0}, {3, -1.5, 0}, {3, -0.5, 0}, {2, 0, 0}),
         0,
         {}},
        {"curve without data", znCurve(), 0, {}},
    };
    for (const Case& k : cases) {
        znVector x(-99, -99, -99);
        double u = -99, v = -99;
        ASSERT_EQ(znSfLib0::CrossPlane(frame, k.curve, &x, &u, &v), k.want) << k.what;
        if (k.want == 0) continue;
        EXPECT_TRUE(Near(x, k.point, 1e-6)) << k.what;
        EXPECT_NEAR(u, k.point.GetX(), 1e-6) << k.what;
        EXPECT_NEAR(v, 0.0, 1e-6) << k.what;
    }
    // Outputs are optional.
    EXPECT_EQ(znSfLib0::CrossPlane(frame, Line({2, -1, 0}, {2, 1, 0}), nullptr, nullptr, nullptr),
              1);
}

TEST_F(SplitTest, FindReflexCornerAndItsFrame) {
    int corner = -1;
    znSfPlane frame;
    const znBound l = Polygon(kL);
    ASSERT_EQ(znSfLib0::FindReflexCorner(l, 0, &corner, &frame), 1);
    EXPECT_EQ(corner, 3);
    znVector o, e, second, p;
    frame.Origin(&o);
    frame.UAxis(&e);
    frame.VAxis(&second);
    frame.Normal(&p);
    const double s = std::sqrt(0.5);
    EXPECT_TRUE(Near(o, {1, 2, 0}));
    EXPECT_TRUE(Near(e, {-s, -s, 0}, 1e-12));  // bisector of the inside angle
    EXPECT_TRUE(Near(p, {-s, s, 0}, 1e-12));
    EXPECT_TRUE(Near(second, {0, 0, 1}, 1e-12));
    // From beyond the corner there is none; outputs stay untouched.
    corner = -1;
    EXPECT_EQ(znSfLib0::FindReflexCorner(l, 4, &corner, nullptr), 0);
    EXPECT_EQ(corner, -1);

    // A smooth junction of two cubics bending away from the inside, at (1, 1.5) on the top of
    // a square; the loop runs counter-clockwise.
    znBound dent;
    dent.Insert(Line({0, 0, 0}, {2, 0, 0}), -1);
    dent.Insert(Line({2, 0, 0}, {2, 2, 0}), -1);
    dent.Insert(Bezier({2, 2, 0}, {1.6, 2, 0}, {1.3, 1.5, 0}, {1, 1.5, 0}), -1);
    dent.Insert(Bezier({1, 1.5, 0}, {0.7, 1.5, 0}, {0.4, 2, 0}, {0, 2, 0}), -1);
    dent.Insert(Line({0, 2, 0}, {0, 0, 0}), -1);
    ASSERT_EQ(znSfLib0::FindReflexCorner(dent, 0, &corner, &frame), 1);
    EXPECT_EQ(corner, 3);
    frame.UAxis(&e);
    frame.VAxis(&second);
    frame.Normal(&p);
    EXPECT_TRUE(Near(e, {0, -1, 0}, 1e-12));
    EXPECT_TRUE(Near(second, {0, 0, 1}, 1e-12));
    EXPECT_TRUE(Near(p, {-1, 0, 0}, 1e-12));
    ExpectSoundPieces(dent, znSfLib0::SplitLoop(dent, 2));
}

TEST_F(SplitTest, LoopsWithoutReflexCornersAreReturnedWhole) {
    struct Case {
        const char* what;
        znBound loop;
    };
    znBound bulge;  // a square whose top bends outwards smoothly in two cubics
    bulge.Insert(Line({0, 0, 0}, {2, 0, 0}), -1);
    bulge.Insert(Line({2, 0, 0}, {2, 2, 0}), -1);
    bulge.Insert(Bezier({2, 2, 0}, {1.6, 2, 0}, {1.3, 2.5, 0}, {1, 2.5, 0}), -1);
    bulge.Insert(Bezier({1, 2.5, 0}, {0.7, 2.5, 0}, {0.4, 2, 0}, {0, 2, 0}), -1);
    bulge.Insert(Line({0, 2, 0}, {0, 0, 0}), -1);
    const Case cases[] = {
        {"square", Polygon({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}})},
        {"triangle", Polygon({{0, 0, 0}, {2, 0, 0}, {0, 1, 0}})},
        {"tilted hexagon",
         Polygon({{0, 0, 0}, {2, 0, 1}, {3, 1, 1}, {2, 2, 1}, {0, 2, 0}, {-1, 1, 0}})},
        {"square with a side in two lines",
         Polygon({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}})},
        {"square bulging outwards", bulge},
        // Three curves are never cut, whatever their shape.
        {"triangle with a side dented inwards",
         [] {
             znBound b;
             b.Insert(Line({0, 0, 0}, {2, 0, 0}), -1);
             b.Insert(Bezier({2, 0, 0}, {1.5, 0.5, 0}, {0.5, 0.5, 0}, {1, 2, 0}), -1);
             b.Insert(Line({1, 2, 0}, {0, 0, 0}), -1);
             return b;
         }()},
    };
    for (const Case& k : cases) {
        for (const int mode : {2, 6}) {
            const znArray<znBound> pieces = znSfLib0::SplitLoop(k.loop, mode);
            ASSERT_EQ(pieces.Size(), 1) << k.what << " mode " << mode;
            ASSERT_EQ(pieces[0].Count(0), k.loop.Count(0)) << k.what;
            for (int i = 0; i < k.loop.Count(0); ++i) {
                EXPECT_EQ(pieces[0].Curve(i)->Data(), k.loop.Curve(i)->Data()) << k.what;
            }
        }
    }
}

TEST_F(SplitTest, LoopsOfOneOrTwoCurvesAreTheOnlyPiece) {
    znBound one;
    one.Insert(Bezier({0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 0, 0}), -1);
    znBound two;  // a lens, dented enough that a longer loop would be cut
    two.Insert(Bezier({0, 0, 0}, {1, -1, 0}, {2, -1, 0}, {3, 0, 0}), -1);
    two.Insert(Bezier({3, 0, 0}, {2, -0.5, 0}, {1, -0.5, 0}, {0, 0, 0}), -1);
    for (const znBound* loop : {&one, &two}) {
        const znArray<znBound> pieces = znSfLib0::SplitLoop(*loop, 6);
        ASSERT_EQ(pieces.Size(), 1);
        EXPECT_EQ(pieces[0].Count(0), loop->Count(0));
        EXPECT_EQ(pieces[0].Curve(0)->Data(), loop->Curve(0)->Data());
    }
}

TEST_F(SplitTest, LShapeIsCutOnceWithAStraightCut) {
    const znBound l = Polygon(kL);
    for (const int mode : {2, 6}) {
        // A planar loop of lines gives straight cuts in both modes.
        const znArray<znBound> pieces = znSfLib0::SplitLoop(l, mode);
        ASSERT_EQ(pieces.Size(), 2) << "mode " << mode;
        // The bisector meets the left side; its lower end lies closer to the bisector.
        EXPECT_TRUE(SameCorners(pieces[0], {kL[3], kL[4], kL[5], kL[0]}));
        EXPECT_TRUE(SameCorners(pieces[1], {kL[0], kL[1], kL[2], kL[3]}));
        ExpectSoundPieces(l, pieces);
        const znCurve& back = *pieces[0].Curve(3);
        const znCurve& forth = *pieces[1].Curve(3);
        EXPECT_EQ(back.DataClass(), znCvLine::kClassCode);
        EXPECT_EQ(forth.DataClass(), znCvLine::kClassCode);
        EXPECT_EQ(back.Id(), 0);
        EXPECT_EQ(pieces[0].PartnerCurve(3)->Data(), nullptr);
        // The pieces hold copies of the input's elements on the same data.
        for (int i = 0; i < 3; ++i) {
            EXPECT_NE(pieces[0].Curve(i), l.Curve(3 + i));
            EXPECT_EQ(pieces[0].Curve(i)->Data(), l.Curve(3 + i)->Data());
            EXPECT_EQ(pieces[1].Curve(i)->Data(), l.Curve(i)->Data());
        }
    }
}

TEST_F(SplitTest, CurvedCutLeavesAndReachesAlongTheTangentPlanes) {
    // The L with its reflex corner lifted: the cut from it cannot run straight.
    std::vector<znVector> bent = kL;
    bent[3] = znVector(1, 2, 0.6);
    const znBound l = Polygon(bent);
    const znArray<znBound> pieces = znSfLib0::SplitLoop(l, 6);
    ASSERT_EQ(pieces.Size(), 2);
    ExpectSoundPieces(l, pieces);
    const znCurve& back = *pieces[0].Curve(pieces[0].Count(0) - 1);
    const znCurve& forth = *pieces[1].Curve(pieces[1].Count(0) - 1);
    ASSERT_EQ(forth.DataClass(), znCvBez3::kClassCode);
    EXPECT_EQ(back.Data(), forth.Data());
    EXPECT_NE(back.IsReversed(), forth.IsReversed());

    const znVector P0 = StartOf(forth);
    const znVector P3 = EndOf(forth);
    EXPECT_TRUE(Near(P0, bent[3]));
    EXPECT_TRUE(Near(P3, bent[0]));
    znVector P1, P2;
    forth.ControlPoint(&P1, 1);
    forth.ControlPoint(&P2, 2);
    if (forth.IsReversed()) std::swap(P1, P2);
    const double third = (P3 - P0).Length() / 3.0;
    EXPECT_NEAR((P1 - P0).Length(), third, 1e-9);
    EXPECT_NEAR((P2 - P3).Length(), third, 1e-9);
    // Tangent plane at the corner: spanned by the lines meeting there.
    znVector mc = (bent[4] - bent[3]).Cross(bent[2] - bent[3]);
    mc.Normalize();
    EXPECT_NEAR((P1 - P0) * mc, 0.0, 1e-9);
    EXPECT_GT(std::fabs((P3 - P0) * mc), 1e-3);  // the chord itself leaves that plane
    // At the target the lines lie in z = 0.
    EXPECT_NEAR(P2.GetZ(), 0.0, 1e-9);
}

TEST_F(SplitTest, CutGoesToTheEndOfTheCrossedSideNearerTheBisector) {
    // The bisector from the reflex corner at the origin meets the left side below its
    // middle: the lower end is taken, although the upper one could be reached as well.
    const std::vector<znVector> v = {{-4, -4, 0}, {4, -4, 0}, {4, 0, 0},
                                     {0, 0, 0},   {2, 2, 0},  {-4, 4, 0}};
    const znBound loop = Polygon(v);
    const znArray<znBound> pieces = znSfLib0::SplitLoop(loop, 2);
    ASSERT_EQ(pieces.Size(), 2);
    EXPECT_TRUE(SameCorners(pieces[0], {v[3], v[4], v[5], v[0]}));
    EXPECT_TRUE(SameCorners(pieces[1], {v[0], v[1], v[2], v[3]}));
    ExpectSoundPieces(loop, pieces);
}

TEST_F(SplitTest, FourCurvesAreCutToTheOppositeVertex) {
    // An arrowhead with its reflex corner at (1, 1).
    const std::vector<znVector> dart = {{0, 0, 0}, {2, 1, 0}, {0, 2, 0}, {1, 1, 0}};
    const znBound loop = Polygon(dart);
    const znArray<znBound> pieces = znSfLib0::SplitLoop(loop, 2);
    ASSERT_EQ(pieces.Size(), 2);
    EXPECT_TRUE(SameCorners(pieces[0], {dart[3], dart[0], dart[1]}));
    EXPECT_TRUE(SameCorners(pieces[1], {dart[1], dart[2], dart[3]}));
    ExpectSoundPieces(loop, pieces);
}

TEST_F(SplitTest, TwoReflexCornersAreCutDepthFirst) {
    // A U whose notch has reflex corners at (2, 1) and (1, 1).
    const std::vector<znVector> u = {{0, 0, 0}, {3, 0, 0}, {3, 3, 0}, {2, 3, 0},
                                     {2, 1, 0}, {1, 1, 0}, {1, 3, 0}, {0, 3, 0}};
    const znBound loop = Polygon(u);
    for (const int mode : {2, 6}) {
        const znArray<znBound> pieces = znSfLib0::SplitLoop(loop, mode);
        ASSERT_EQ(pieces.Size(), 3) << "mode " << mode;
        // The first cut runs from (2, 1) to (3, 0); its first half is cut again from (1, 1)
        // before its second half is listed.
        EXPECT_TRUE(SameCorners(pieces[0], {u[5], u[6], u[7], u[0]}));
        EXPECT_TRUE(SameCorners(pieces[1], {u[0], u[1], u[4], u[5]}));
        EXPECT_TRUE(SameCorners(pieces[2], {u[1], u[2], u[3], u[4]}));
        ExpectSoundPieces(loop, pieces);
    }
}

TEST_F(SplitTest, PartnersAndCornerVectorsTravelWithTheirCurves) {
    znBound l = Polygon(kL);
    l.Resize(l.Count(0), 1);
    for (int i = 0; i < l.Count(0); ++i) {
        *l.PartnerCurve(i) = Line({0, 0, 5.0 + i}, {1, 0, 5.0 + i});
        *l.Point(i) = znVector(i, 10.0 * i, 0);
    }
    const znArray<znBound> pieces = znSfLib0::SplitLoop(l, 2);
    ASSERT_EQ(pieces.Size(), 2);
    const int firstOf[2] = {3, 0};
    for (int p = 0; p < 2; ++p) {
        const znBound& piece = pieces[p];
        ASSERT_EQ(piece.Count(0), 4);
        ASSERT_EQ(piece.Count(1), 4);
        for (int i = 0; i < 3; ++i) {
            const int k = firstOf[p] + i;
            EXPECT_EQ(piece.PartnerCurve(i)->Data(), l.PartnerCurve(k)->Data());
            EXPECT_TRUE(SameBits(*piece.Point(i), *l.Point(k)));
        }
        // The cut starts at the other piece's first corner and carries that corner's vector.
        EXPECT_TRUE(SameBits(*piece.Point(3), *l.Point(firstOf[1 - p])));
        EXPECT_EQ(piece.PartnerCurve(3)->Data(), nullptr);
    }
}

TEST_F(SplitTest, DegenerateLoopsEndWithoutHarm) {
    struct Case {
        const char* what;
        znBound loop;
    };
    std::vector<znVector> doubled = kL;  // a side of no length after the reflex corner
    doubled.insert(doubled.begin() + 4, kL[3]);
    std::vector<znVector> tiny;
    for (const znVector& p : kL)
        tiny.push_back(p * 1e-8);
    const znVector q(1, 1, 1);
    const Case cases[] = {
        {"all corners on one point", Polygon({q, q, q, q, q})},
        {"a side of no length", Polygon(doubled)},
        {"too small to have an area", Polygon(tiny)},
        {"curves without data", znBound(6, 1)},
        {"a spike out of a corner",
         Polygon({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {1, 2, 0}, {1, 5, 0}, {1, 2, 0}, {0, 2, 0}})},
    };
    for (const Case& k : cases) {
        for (const int mode : {2, 6}) {
            const znArray<znBound> pieces = znSfLib0::SplitLoop(k.loop, mode);
            ASSERT_GE(pieces.Size(), 1) << k.what;
            int entries = 0;
            for (int p = 0; p < pieces.Size(); ++p)
                entries += pieces[p].Count(0);
            EXPECT_EQ(entries, k.loop.Count(0) + 2 * (pieces.Size() - 1)) << k.what;
        }
    }
}

TEST_F(SplitTest, NoCutOfZeroLength) {
    // Four curves whose reflex corner at the origin faces a vertex on the same point: a
    // lens on the left of the y axis, reached through a slit along the x axis.
    znBound loop;
    loop.Insert(Line({0, 0, 0}, {2, 0, 0}), -1);
    loop.Insert(Line({2, 0, 0}, {0, 0, 0}), -1);
    loop.Insert(Bezier({0, 0, 0}, {-1, 0.5, 0}, {-1, 1.5, 0}, {0, 2, 0}), -1);
    loop.Insert(Line({0, 2, 0}, {0, 0, 0}), -1);
    int corner = -1;
    ASSERT_EQ(znSfLib0::FindReflexCorner(loop, 0, &corner, nullptr), 1);
    ASSERT_EQ(corner, 0);
    const znArray<znBound> pieces = znSfLib0::SplitLoop(loop, 2);
    ASSERT_EQ(pieces.Size(), 1);
    EXPECT_EQ(pieces[0].Count(0), 4);
}

}  // namespace
