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

// Two faces of a Gregory shell sharing a smooth chain that arches over the x axis from
// V0 (0, 0, 0) to V2 (4, 0, 0): one edge, or two Bezier edges through V1 (2, 0, 1) joined
// tangent-continuously. Face A lies towards +y (corners W0, W2), face B towards -y (U0,
// U2), and a back face V0 W0 W2 V2 U2 U0 closes the ring. The side edges leave the chain's
// ends along the given directions, which lie in the chain's tangent plane there unless
// lifted out of it.
struct Roof {
    bool split = false;   // the chain is two edges
    double leanA = 0.0;   // A's sides lean this far along the chain's end tangents
    double leanB = 0.0;   // and B's
    double reachB = 1.0;  // length of B's side tangents
    double lift = 0.0;    // A's side at V0 leaves the tangent plane by this much
    bool backSurface = false;
};

class TwoFaceRoofTest : public LoopRefineTest {
  protected:
    const znVector T0 = Unit(znVector(1, 0, 1));
    const znVector T2 = Unit(znVector(1, 0, -1));
    znVector dA0, dA2, dB0, dB2;
    znVertex *V0 = nullptr, *V1 = nullptr, *V2 = nullptr, *W0 = nullptr, *W2 = nullptr,
             *U0 = nullptr, *U2 = nullptr;
    znFace *A = nullptr, *B = nullptr, *back = nullptr;

    void Build(const Roof& r) {
        znShell* shell = NewShell(1);
        const std::vector<znVertex*> v = build_->Vertices(shell, {{0, 0, 0},
                                                                  {2, 0, 1},
                                                                  {4, 0, 0},
                                                                  {1, 3, 0.5},
                                                                  {3, 3, 0.5},
                                                                  {1, -3, 0.5},
                                                                  {3, -3, 0.5}});
        V0 = v[0], V1 = v[1], V2 = v[2], W0 = v[3], W2 = v[4], U0 = v[5], U2 = v[6];
        if (r.split) {
            A = build_->Face(shell, {V0, V1, V2, W2, W0});
            B = build_->Face(shell, {V2, V1, V0, U0, U2});
        } else {
            A = build_->Face(shell, {V0, V2, W2, W0});
            B = build_->Face(shell, {V2, V0, U0, U2});
        }
        back = build_->Face(shell, {V0, W0, W2, V2, U2, U0});
        const znVector y(0, 1, 0);
        dA0 = y + r.leanA * T0 + r.lift * znVector::Cross(T0, y);
        dA2 = y - r.leanA * T2;
        dB0 = r.reachB * (-1.0 * y + r.leanB * T0);
        dB2 = r.reachB * (-1.0 * y - r.leanB * T2);
        // Edge curves run along each edge's first half-edge: the chain and A's sides as A
        // walks them, B's sides as B does.
        if (r.split) {
            Bezier(V0, V1, {0.5, 0, 0.5}, {-0.7, 0, 0});
            Bezier(V1, V2, {0.7, 0, 0}, {-0.5, 0, 0.5});
        } else {
            Bezier(V0, V2, {1, 0, 1}, {-1, 0, 1});
        }
        Bezier(V2, W2, dA2, (V2->Position() - W2->Position()) / 3.0);
        Straight(W2, W0);
        Bezier(W0, V0, (V0->Position() - W0->Position()) / 3.0, dA0);
        Bezier(V0, U0, dB0, (V0->Position() - U0->Position()) / 3.0);
        Straight(U0, U2);
        Bezier(U2, V2, (V2->Position() - U2->Position()) / 3.0, dB2);
        TieOwnedSurface(A);
        TieOwnedSurface(B);
        if (r.backSurface) TieOwnedSurface(back);
    }
    // The cubic from a to b whose inner control points are a + ha and b + hb.
    void Bezier(const znVertex* a, const znVertex* b, const znVector& ha, const znVector& hb) {
        const znVector p = a->Position();
        const znVector q = b->Position();
        const znVector cps[4] = {p, p + ha, q + hb, q};
        auto* c = new znCurve;
        c->SetBezier(cps, 0.0);
        TieCurve(build_->EdgeBetween(a, b), c);
    }
    void Straight(const znVertex* a, const znVertex* b) {
        const znVector d = (b->Position() - a->Position()) / 3.0;
        Bezier(a, b, d, -1.0 * d);
    }
    static const znHalfEdge* From(const znFace* f, const znVertex* v) {
        return topo::TopologyBuilder::HalfEdgeFrom(f->OuterLoop(), v);
    }
    // The partner curve of the half-edge in its loop's refined boundary.
    static znCurve PartnerOf(const znHalfEdge* h) {
        const std::vector<const znHalfEdge*> hes = HalfEdges(h->Loop());
        const znBound b = h->Loop()->GetPolygon(1, 0);
        for (std::size_t i = 0; i < hes.size(); ++i) {
            if (hes[i] == h) return *b.PartnerCurve(static_cast<int>(i));
        }
        return znCurve();
    }
    // The unit normal of the patch where one of its borders passes through x.
    static znVector NormalThrough(const znSurface& s, const znVector& x, double t) {
        for (const double w : {0.0, 1.0}) {
            for (const double a : {t, 1.0 - t}) {
                for (const bool alongU : {true, false}) {
                    const double u = alongU ? a : w;
                    const double v = alongU ? w : a;
                    znVector p, n;
                    if (s.Evaluate(u, v, &p, nullptr, nullptr, &n) == 0 && Near(p, x, 1e-7))
                        return Unit(n);
                }
            }
        }
        return znVector();
    }
};

TEST_F(TwoFaceRoofTest, CornerTurnClassifiesSimpleCorners) {
    const struct Case {
        const char* label;
        Roof roof;
        int from;  // 0: V0, 1: V1, 2: V2, 3: W0
        int face;  // 0: A, 1: B, 2: back
        int turn;
    } cases[] = {
        {"both faces convex at a flat corner", {true, 0.4, 0.4, 1, 0, false}, 0, 0, 1},
        {"the same seen from the far end", {true, 0.4, 0.4, 1, 0, false}, 2, 1, 1},
        {"uneven sides, still flat", {false, 0.6, -0.3, 1.5, 0, false}, 0, 0, 1},
        {"tangent-continuous junction", {true, 0.4, 0.4, 1, 0, true}, 1, 0, 0},
        {"side lifted out of the tangent plane", {false, 0.4, 0.4, 1, 0.5, false}, 0, 0, 0},
        {"mate's face without surface", {true, 0.4, 0.4, 1, 0, false}, 0, 1, 0},
        {"reflex corner of the back face", {true, 0.4, 0.4, 1, 0, true}, 0, 2, -1},
        {"convex face against a reflex one", {false, 0.4, 0.4, 1, 0, true}, 0, 1, -1},
        {"vertex of two edges only", {true, 0.4, 0.4, 1, 0, true}, 3, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Build(c.roof);
        const znVertex* at[] = {V0, V1, V2, W0};
        const znFace* faces[] = {A, B, back};
        const znHalfEdge* h = From(faces[c.face], at[c.from]);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(znLoop::CornerTurn(h), c.turn);
    }
}

// With flat convex corners at both ends of the shared chain, each face's cross directions
// along it are the other face's turned round, so the two patches meet tangent-continuously
// even where each face's own sides lean differently (each face alone would crease there).
TEST_F(TwoFaceRoofTest, SharedChainGetsOppositeCrossCurvesAndPatchesMeetSmoothly) {
    const struct Case {
        const char* label;
        Roof roof;
    } cases[] = {
        {"one edge, mirror images", {false, 0.4, 0.4, 1, 0, false}},
        {"one edge, sides leaning apart", {false, 0.6, -0.3, 1, 0, false}},
        {"one edge, longer sides on one face", {false, 0.2, 0.5, 1.8, 0, false}},
        {"two edges, mirror images", {true, 0.4, 0.4, 1, 0, false}},
        {"two edges, sides leaning apart", {true, 0.6, -0.3, 1, 0, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Build(c.roof);
        ASSERT_EQ(znLoop::CornerTurn(From(A, V0)), 1);
        ASSERT_EQ(znLoop::CornerTurn(From(B, V2)), 1);
        // A face with a tangent-continuous joint in its loop is no four-cornered patch, so
        // only the faces of a one-edge chain are filled.
        znSurface sA, sB;
        if (!c.roof.split) {
            A->MakeSurface(sA, 1, 0);
            B->MakeSurface(sB, 1, 0);
            ASSERT_NE(sA.Data(), nullptr);
            ASSERT_NE(sB.Data(), nullptr);
        }
        std::vector<const znHalfEdge*> chain = {From(A, V0)};
        if (c.roof.split) chain.push_back(From(A, V1));
        for (const znHalfEdge* h : chain) {
            const znCurve pa = PartnerOf(h);
            const znCurve pb = PartnerOf(h->Mate());
            ASSERT_NE(pa.Data(), nullptr);
            ASSERT_NE(pb.Data(), nullptr);
            znCurve edge;
            h->GetCurve(edge);
            for (const double t : {0.0, 0.25, 0.5, 0.75, 1.0}) {
                SCOPED_TRACE(t);
                EXPECT_TRUE(Near(At(pa, t), -1.0 * At(pb, 1.0 - t), 1e-9));
                if (c.roof.split || t == 0.0 || t == 1.0) continue;
                const znVector x = At(edge, t);
                const znVector nA = NormalThrough(sA, x, t);
                const znVector nB = NormalThrough(sB, x, t);
                ASSERT_FALSE(nA.IsZero());
                ASSERT_FALSE(nB.IsZero());
                EXPECT_LT(znVector::Cross(nA, nB).Length(), 1e-6)
                    << nA.GetX() << " " << nA.GetY() << " " << nA.GetZ() << " / " << nB.GetX()
                    << " " << nB.GetY() << " " << nB.GetZ();
            }
        }
        // At the chain's ends the cross direction is the mean of the two faces' sides, each
        // turned to point into A.
        EXPECT_TRUE(Near(At(PartnerOf(chain.front()), 0), Unit(dA0 - dB0), 1e-9));
        EXPECT_TRUE(Near(At(PartnerOf(chain.back()), 1), Unit(dA2 - dB2), 1e-9));
    }
}

}  // namespace
