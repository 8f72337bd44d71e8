// Partner curves of face-loop boundaries: which loops get them, where they point, how a
// smooth chain shares one cross curve, and faces of a free-form shell filled end to end.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "../geometry/SurfaceWorld.h"
#include "znBound.h"
#include "znCurve.h"
#include "znEdge.h"
#include "znFace.h"
#include "znHalfEdge.h"
#include "znLoop.h"
#include "znShell.h"
#include "znSurface.h"
#include "znVertex.h"

namespace {

constexpr std::uint32_t kDone = 0x10000;

bool Near(const znVector& a, const znVector& b, double tol = 1e-9) {
    return (a - b).Length() <= tol;
}

znVector At(const znCurve& c, double t) {
    znVector p;
    c.Evaluate(t, &p, nullptr, nullptr);
    return p;
}

znVector Unit(znVector v) {
    v.Normalize();
    return v;
}

class LoopRefineTest : public geomtest::SurfaceWorld {
  protected:
    znLoop* Loop(int kind, const std::vector<znVector>& at) {
        return FaceThrough(NewShell(kind), at)->OuterLoop();
    }
    static std::vector<const znHalfEdge*> HalfEdges(const znLoop* loop) {
        std::vector<const znHalfEdge*> out;
        const znHalfEdge* h = loop->FirstHalfEdge();
        do {
            out.push_back(h);
            h = h->Next();
        } while (h != loop->FirstHalfEdge());
        return out;
    }
};

// A hexagon whose three bottom edges run in one line: one smooth chain of three and three
// sharp corners.
const std::vector<znVector> kHexagon = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0},
                                        {3, 0, 0}, {3, 1, 0}, {0, 1, 0}};

TEST_F(LoopRefineTest, OnlyFreeFormShellsWithSurfacesGetPartners) {
    const struct Case {
        const char* label;
        int kind;
        bool surface;
        bool partners;
    } cases[] = {
        {"polygon shell", 0, true, false},
        {"Gregory shell", 1, true, true},
        {"composite shell", 2, true, true},
        {"Gregory shell, bare face", 1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        znLoop* loop = Loop(c.kind, kHexagon);
        if (!c.surface) {
            loop->Face()->Surface()->SetLink(nullptr);
            loop->Face()->SetSurface(nullptr);
        }
        const znBound b = loop->GetPolygon(1, 1);
        ASSERT_EQ(b.Count(), 6);
        EXPECT_EQ(b.Count(1), c.surface ? 6 : 0);
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(b.PartnerCurve(i)->Data() != nullptr, c.partners) << i;
            EXPECT_EQ(b.PartnerCurve(i)->Flags() & kDone, 0u) << i;
        }
        if (c.surface) {
            EXPECT_TRUE(Near(*b.Point(0), znVector(0, 0, 1)));
        }
    }
}

// Whatever half-edge the loop starts with, each half-edge gets the same partner: chains
// that begin before entry 0 write entries at the end of the boundary.
TEST_F(LoopRefineTest, PartnersFollowTheirHalfEdgesAndPointIntoTheFace) {
    for (const int kind : {1, 2}) {
        SCOPED_TRACE(kind);
        znLoop* loop = Loop(kind, kHexagon);
        const std::vector<const znHalfEdge*> hes = HalfEdges(loop);
        std::vector<std::vector<znVector>> reference;
        for (std::size_t r = 0; r < hes.size(); ++r) {
            SCOPED_TRACE(r);
            loop->SetFirstHalfEdge(const_cast<znHalfEdge*>(hes[r]));
            const znBound b = loop->GetPolygon(1, 0);
            ASSERT_EQ(b.Count(), 6);
            for (int i = 0; i < 6; ++i) {
                const int he = static_cast<int>((r + static_cast<std::size_t>(i)) % hes.size());
                const znCurve& p = *b.PartnerCurve(i);
                ASSERT_NE(p.Data(), nullptr) << i;
                const std::vector<znVector> values = {At(p, 0), At(p, 1.0 / 3), At(p, 1)};
                if (r == 0) {
                    reference.push_back(values);
                } else {
                    for (int k = 0; k < 3; ++k)
                        EXPECT_TRUE(Near(values[k], reference[he][k])) << i << " " << k;
                }
                // Cross directions leave the boundary to the left: into the face.
                znVector t;
                b.Curve(i)->StartTangent(&t);
                for (const znVector& v : values)
                    EXPECT_GT(znVector::Cross(t, v) * znVector(0, 0, 1), 0.0) << i;
            }
        }
        loop->SetFirstHalfEdge(const_cast<znHalfEdge*>(hes[0]));
        const znBound b = loop->GetPolygon(1, 0);
        // The chain of three is one curve cut at the joints, from the left side's direction
        // to the right side's.
        EXPECT_TRUE(Near(At(*b.PartnerCurve(0), 0), znVector(0, 1, 0)));
        EXPECT_TRUE(Near(At(*b.PartnerCurve(0), 1), At(*b.PartnerCurve(1), 0)));
        EXPECT_TRUE(Near(At(*b.PartnerCurve(1), 1), At(*b.PartnerCurve(2), 0)));
        EXPECT_TRUE(Near(At(*b.PartnerCurve(2), 1), znVector(0, 1, 0)));
        // A sharp side runs from one neighbour's direction to the other's.
        EXPECT_TRUE(Near(At(*b.PartnerCurve(3), 0), znVector(-1, 0, 0)));
        EXPECT_TRUE(Near(At(*b.PartnerCurve(3), 1), Unit(znVector(-1, 0, 0))));
    }
}

TEST_F(LoopRefineTest, ClosedChainsLeaveThePartnersEmpty) {
    // A circle of four quarter arcs: every junction is smooth.
    const double k = 0.5522847498;
    znShell* shell = NewShell(1);
    const std::vector<znVector> at = {{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}};
    znFace* face = FaceThrough(shell, at);
    znLoop* loop = face->OuterLoop();
    for (const znHalfEdge* h : HalfEdges(loop)) {
        znEdge* e = h->Edge();
        const znVector a = e->FirstHalfEdge()->Vertex()->Position();
        const znVector b = e->SecondHalfEdge()->Vertex()->Position();
        // Tangent at a point p of the unit circle, counter-clockwise: (-y, x).
        const double s = e->FirstHalfEdge() == h ? 1.0 : -1.0;
        const znVector ta(-a.GetY(), a.GetX(), 0);
        const znVector tb(-b.GetY(), b.GetX(), 0);
        const znVector cps[4] = {a, a + s * k * ta, b - s * k * tb, b};
        e->Curve()->SetLink(nullptr);
        e->SetCurve(nullptr);
        auto* c = new znCurve;
        c->SetBezier(cps, 0.0);
        TieCurve(e, c);
    }
    const znBound b = loop->GetPolygon(1, 0);
    ASSERT_EQ(b.Count(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(b.PartnerCurve(i)->Data(), nullptr) << i;
}

TEST_F(LoopRefineTest, MiddleFactorStaysInItsRange) {
    const struct Case {
        const char* label;
        std::vector<znVector> at;
    } cases[] = {
        {"square", {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}}},
        {"long strip", {{0, 0, 0}, {20, 0, 0}, {20, 1, 0}, {0, 1, 0}}},
        {"kite", {{0, 0, 0}, {3, 1, 0}, {0, 9, 0}, {-3, 1, 0}}},
        {"bent", {{0, 0, 0}, {2, 0, 0}, {2, 2, 1.5}, {0, 2, 0}}},
        {"triangle", {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::vector<const znHalfEdge*> hes = HalfEdges(Loop(1, c.at));
        const int n = static_cast<int>(hes.size());
        for (int i = 0; i < n; ++i) {
            znCurve c1, c2, c3, c4;
            hes[(i + n - 1) % n]->GetCurve(c1);
            hes[i]->GetCurve(c2);
            hes[(i + 1) % n]->GetCurve(c3);
            if (n == 4) hes[(i + 2) % n]->GetCurve(c4);
            znVector t1, t3;
            c1.EndTangent(&t1);
            c3.StartTangent(&t3);
            const znVector vS = Unit(-t1);
            const znVector vE = Unit(t3);
            for (const double m : {0.1, 1.0, 10.0}) {
                const double x = znLoop::MiddleFactor(c1, c2, c3, c4, vE, m * Unit(vS + vE), vS);
                EXPECT_GE(x, 0.0);
                EXPECT_LE(x, 3.0);
            }
            // A vanishing cross vector keeps the middle vector as it is.
            EXPECT_EQ(znLoop::MiddleFactor(c1, c2, c3, c4, vE, znVector(), vS), 1.0);
        }
    }
}

// A cube of a Gregory shell whose edges bulge outwards: every face is filled with a patch
// whose sides are the face's edge curves, so neighbouring patches share their edges.
TEST_F(LoopRefineTest, FacesOfAGregoryCubeMeetAlongTheirEdges) {
    znShell* shell = NewShell(1);
    std::vector<znVertex*> v = build_->Vertices(shell, {{-1, -1, -1},
                                                        {1, -1, -1},
                                                        {1, 1, -1},
                                                        {-1, 1, -1},
                                                        {-1, -1, 1},
                                                        {1, -1, 1},
                                                        {1, 1, 1},
                                                        {-1, 1, 1}});
    const int cycles[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4},
                              {2, 3, 7, 6}, {0, 4, 7, 3}, {1, 2, 6, 5}};
    std::vector<znFace*> faces;
    for (const auto& cy : cycles)
        faces.push_back(build_->Face(shell, {v[cy[0]], v[cy[1]], v[cy[2]], v[cy[3]]}));
    for (znFace* f : faces) {
        for (const znHalfEdge* h : HalfEdges(f->OuterLoop())) {
            znEdge* e = h->Edge();
            if (e->Curve() != nullptr) continue;
            const znVector a = e->FirstHalfEdge()->Vertex()->Position();
            const znVector b = e->SecondHalfEdge()->Vertex()->Position();
            const znVector bulge = 0.3 * Unit((a + b) / 2.0);
            const znVector cps[4] = {a, a + (b - a) / 3.0 + bulge, b - (b - a) / 3.0 + bulge, b};
            auto* c = new znCurve;
            c->SetBezier(cps, 0.0);
            TieCurve(e, c);
        }
        TieOwnedSurface(f);
    }

    for (znFace* f : faces) {
        znSurface s;
        f->MakeSurface(s, 1, 0);
        ASSERT_NE(s.Data(), nullptr);
        EXPECT_EQ(s.DataClass(), 2);
        std::vector<znCurve> sides;
        for (const znHalfEdge* h : HalfEdges(f->OuterLoop())) {
            sides.emplace_back();
            h->GetCurve(sides.back());
        }
        // Each side of the parameter square runs along one of the face's edge curves.
        for (const double w : {0.0, 1.0}) {
            for (const double t : {0.25, 0.5}) {
                for (const bool alongU : {true, false}) {
                    znVector p;
                    ASSERT_EQ(
                        s.Evaluate(alongU ? t : w, alongU ? w : t, &p, nullptr, nullptr, nullptr),
                        0);
                    bool onEdge = false;
                    for (const znCurve& c : sides)
                        onEdge = onEdge || Near(p, At(c, t), 1e-6) || Near(p, At(c, 1 - t), 1e-6);
                    EXPECT_TRUE(onEdge) << w << " " << t << " " << alongU;
                }
            }
        }
    }
}

}  // namespace
