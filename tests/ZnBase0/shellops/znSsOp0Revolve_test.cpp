// Revolution of curve sets and faces: the shells a lathe makes (tori, surfaces closing at
// poles, capped partial turns), the arcs on a Gregory shell's travelling edges, the angle
// and axis refusals, and the partial changes of a refused step that one undo takes back.
#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "ProfileKit.h"

namespace {

using shellops::AlongHalfEdge;
using shellops::At;
using shellops::Near;
using shellops::ShellOpTest;
using profiles::BareFaces;

using RevolveTest = ShellOpTest;

constexpr double kPi = std::numbers::pi;
const znVector kOrigin(0, 0, 0);
const znVector kZ(0, 0, 1);

// A square in the xz plane beside the z axis, radii 2 to 3.
const std::vector<znVector> kSquare = {{2, 0, 0}, {3, 0, 0}, {3, 0, 1}, {2, 0, 1}};

double Radius(const znVector& p) {
    return std::hypot(p.GetX(), p.GetY());
}

// The edges a vertex travelled along about the z axis: both ends at one height and one
// radius, apart.
std::vector<znEdge*> TravelEdges(const znShell* shell) {
    std::vector<znEdge*> out;
    for (znEdge* e : topo::EdgesOf(shell)) {
        const znVector a = e->FirstHalfEdge()->Vertex()->Position();
        const znVector b = e->SecondHalfEdge()->Vertex()->Position();
        if (std::fabs(a.GetZ() - b.GetZ()) < 1e-9 && std::fabs(Radius(a) - Radius(b)) < 1e-9 &&
            !Near(a, b, 1e-6)) {
            out.push_back(e);
        }
    }
    return out;
}

bool Straight(const znEdge* e) {
    return e->Curve() != nullptr && e->Curve()->IsOwned() != 0;
}

// The middle of a travelling edge lies on the exact circle, halfway round.
void ExpectArc(const znEdge* e) {
    ASSERT_FALSE(Straight(e));
    const znVector a = e->FirstHalfEdge()->Vertex()->Position();
    const znVector b = e->SecondHalfEdge()->Vertex()->Position();
    const znVector mid = AlongHalfEdge(e->FirstHalfEdge(), 0.5);
    EXPECT_NEAR(Radius(mid), Radius(a), 1e-9);
    EXPECT_NEAR(mid.GetZ(), a.GetZ(), 1e-9);
    // In the bisecting plane: along the sum of the two ends' directions from the axis.
    const znVector bisector(a.GetX() + b.GetX(), a.GetY() + b.GetY(), 0.0);
    const znVector flat(mid.GetX(), mid.GetY(), 0.0);
    EXPECT_NEAR(znVector::Cross(bisector, flat).Length(), 0.0, 1e-9 * bisector.Length());
    EXPECT_GT(bisector * flat, 0.0);
}

TEST_F(RevolveTest, ClosedProfileTurnsIntoRingsAndPartialSolids) {
    enum Outcome { kMade, kRefused, kFailsAfterChange };
    const struct Case {
        const char* label;
        int kind;
        double angle;
        int steps;
        int plain;
        znVector axis;
        Outcome outcome;
        const char* counts;  // when made
        int bare;
        int genus;
        bool arcs;  // the travelling edges are arcs, else straight
    } cases[] = {
        {"full turn in quarters", 1, 2 * kPi, 4, 0, kZ, kMade, "16 32 16 16", 0, 1, true},
        {"full turn against the axis", 1, -2 * kPi, 4, 0, kZ, kMade, "16 32 16 16", 0, 1, true},
        {"a hair above a full turn snaps", 1, 2 * kPi + 1e-10, 4, 0, kZ, kMade, "16 32 16 16", 0,
         1, true},
        {"polygon full turn in thirds", 0, 2 * kPi, 3, 0, kZ, kMade, "12 24 12 12", 0, 1, false},
        {"half turn in two steps", 1, kPi, 2, 0, kZ, kMade, "12 20 10 10", 2, 0, true},
        {"half turn in one plain step", 1, kPi, 1, 1, kZ, kMade, "8 12 6 6", 2, 0, false},
        {"half turn in one arc step", 1, kPi, 1, 0, kZ, kFailsAfterChange, "", 0, 0, false},
        {"beyond a full turn", 1, 2 * kPi + 1e-8, 4, 0, kZ, kRefused, "", 0, 0, false},
        {"no angle", 1, 0.0, 4, 0, kZ, kRefused, "", 0, 0, false},
        {"angle not a number", 1, std::nan(""), 4, 0, kZ, kRefused, "", 0, 0, false},
        {"no steps", 1, kPi, 0, 0, kZ, kRefused, "", 0, 0, false},
        {"axis not of unit length", 1, kPi, 2, 0, {0, 0, 2}, kRefused, "", 0, 0, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.label);
        znShell* shell = Wire(k.kind, kSquare, true)->Vertex()->Shell();
        znCs* cs = shell->GetCs();
        const auto revolve = [&] {
            return S().RevolveCs(cs, kOrigin, k.axis, k.angle, k.steps, 0, k.plain, nullptr,
                                 nullptr);
        };
        if (k.outcome == kRefused) {
            if (k.axis.Length() != 1.0) {
                RefusedUnchanged<znErrInvVector>(revolve);
            } else {
                RefusedUnchanged<znErrInvAngle>(revolve);
            }
            E().KillShell(shell);
            continue;
        }
        UndoneAfter([&] {
            if (k.outcome == kFailsAfterChange) {
                EXPECT_THROW(revolve(), znErrInvAngle);
                return;
            }
            znSs* ss = revolve();
            ASSERT_NE(ss, nullptr);
            EXPECT_EQ(ss, shell->SurfaceSet());
            EXPECT_EQ(ss->ShapeKind(), k.kind);
            EXPECT_EQ(Counts(shell), k.counts);
            EXPECT_EQ(BareFaces(shell), k.bare);
            EXPECT_EQ(topo::ShellGenus(*shell), k.genus);
            const std::vector<znEdge*> travel = TravelEdges(shell);
            EXPECT_EQ(travel.size(), 4u * k.steps);
            for (const znEdge* e : travel) {
                if (k.arcs) {
                    ExpectArc(e);
                } else {
                    EXPECT_TRUE(Straight(e));
                }
            }
        });
        E().KillShell(shell);
    }
}

TEST_F(RevolveTest, OpenProfilesCloseAtPolesOrLeaveOpenings) {
    const double s = std::sqrt(0.5);
    const std::vector<znVector> halfCircle = {{0, 0, -1}, {s, 0, -s}, {1, 0, 0}, {s, 0, s}, {0, 0, 1}};
    const std::vector<znVector> segment = {{2, 0, 0}, {2, 0, 3}};
    const struct Case {
        const char* label;
        std::vector<znVector> profile;
        int kind;
        int caps;
        const char* counts;
        int bare;
        int boundary;  // 0 closed, 1 open
    } cases[] = {
        {"polygon half circle", halfCircle, 0, 0, "14 28 16 16", 0, 0},
        {"Gregory half circle", halfCircle, 1, 0, "14 28 16 16", 0, 0},
        {"half circle run the other way", {halfCircle.rbegin(), halfCircle.rend()}, 1, 0,
         "14 28 16 16", 0, 0},
        {"segment with caps", segment, 1, 1, "8 12 6 6", 0, 0},
        {"polygon segment with caps", segment, 0, 1, "8 12 6 6", 0, 0},
        {"segment without caps", segment, 1, 0, "8 12 6 6", 2, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.label);
        znShell* shell = Wire(k.kind, k.profile, false)->Vertex()->Shell();
        UndoneAfter([&] {
            znSs* ss = S().RevolveCs(shell->GetCs(), kOrigin, kZ, 2 * kPi, 4, k.caps, 0,
                                     nullptr, nullptr);
            ASSERT_NE(ss, nullptr);
            EXPECT_EQ(Counts(shell), k.counts);
            EXPECT_EQ(BareFaces(shell), k.bare);
            EXPECT_EQ(ss->ClassifyBoundary(nullptr), k.boundary);
            // Whichever way the profile runs, the side faces face away from the axis.
            for (znFace* f : topo::FacesOf(shell)) {
                const znVector c = f->OuterLoop()->Center();
                const znVector out(c.GetX(), c.GetY(), 0.0);
                if (f->Surface() != nullptr && out.Length() > 1e-9) {
                    EXPECT_GT(NormalOf(f) * out, 0.0);
                }
            }
            // One vertex at each pole, the corner of a fan of triangles.
            for (const znVertex* v : topo::VerticesOf(shell)) {
                if (Radius(v->Position()) > 1e-9) continue;
                int fan = 0;
                const znHalfEdge* h = v->HalfEdge();
                do {
                    EXPECT_EQ(topo::HalfEdgesOf(h->Loop()).size(), 3u);
                    ++fan;
                    h = h->Mate()->Next();
                } while (h != v->HalfEdge());
                EXPECT_EQ(fan, 4);
            }
        });
        E().KillShell(shell);
    }
}

TEST_F(RevolveTest, PartialTurnsCapClosedProfilesOnly) {
    const struct Case {
        const char* label;
        bool closed;
        int caps;
        double angle;
        const char* counts;
        int bare;
        bool capped;
    } cases[] = {
        {"closed with caps", true, 1, kPi / 2, "12 20 10 10", 0, true},
        {"closed with caps, turned back", true, 1, -kPi / 2, "12 20 10 10", 0, true},
        {"closed without caps", true, 0, kPi / 2, "12 20 10 10", 2, false},
        {"open with caps", false, 1, kPi / 2, "12 17 7 7", 1, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.label);
        znShell* shell = Wire(1, kSquare, k.closed)->Vertex()->Shell();
        UndoneAfter([&] {
            auto* farCap = reinterpret_cast<znSurface*>(1);
            znSurface* nearCap = farCap;
            ASSERT_NE(S().RevolveCs(shell->GetCs(), kOrigin, kZ, k.angle, 2, k.caps, 0, &farCap,
                                    &nearCap),
                      nullptr);
            EXPECT_EQ(Counts(shell), k.counts);
            EXPECT_EQ(BareFaces(shell), k.bare);
            const auto [far, near] = profiles::CapFaces(farCap, nearCap, k.capped);
            if (far == nullptr) return;
            // The far cap sits where the profile went: a quarter turn from the y = 0 plane.
            const znVector c = far->OuterLoop()->Center();
            EXPECT_NEAR(c.GetX(), 0.0, 1e-9);
            EXPECT_NEAR(std::fabs(c.GetY()), 2.5, 1e-9);
            EXPECT_NEAR(near->OuterLoop()->Center().GetY(), 0.0, 1e-9);
        });
        E().KillShell(shell);
    }
}

using RevolveFaceTest = ShellOpTest;

TEST_F(RevolveFaceTest, EveryLoopOfTheFaceTurnsInSteps) {
    // The x axis moved off the face, so that every corner has its own circle.
    const znVector point(0, -1, 0);
    const znVector axis(1, 0, 0);
    for (int kind : {0, 1}) {
        SCOPED_TRACE(kind);
        znFace* face = HoledSquare(kind, true);
        znShell* shell = face->Shell();
        std::vector<znVector> corners;
        for (const znLoop* l : topo::LoopsOf(face)) {
            for (const znHalfEdge* h : topo::HalfEdgesOf(l)) {
                znVector p = h->Vertex()->Position();
                p.RotateAbout(point, axis, kPi / 2);
                corners.push_back(p);
            }
        }
        UndoneAfter([&] {
            znSurface* made = S().RevolveFace(face->Surface(), point, axis, kPi / 2, 2, 0);
            ASSERT_NE(made, nullptr);
            EXPECT_EQ(made, face->Surface());
            // Two rings of 4 walls along the square and 3 along the hole.
            EXPECT_EQ(Counts(shell), "21 35 17 18");
            EXPECT_EQ(BareFaces(shell), 0);
            std::size_t moved = 0;
            for (const znLoop* l : topo::LoopsOf(face)) {
                for (const znHalfEdge* h : topo::HalfEdgesOf(l)) {
                    ++moved;
                    bool found = false;
                    for (const znVector& c : corners)
                        found = found || Near(h->Vertex()->Position(), c);
                    EXPECT_TRUE(found);
                }
            }
            EXPECT_EQ(moved, corners.size());
        });
        E().KillShell(shell);
    }
}

TEST_F(RevolveFaceTest, RefusesBeforeAnyChange) {
    znFace* face = HoledSquare(1, true);
    RefusedUnchanged<znErrInvAngle>(
        [&] { S().RevolveFace(face->Surface(), kOrigin, {1, 0, 0}, kPi, -1, 0); });
    RefusedUnchanged<znErrInvVector>(
        [&] { S().RevolveFace(face->Surface(), kOrigin, {0.5, 0, 0}, kPi, 2, 0); });
    znFace* composite = HoledSquare(2, true);
    RefusedUnchanged<znErrInvSurface>(
        [&] { S().RevolveFace(composite->Surface(), kOrigin, {1, 0, 0}, kPi, 2, 0); });
}

TEST_F(RevolveTest, CurvedProfileEdgesTurnWithTheProfile) {
    // A triangle of bulging cubics in the xz plane beside the z axis.
    const std::vector<znVector> triangle = {{2, 0, 0}, {3, 0, 0}, {2, 0, 1}};
    const std::vector<znCurve> arcs = profiles::Bulges(triangle, {0.2, 0, -0.2});
    for (const double angle : {kPi / 2, 2 * kPi}) {
        SCOPED_TRACE(angle);
        znShell* shell = Wire(1, triangle, true, false, arcs)->Vertex()->Shell();
        UndoneAfter([&] {
            ASSERT_NE(S().RevolveCs(shell->GetCs(), kOrigin, kZ, angle, 4, 1, 0, nullptr,
                                    nullptr),
                      nullptr);
            EXPECT_EQ(BareFaces(shell), 0);
            // Every copy of a profile curve, a quarter of the angle on from the one
            // before, is an edge running one way or the other; a full turn has no last copy
            // of its own.
            const int copies = angle == 2 * kPi ? 4 : 5;
            for (const znCurve& arc : arcs) {
                for (int step = 0; step < copies; ++step) {
                    znCurve turned = arc.Copy(-1.0);
                    turned.Rotate(kOrigin, kZ, angle / 4 * step);
                    const std::vector<znVector> samples = {At(turned, 0.25), At(turned, 0.5)};
                    int found = 0;
                    for (const znEdge* e : topo::EdgesOf(shell)) {
                        const znHalfEdge* h = e->FirstHalfEdge();
                        found += (Near(AlongHalfEdge(h, 0.25), samples[0], 1e-9) &&
                                  Near(AlongHalfEdge(h, 0.5), samples[1], 1e-9)) ||
                                         (Near(AlongHalfEdge(h, 0.75), samples[0], 1e-9) &&
                                          Near(AlongHalfEdge(h, 0.5), samples[1], 1e-9))
                                     ? 1
                                     : 0;
                    }
                    EXPECT_EQ(found, 1) << "step " << step;
                }
            }
        });
        E().KillShell(shell);
    }
}

TEST_F(RevolveTest, RefusesCompositeProfilesBeforeAnyChange) {
    znHalfEdge* composite = Wire(2, kSquare, true);
    RefusedUnchanged<znErrInvCsType>([&] {
        S().RevolveCs(composite->Vertex()->Shell()->GetCs(), kOrigin, kZ, kPi, 2, 0, 0, nullptr,
                      nullptr);
    });
}

}  // namespace
