// Filling loops with patches around a centre point: the three-sided shortcut, the corner
// and junction regions of loops with corners, loops without corners, the straight-curve
// tidying and the moving of curve ends that it uses.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "GeomLibWorld.h"
#include "GeomTestWorld.h"
#include "Greg3Kit.h"
#include "LoopKit.h"
#include "znAtValues.h"
#include "znBound.h"
#include "znCvBez3.h"
#include "znCvLine.h"
#include "znEps.h"
#include "znError.h"
#include "znSfGreg3.h"
#include "znSfLib0.h"
#include "znSurface.h"

namespace {

using loopkit::Bezier;

using greg3test::PointAt;

class NSidedTest : public geomtest::LibWorld {};

znCurve Line(const znVector& a, const znVector& b) {
    return znCurve(new znCvLine(a, b), 0.0);
}

znVector At(const znCurve& c, double t) {
    znVector p;
    c.Evaluate(t, &p, nullptr, nullptr);
    return p;
}

znVector Start(const znCurve& c) {
    return At(c, 0.0);
}

znVector End(const znCurve& c) {
    return At(c, 1.0);
}

znBound Polygon(const std::vector<znVector>& corners) {
    znBound b;
    for (std::size_t i = 0; i < corners.size(); ++i)
        b.Insert(Line(corners[i], corners[(i + 1) % corners.size()]), -1);
    return b;
}

std::vector<znVector> Regular(int n, double z = 0.0) {
    std::vector<znVector> out;
    for (int i = 0; i < n; ++i) {
        const double a = 2.0 * std::numbers::pi * i / n;
        out.emplace_back(2.0 * std::cos(a), 2.0 * std::sin(a), z);
    }
    return out;
}

// A pentagon of cubic sides bulging outwards and upwards, so that nothing is flat.
znBound BulgedPentagon() {
    const std::vector<znVector> c = Regular(5);
    znBound b;
    for (int i = 0; i < 5; ++i) {
        const znVector p = c[i], q = c[(i + 1) % 5];
        const znVector out = (p + q) * 0.15 + znVector(0, 0, 0.4);
        b.Insert(Bezier(p, p + (q - p) / 3.0 + out, q + (p - q) / 3.0 + out, q), -1);
    }
    return b;
}

// A square whose four sides are each two lines continuing one another.
znBound SquareOfTwoCurveSides() {
    return Polygon(
        {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {2, 2, 0}, {1, 2, 0}, {0, 2, 0}, {0, 1, 0}});
}

// A circle of four tangent-continuous quarter arcs: no corner at all.
znBound Circle() {
    const double k = 0.5523;
    const znVector p[4] = {{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}};
    znBound b;
    for (int i = 0; i < 4; ++i) {
        const znVector a = p[i], c = p[(i + 1) % 4];
        b.Insert(Bezier(a, a + k * c, c + k * a, c), -1);
    }
    return b;
}

// The patch point at parameter t of its boundary side s (0 to 3, in the order in which
// the construction takes the sides).
znVector EdgePoint(const znSurface& s, int side, double t) {
    const auto& g = *static_cast<const znSfGreg3*>(s.Data());
    switch (side) {
        case 0:
            return PointAt(g, 0.0, 1.0 - t);
        case 1:
            return PointAt(g, t, 0.0);
        case 2:
            return PointAt(g, 1.0, t);
        default:
            return PointAt(g, 1.0 - t, 1.0);
    }
}

// The construction's side of entry k of a sub-loop.
int SideOf(const znBound& sub, int k) {
    return sub.Count(0) == 4 ? (k + 1) % 4 : (k == 2 ? 0 : k + 1);
}

struct Fill {
    znArray<znBound> loops;
    znArray<znSurface> patches;
    znArray<int> flags;
    znArray<znVector> points;
};

Fill FillOf(const znBound& loop, double tol = 0.0) {
    znSfLib0::SetCurveAttributes(loop);
    Fill f;
    f.loops = znSfLib0::FillNSided(loop, &f.patches, &f.flags, &f.points, 1, 4, tol);
    return f;
}

// Sub-loops close, patches reproduce every curve of their sub-loops, and every spoke is
// shared by exactly two patches that agree along it.
void ExpectWatertight(const Fill& f, int expectedShared) {
    ASSERT_EQ(f.loops.Size(), f.patches.Size());
    ASSERT_EQ(f.loops.Size(), f.flags.Size());
    const double ts[] = {0.0, 0.2, 0.5, 0.7, 1.0};
    for (int i = 0; i < f.loops.Size(); ++i) {
        const znBound& sub = f.loops[i];
        ASSERT_TRUE(sub.Count(0) == 3 || sub.Count(0) == 4) << i;
        for (int k = 0; k < sub.Count(0); ++k) {
            const znCurve& c = *sub.Curve(k);
            EXPECT_TRUE(Near(End(c), Start(*sub.Curve((k + 1) % sub.Count(0))), 1e-9))
                << "loop " << i << " entry " << k;
            for (double t : ts) {
                EXPECT_TRUE(Near(EdgePoint(f.patches[i], SideOf(sub, k), t), At(c, t), 1e-9))
                    << "loop " << i << " entry " << k << " t " << t;
            }
        }
    }
    int shared = 0;
    for (int i = 0; i < f.loops.Size(); ++i) {
        for (int j = i + 1; j < f.loops.Size(); ++j) {
            for (int a = 0; a < f.loops[i].Count(0); ++a) {
                for (int b = 0; b < f.loops[j].Count(0); ++b) {
                    const znCurve& ca = *f.loops[i].Curve(a);
                    const znCurve& cb = *f.loops[j].Curve(b);
                    if (!Near(Start(ca), End(cb), 1e-9) || !Near(End(ca), Start(cb), 1e-9) ||
                        !Near(At(ca, 0.5), At(cb, 0.5), 1e-9)) {
                        continue;
                    }
                    ++shared;
                    for (double t : ts) {
                        EXPECT_TRUE(Near(EdgePoint(f.patches[i], SideOf(f.loops[i], a), t),
                                         EdgePoint(f.patches[j], SideOf(f.loops[j], b), 1.0 - t),
                                         1e-9))
                            << i << " " << j << " t " << t;
                    }
                }
            }
        }
    }
    EXPECT_EQ(shared, expectedShared);
}

// Every quarter point of every outer curve lies on the boundary of some patch (the
// curves are halved, or whole in a loop without corners).
void ExpectOuterBoundaryKept(const znBound& loop, const Fill& f) {
    for (int j = 0; j < loop.Count(0); ++j) {
        for (double t : {0.25, 0.75}) {
            const znVector want = At(*loop.Curve(j), t);
            bool found = false;
            for (int i = 0; i < f.loops.Size() && !found; ++i) {
                for (int k = 0; k < f.loops[i].Count(0) && !found; ++k) {
                    for (double s : {0.25, 0.5, 0.75}) {
                        found = found ||
                                Near(EdgePoint(f.patches[i], SideOf(f.loops[i], k), s), want, 1e-9);
                    }
                }
            }
            EXPECT_TRUE(found) << "curve " << j << " t " << t;
        }
    }
}

struct FillCase {
    const char* name;
    std::function<znBound()> make;
    int patches;
    int corners;  // four-sided regions
    int flag;
    int shared;  // spokes, each between two patches
    bool planar;
};

TEST_F(NSidedTest, RegionsCloseAndMeetAlongTheirSpokes) {
    const FillCase cases[] = {
        {"pentagon", [] { return Polygon(Regular(5)); }, 5, 5, 1, 5, true},
        {"hexagon", [] { return Polygon(Regular(6)); }, 6, 6, 1, 6, true},
        {"raised hexagon", [] { return Polygon(Regular(6, 3.0)); }, 6, 6, 1, 6, true},
        {"bulged pentagon", BulgedPentagon, 5, 5, 1, 5, false},
        // Per side one corner region and two around the junction spoke.
        {"sides of two curves", SquareOfTwoCurveSides, 12, 4, 1, 12, true},
        {"circle", Circle, 4, 0, 0, 4, true},
        {"triangle of sharp corners",
         [] {
             return Polygon({{0, 0, 0}, {3, 0, 0}, {1, 2, 0}});
         },
         3, 3, 1, 3, true},
    };
    for (const FillCase& c : cases) {
        SCOPED_TRACE(c.name);
        const znBound loop = c.make();
        const Fill f = FillOf(loop);
        ASSERT_EQ(f.patches.Size(), c.patches);
        int corners = 0;
        for (int i = 0; i < f.loops.Size(); ++i) {
            corners += f.loops[i].Count(0) == 4 ? 1 : 0;
            EXPECT_EQ(f.flags[i], c.flag) << i;
        }
        EXPECT_EQ(corners, c.corners);
        EXPECT_EQ(f.points.Size(), 0);  // no straightness test without a tolerance
        ExpectWatertight(f, c.shared);
        ExpectOuterBoundaryKept(loop, f);

        znVector normal;
        loop.AreaNormal(normal);
        znVector centroid;
        loop.VertexCentroid(centroid);
        for (int i = 0; i < f.patches.Size(); ++i) {
            const auto& g = *static_cast<const znSfGreg3*>(f.patches[i].Data());
            for (double u : {0.3, 0.6}) {
                for (double v : {0.3, 0.6}) {
                    const znVector p = PointAt(g, u, v);
                    ASSERT_TRUE(std::isfinite(p * p));
                    if (c.planar) {
                        EXPECT_NEAR((p - centroid) * normal, 0.0, 1e-9) << i;
                    }
                    // The regions all face the same side of the loop.
                    const znVector nv = greg3test::NormalAt(g, u, v);
                    if (c.planar) {
                        EXPECT_GT(std::fabs(nv * normal), 0.99) << i;
                    }
                }
            }
        }
        // The cross directions made for the fill stay with the loop, pointing inwards.
        for (int j = 0; j < loop.Count(0); ++j) {
            const znCurve& partner = *loop.PartnerCurve(j);
            if (c.corners == 0) continue;
            ASSERT_NE(partner.Data(), nullptr) << j;
            EXPECT_EQ(partner.DataClass(), znCvBez3::kClassCode);
            znVector tangent;
            loop.Curve(j)->StartTangent(&tangent);
            const znVector x = Start(partner);
            EXPECT_NEAR(x * tangent, 0.0, 1e-9) << j;
            EXPECT_GT(x * (centroid - Start(*loop.Curve(j))), 0.0) << j;
        }
    }
}

// The sub-loops carry their cross directions running along their curves, as every loop
// does: filling a corner region again as a plain four-sided loop gives the same patch.
TEST_F(NSidedTest, RegionsRefillToTheSamePatches) {
    for (const znBound& loop : {BulgedPentagon(), Polygon(Regular(6))}) {
        const Fill f = FillOf(loop);
        for (int i = 0; i < f.loops.Size(); ++i) {
            if (f.loops[i].Count(0) != 4) continue;
            znSurface again;
            znSfGreg3::FromBound4(again, f.loops[i]);
            const auto& a = *static_cast<const znSfGreg3*>(again.Data());
            const auto& b = *static_cast<const znSfGreg3*>(f.patches[i].Data());
            for (int k = 0; k < znSfGreg3::kNumPoints; ++k)
                EXPECT_TRUE(Near(a.P(k), b.P(k), 1e-9)) << i << " point " << k;
        }
        // A second fill reads the partners the first one made and agrees with it.
        const Fill second = FillOf(loop);
        ASSERT_EQ(second.patches.Size(), f.patches.Size());
        for (int i = 0; i < f.patches.Size(); ++i) {
            const auto& a = *static_cast<const znSfGreg3*>(second.patches[i].Data());
            const auto& b = *static_cast<const znSfGreg3*>(f.patches[i].Data());
            for (int k = 0; k < 16; ++k)
                EXPECT_TRUE(Near(a.P(k), b.P(k), 1e-9)) << i << " point " << k;
        }
    }
}

// Three curves with one distinguished junction make one patch whose collapsed side sits
// at that junction.
TEST_F(NSidedTest, ThreeCurvesWithOneDistinguishedJunctionMakeOnePatch) {
    struct Case {
        const char* name;
        znBound loop;
        znVector apex;
    };
    // A teardrop: sharp at the origin, smooth elsewhere.
    znBound drop;
    drop.Insert(Bezier({0, 0, 0}, {0.7, 0.6, 0}, {1.3, 1, 0}, {2, 1, 0}), -1);
    drop.Insert(Bezier({2, 1, 0}, {3, 1, 0}, {3, -1, 0}, {2, -1, 0}), -1);
    drop.Insert(Bezier({2, -1, 0}, {1.3, -1, 0}, {0.7, -0.6, 0}, {0, 0, 0}), -1);
    // A D: sharp at both ends of the straight side, smooth at the top of the arc.
    znBound dee;
    dee.Insert(Bezier({0, 0, 0}, {0, 0.6, 0}, {0.4, 1, 0}, {1, 1, 0}), -1);
    dee.Insert(Bezier({1, 1, 0}, {1.6, 1, 0}, {2, 0.6, 0}, {2, 0, 0}), -1);
    dee.Insert(Line({2, 0, 0}, {0, 0, 0}), -1);
    const Case cases[] = {{"sharp corner", drop, {0, 0, 0}}, {"smooth junction", dee, {1, 1, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Fill f = FillOf(c.loop, 0.01);
        ASSERT_EQ(f.loops.Size(), 1);
        ASSERT_EQ(f.patches.Size(), 1);
        ASSERT_EQ(f.flags.Size(), 1);
        EXPECT_EQ(f.flags[0], 0);
        EXPECT_EQ(f.points.Size(), 0);
        ASSERT_EQ(f.loops[0].Count(0), 3);
        const auto& g = *static_cast<const znSfGreg3*>(f.patches[0].Data());
        for (double u : {0.0, 0.4, 1.0})
            EXPECT_TRUE(Near(PointAt(g, u, 1.0), c.apex, 1e-12)) << u;
        // The sub-loop's last curve arrives at the apex.
        EXPECT_TRUE(Near(End(*f.loops[0].Curve(1)), c.apex, 1e-12));
        ExpectWatertight(f, 0);
    }
}

// With a tolerance, a straight curve's middle is taken at its chord's midpoint, which
// need not be the point at parameter 0.5.
TEST_F(NSidedTest, StraightCurvesAreCutAtTheirChordMidpoints) {
    const std::vector<znVector> c = Regular(5);
    znBound loop;
    for (int i = 0; i < 5; ++i) {
        const znVector p = c[i], q = c[(i + 1) % 5];
        // Straight but unevenly parametrised.
        loop.Insert(Bezier(p, p + 0.05 * (q - p), p + 0.1 * (q - p), q), -1);
    }
    const Fill f = FillOf(loop, 0.01);
    ASSERT_EQ(f.points.Size(), 5);
    ASSERT_EQ(f.patches.Size(), 5);
    for (int i = 0; i < 5; ++i) {
        const znVector mid = (c[i] + c[(i + 1) % 5]) / 2.0;
        EXPECT_TRUE(Near(f.points[i], mid, 1e-12)) << i;
        // The corner region leaving corner i ends its first curve at that midpoint, and
        // the next region starts from it.
        EXPECT_TRUE(Near(End(*f.loops[i].Curve(0)), mid, 1e-9)) << i;
        EXPECT_TRUE(Near(Start(*f.loops[(i + 1) % 5].Curve(3)), mid, 1e-9)) << i;
    }
    ExpectWatertight(f, 5);
}

// The corner data of the loop goes with the regions: each entry keeps the data of the
// corner where it starts, a curve middle the mean of its curve's two corners, the centre
// the mean of all.
TEST_F(NSidedTest, CornerDataFollowsTheRegions) {
    const std::vector<znVector> c = Regular(5);
    znBound loop(5, 1);
    for (int i = 0; i < 5; ++i) {
        *loop.Curve(i) = Line(c[i], c[(i + 1) % 5]);
        *loop.Vectors().At(2 * i) = znVector(i, 0, 0);
        *loop.Point(i) = znVector(0, 10.0 * i, 0);
    }
    const Fill f = FillOf(loop);
    ASSERT_EQ(f.loops.Size(), 5);
    for (int j = 0; j < 5; ++j) {
        const znBound& sub = f.loops[j];
        ASSERT_EQ(sub.Count(1), 4) << j;
        const int next = (j + 1) % 5, prev = (j + 4) % 5;
        EXPECT_TRUE(Near(*sub.Point(0), znVector(0, 10.0 * j, 0))) << j;
        EXPECT_TRUE(Near(*sub.Point(1), znVector(0, 5.0 * (j + next), 0))) << j;
        EXPECT_TRUE(Near(*sub.Point(2), znVector(0, 20.0, 0))) << j;
        EXPECT_TRUE(Near(*sub.Point(3), znVector(0, 5.0 * (prev + j), 0))) << j;
        EXPECT_TRUE(Near(*sub.Vectors().At(2), znVector(0.5 * (j + next), 0, 0))) << j;
    }
}

// Outputs not asked for stay untouched; those asked for are appended to.
TEST_F(NSidedTest, OnlyTheOutputsGivenAreWritten) {
    const znBound loop = Polygon(Regular(5));
    znSfLib0::SetCurveAttributes(loop);
    const znArray<znBound> bare = znSfLib0::FillNSided(loop, nullptr, nullptr, nullptr, 1, 4, 0.01);
    EXPECT_EQ(bare.Size(), 5);

    znArray<znSurface> patches;
    znArray<int> flags;
    flags.Append(-7);
    const znArray<znBound> some = znSfLib0::FillNSided(loop, &patches, &flags, nullptr, 1, 4, 0.0);
    EXPECT_EQ(some.Size(), 5);
    EXPECT_EQ(patches.Size(), 5);
    ASSERT_EQ(flags.Size(), 6);
    EXPECT_EQ(flags[0], -7);
}

// The pieces of a loop cut at a reflex corner keep the whole loop's corner data: the
// corner normal at the cut's reflex end follows the turn of the whole loop there and so
// points against it. Filled as they are, the pieces still face the loop's way everywhere,
// corners and spoke ends included, and their cross directions point into the pieces.
TEST_F(NSidedTest, PiecesOfALoopCutAtAReflexCornerFaceTheLoopsWay) {
    const std::vector<znVector> l = {{0, 0, 0}, {3, 0, 0}, {3, 1, 0},
                                     {1, 1, 0}, {1, 3, 0}, {0, 3, 0}};
    const std::vector<znVector> u = {{0, 0, 0}, {3, 0, 0}, {3, 3, 0}, {2, 3, 0},
                                     {2, 1, 0}, {1, 1, 0}, {1, 3, 0}, {0, 3, 0}};
    const struct Case {
        const char* name;
        std::vector<znVector> corners;
        znVector normal;
        int pieces;
    } cases[] = {
        {"L", l, {0, 0, 1}, 2},
        {"clockwise L", {l.rbegin(), l.rend()}, {0, 0, -1}, 2},
        {"U", u, {0, 0, 1}, 3},
    };
    const znSfLib0 lib;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const znArray<znBound> pieces = lib.DivideLoop(Polygon(c.corners), 6);
        ASSERT_EQ(pieces.Size(), c.pieces);
        for (int k = 0; k < pieces.Size(); ++k) {
            const znBound& piece = pieces[k];
            Fill f;
            f.loops = znSfLib0::FillNSided(piece, &f.patches, &f.flags, &f.points, 1, 4, 0.0);
            ExpectWatertight(f, 4);
            for (int i = 0; i < f.patches.Size(); ++i) {
                const auto& g = *static_cast<const znSfGreg3*>(f.patches[i].Data());
                for (double su : {0.0, 0.3, 0.5, 1.0}) {
                    for (double sv : {0.0, 0.3, 0.5, 1.0}) {
                        EXPECT_NEAR(greg3test::NormalAt(g, su, sv) * c.normal, 1.0, 1e-9)
                            << "piece " << k << " patch " << i << " at " << su << ", " << sv;
                    }
                }
            }
            znVector centroid;
            piece.VertexCentroid(centroid);
            for (int j = 0; j < piece.Count(0); ++j) {
                const znCurve& partner = *piece.PartnerCurve(j);
                ASSERT_NE(partner.Data(), nullptr) << "piece " << k << " curve " << j;
                EXPECT_GT(At(partner, 0.5) * (centroid - At(*piece.Curve(j), 0.5)), 0.0)
                    << "piece " << k << " curve " << j;
            }
        }
    }
}

// Degenerate loops give patches or nothing, never a crash or an endless walk; so do side
// indices that do not describe this loop (a piece cut from a larger loop keeps the larger
// loop's positions).
TEST_F(NSidedTest, DegenerateLoopsFinish) {
    const std::vector<std::function<znBound()>> makes = {
        [] {
            return Polygon({{0, 0, 0}, {2, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}});
        },
        [] {
            return Polygon({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}});
        },
        [] {
            return Polygon({{0, 0, 0}, {0, 0, 0}, {0, 0, 0}});
        },
        [] {
            return Polygon({{0, 0, 0}, {1, 0, 0}});
        },
        [] {
            znBound b;
            b.Insert(Bezier({0, 0, 0}, {1, 1, 0}, {-1, 1, 0}, {0, 0, 0}), -1);
            return b;
        },
    };
    for (std::size_t k = 0; k < makes.size(); ++k) {
        SCOPED_TRACE(k);
        const znBound loop = makes[k]();
        Fill f;
        try {
            f = FillOf(loop, 0.01);
        } catch (const znError&) {
            // Refusing a loop without usable geometry is acceptable; hanging is not.
            continue;
        }
        EXPECT_EQ(f.loops.Size(), f.patches.Size());
        for (int i = 0; i < f.patches.Size(); ++i) {
            const znVector p =
                PointAt(*static_cast<const znSfGreg3*>(f.patches[i].Data()), 0.5, 0.5);
            EXPECT_FALSE(std::isnan(p * p)) << i;
        }
    }

    // A chain of side ends that runs backwards is read as sides of one curve each.
    znBound loop = BulgedPentagon();
    znSfLib0::SetCurveAttributes(loop);
    for (auto [curve, target] : {std::pair{0, 3}, std::pair{3, 1}, std::pair{1, 99}}) {
        znAtDataPtr value(new znAtInt(znSfLib0::kAttrVuRNum));
        const std::int32_t t = target;
        value->SetValues(&t, 1);
        loop.Curve(curve)->SetAttr(value.Get());
    }
    Fill f;
    f.loops = znSfLib0::FillNSided(loop, &f.patches, &f.flags, &f.points, 1, 4, 0.0);
    EXPECT_EQ(f.patches.Size(), 5);
    ExpectWatertight(f, 5);
}

// Moving an end keeps the other end, and a cubic keeps its end tangent directions,
// stretched with its chord; lines stay lines; the orientation flag is kept.
TEST_F(NSidedTest, MoveCurveEndMovesOneEndOnly) {
    const znVector o(0.5, -0.25, 1.0);
    const znCurve bez = Bezier({0, 0, 0}, {1, 1, 0}, {2, 1, 0}, {3, 0, 0});
    const znCurve curves[] = {Line({0, 0, 0}, {3, 0, 0}), bez, bez.ReversedCopy()};
    for (const znCurve& c : curves) {
        for (int end : {1, 2}) {
            SCOPED_TRACE(std::to_string(c.DataClass()) + " reversed " +
                         std::to_string(c.IsReversed()) + " end " + std::to_string(end));
            const znCurve m = znSfLib0::MoveCurveEnd(c, end, o);
            ASSERT_NE(m.Data(), nullptr);
            EXPECT_EQ(m.Id(), 0);
            EXPECT_EQ(m.DataClass(), c.DataClass());
            EXPECT_TRUE(Near(Start(m), Start(c) + (end == 1 ? o : znVector()), 1e-12));
            EXPECT_TRUE(Near(End(m), End(c) + (end == 2 ? o : znVector()), 1e-12));
            if (c.DataClass() != znCvBez3::kClassCode) continue;
            EXPECT_EQ(m.IsReversed(), c.IsReversed());
            znVector t0, t1, m0, m1;
            c.StartTangent(&t0);
            c.EndTangent(&t1);
            m.StartTangent(&m0);
            m.EndTangent(&m1);
            const double f = (End(m) - Start(m)).Length() / (End(c) - Start(c)).Length();
            EXPECT_TRUE(Near(m0, f * t0, 1e-9));
            EXPECT_TRUE(Near(m1, f * t1, 1e-9));
        }
    }
}

}  // namespace
