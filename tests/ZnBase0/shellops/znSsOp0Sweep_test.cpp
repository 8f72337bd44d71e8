// Sweeps of curve sets onto planes and along polyline paths: the shells they make (sides,
// bare or capped ends, strips, rings), where the copies of the profile land (the target
// plane, the mitre planes at the joints), and the refusals, which change nothing when they
// come before the profile's shell is converted.
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ProfileKit.h"

namespace {

using profiles::BareFaces;
using shellops::Near;
using shellops::PointAt;
using shellops::ShellOpTest;

using SweepTest = ShellOpTest;

const znVector kUp(0, 0, 1);
const std::vector<znVector> kSquare = {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}};
const std::vector<znVector> kTriangle = {{0, 0, 0}, {3, 0, 0}, {0, 3, 0}};

// The vertices of the shell on the plane.
int VerticesOn(const znShell* shell, const znVector& origin, const znVector& normal) {
    znVector n = normal;
    n.Normalize();
    int count = 0;
    for (const znVertex* v : topo::VerticesOf(shell))
        count += std::fabs((v->Position() - origin) * n) < 1e-9 ? 1 : 0;
    return count;
}

TEST_F(SweepTest, SweepCsOntoAPlane) {
    const std::vector<znCurve> arcs = profiles::Bulges(kTriangle, {0.25, -0.25, 0});
    const znVector slant(0, 1, 2);
    // A wire of a curve-set shell of the kind through the points, along the curves.
    struct Profile {
        std::vector<znVector> points;
        bool closed;
        int kind;
        std::vector<znCurve> curves;
    };
    const Profile square{kSquare, true, 0, {}};
    const struct Case {
        const char* label;
        Profile profile;
        znVector direction;
        znVector origin;
        znVector normal;
        int caps;
        const char* counts;
        int bare;
        bool capped;
    } cases[] = {
        {"square onto a parallel plane", square, kUp, {0, 0, 2}, kUp, 0, "8 12 6 6", 2, false},
        {"square with caps", square, kUp * 3.0, {0, 0, 2}, kUp, 1, "8 12 6 6", 0, true},
        {"square down with caps", square, -kUp, {0, 0, -2}, -kUp, 1, "8 12 6 6", 0, true},
        {"square onto a slanted plane", square, kUp, {0, 0, 3}, slant, 1, "8 12 6 6", 0, true},
        {"Bezier triangle", {kTriangle, true, 1, arcs}, {0, 1, 1}, {0, 0, 2}, kUp, 1, "6 9 5 5",
         0, true},
        {"open polyline, caps ignored", {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {2, 1, 0}}, false, 0, {}},
         kUp, {0, 0, 2}, kUp, 1, "8 10 4 4", 1, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.label);
        const Profile& p = k.profile;
        znShell* shell = Wire(p.kind, p.points, p.closed, false, p.curves)->Vertex()->Shell();
        UndoneAfter([&] {
            auto* swept = reinterpret_cast<znSurface*>(1);
            znSurface* other = swept;
            znSs* ss = S().SweepCs(shell->GetCs(), k.direction, k.origin, k.normal, k.caps,
                                   &swept, &other);
            ASSERT_NE(ss, nullptr);
            EXPECT_EQ(ss, shell->SurfaceSet());
            EXPECT_EQ(ss->ShapeKind(), p.kind);
            EXPECT_EQ(Counts(shell), k.counts);
            EXPECT_EQ(BareFaces(shell), k.bare);
            // The profile's copy lies on the target plane.
            EXPECT_EQ(VerticesOn(shell, k.origin, k.normal), static_cast<int>(p.points.size()));
            const auto [far, near] = profiles::CapFaces(swept, other, k.capped);
            if (far == nullptr) return;
            // The far cap is the copy on the plane, and both face outwards.
            for (const znHalfEdge* h : topo::HalfEdgesOf(far->OuterLoop()))
                EXPECT_NEAR((h->Vertex()->Position() - k.origin) * k.normal, 0.0, 1e-9);
            EXPECT_GT(NormalOf(far) * k.direction, 0.0);
            EXPECT_LT(NormalOf(near) * k.direction, 0.0);
        });
        E().KillShell(shell);
    }
}

TEST_F(SweepTest, SweepCsRefusals) {
    znShell* square = Wire(0, kSquare, true)->Vertex()->Shell();
    znShell* composite = Wire(2, kSquare, true)->Vertex()->Shell();
    RefusedUnchanged<znErrInvVector>(
        [&] { S().SweepCs(square->GetCs(), {0, 0, 1e-7}, {0, 0, 2}, kUp, 0, nullptr, nullptr); });
    RefusedUnchanged<znErrInvVector>(
        [&] { S().SweepCs(square->GetCs(), kUp, {0, 0, 2}, {}, 0, nullptr, nullptr); });
    RefusedUnchanged<znErrInvCsType>(
        [&] { S().SweepCs(composite->GetCs(), kUp, {0, 0, 2}, kUp, 0, nullptr, nullptr); });
    // A direction along the plane is found out at the first vertex, after the shell has
    // become a surface shell; the caller's undo takes that back.
    UndoneAfter([&] {
        EXPECT_THROW(S().SweepCs(square->GetCs(), {1, 0, 0}, {0, 0, 2}, kUp, 0, nullptr, nullptr),
                     znErrInvVector);
    });
}

using SweepPathTest = ShellOpTest;

// A square profile of half-width 1 about the centre, across the axis: 0 the x axis, 1 y,
// 2 z.
std::vector<znVector> CrossSection(int axis, const znVector& centre = {}) {
    std::vector<znVector> out;
    for (const auto& [a, b] : {std::pair{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}) {
        double c[3] = {0, 0, 0};
        c[(axis + 1) % 3] = a;
        c[(axis + 2) % 3] = b;
        out.push_back(centre + znVector(c[0], c[1], c[2]));
    }
    return out;
}

// The vertices of the shell on the plane through the corner, near the corner.
int VerticesNear(const znShell* shell, const znVector& corner, const znVector& normal) {
    znVector n = normal;
    n.Normalize();
    int count = 0;
    for (const znVertex* v : topo::VerticesOf(shell)) {
        const znVector d = v->Position() - corner;
        count += std::fabs(d * n) < 1e-9 && d.Length() < 2.0 ? 1 : 0;
    }
    return count;
}

TEST_F(SweepPathTest, BandsFollowThePathAndMeetOnMitrePlanes) {
    const std::vector<znVector> lPath = {{0, 0, 0}, {0, 0, 4}, {4, 0, 4}};
    const std::vector<znVector> squarePath = {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}};
    const std::vector<znVector> openProfile = {{0, -1, -1}, {0, 1, -1}, {0, 1, 1}};
    const struct Case {
        const char* label;
        std::vector<znVector> profile;
        bool profileClosed;
        std::vector<znVector> path;
        bool pathClosed;
        znVector start;
        int caps;
        const char* counts;
        int bare;
        int genus;
        bool capped;
    } cases[] = {
        {"L-shaped path", CrossSection(2), true, lPath, false, {0, 0, 0}, 0, "12 20 10 10", 2, 0,
         false},
        {"L-shaped path with caps", CrossSection(2), true, lPath, false, {0, 0, 0}, 1,
         "12 20 10 10", 0, 0, true},
        {"L-shaped path from its far end", CrossSection(0, {4, 0, 4}), true,
         {lPath.rbegin(), lPath.rend()}, false, {4, 0, 4}, 1, "12 20 10 10", 0, 0, true},
        {"closed square path", CrossSection(0), true, squarePath, true, {0, 0, 0}, 0,
         "16 32 16 16", 0, 1, false},
        {"closed square path with caps", CrossSection(0), true, squarePath, true, {0, 0, 0}, 1,
         "16 32 16 16", 0, 1, false},
        {"closed path from another corner", CrossSection(1, {4, 0, 0}), true, squarePath, true, {4, 0, 0},
         0, "16 32 16 16", 0, 1, false},
        // The two ends of the open profile trace two square rings around the path.
        {"open profile around a closed path", openProfile, false, squarePath, true, {0, 0, 0},
         1, "12 20 10 10", 2, 0, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.label);
        znShell* shell = Wire(0, k.profile, k.profileClosed)->Vertex()->Shell();
        znShell* path = Wire(0, k.path, k.pathClosed)->Vertex()->Shell();
        // The start point as a free point of its own.
        znPoint start = PointAt(k.start);
        UndoneAfter([&] {
            auto* swept = reinterpret_cast<znSurface*>(1);
            znSurface* other = swept;
            znSs* ss = S().SweepCsAlongPath(shell->GetCs(), path->GetCs(), &start, k.caps,
                                            &swept, &other);
            ASSERT_NE(ss, nullptr);
            EXPECT_EQ(ss->ShapeKind(), 0);
            EXPECT_EQ(Counts(shell), k.counts);
            EXPECT_EQ(BareFaces(shell), k.bare);
            EXPECT_EQ(topo::ShellGenus(*shell), k.genus);
            EXPECT_EQ(swept != nullptr, k.capped);
            EXPECT_EQ(other != nullptr, k.capped);
            if (!k.pathClosed && Near(k.path.front(), lPath.front())) {
                // The joint's copy on the mitre plane, the last on the end's cross plane.
                EXPECT_EQ(VerticesOn(shell, {0, 0, 4}, {1, 0, 1}), 4);
                EXPECT_EQ(VerticesOn(shell, {4, 0, 4}, {1, 0, 0}), 4);
            }
            if (k.pathClosed) {
                // Each corner of the path has one copy of the profile, on its mitre plane,
                // which holds the line to the square's centre.
                for (const znVector& corner : k.path) {
                    const znVector c = znVector(2, 2, 0) - corner;
                    EXPECT_EQ(VerticesNear(shell, corner, {c.GetY(), -c.GetX(), 0}),
                              static_cast<int>(k.profile.size()));
                }
            }
        });
        E().KillShell(shell);
        E().KillShell(path);
    }
}

TEST_F(SweepPathTest, RefusalsBeforeAnyChange) {
    znShell* profile = Wire(0, CrossSection(2), true)->Vertex()->Shell();
    znShell* composite = Wire(2, CrossSection(2), true)->Vertex()->Shell();
    znShell* path = Wire(0, {{0, 0, 0}, {0, 0, 4}, {4, 0, 4}}, false)->Vertex()->Shell();
    znShell* bezierPath = Wire(1, {{0, 0, 0}, {0, 0, 4}, {4, 0, 4}}, false)->Vertex()->Shell();
    znShell* cycle = Wire(0, kSquare, true)->Vertex()->Shell();
    znPoint origin = PointAt({0, 0, 0});
    znPoint off = PointAt({0, 0, 2});
    znPoint corner = PointAt({4, 0, 4});
    const struct Case {
        const char* label;
        znShell* profile;
        znShell* path;
        znPoint* start;
        std::function<void(const std::function<void()>&)> refused;
    } cases[] = {
        {"start off the path", profile, path, &off,
         [&](auto f) { RefusedUnchanged<znErrInvPoint>(f); }},
        {"no start", profile, path, nullptr, [&](auto f) { RefusedUnchanged<znErrInvPoint>(f); }},
        {"start off the cycle", profile, cycle, &off,
         [&](auto f) { RefusedUnchanged<znErrInvPoint>(f); }},
        {"profile not across the first segment", profile, path, &corner,
         [&](auto f) { RefusedUnchanged<znErrInvCvSeq>(f); }},
        {"profile across neither way round the cycle", profile, cycle, &origin,
         [&](auto f) { RefusedUnchanged<znErrInvCvSeq>(f); }},
        {"composite profile", composite, path, &origin,
         [&](auto f) { RefusedUnchanged<znErrInvCsType>(f); }},
        {"Bezier path", profile, bezierPath, &origin,
         [&](auto f) { RefusedUnchanged<znErrInvCsType>(f); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.label);
        k.refused([&] {
            S().SweepCsAlongPath(k.profile->GetCs(), k.path->GetCs(), k.start, 1, nullptr,
                                 nullptr);
        });
    }
}

}  // namespace
