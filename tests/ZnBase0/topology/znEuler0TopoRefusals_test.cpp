// Every refusal of the Euler operators and the edge entries: each request is refused with
// its line before anything changes or is recorded.
#include <memory>

#include "EulerTopoKit.h"
#include "GeomKit.h"
#include "znCvBez3.h"
#include "znCvLine.h"
#include "znSfPlane.h"
#include "znSurface.h"

namespace {

using eulertopo::At;
using eulertopo::EulerTopoTest;

struct Refusal {
    const char* what;
    int line;
    std::function<void()> request;
};

class EulerRefusalTest : public EulerTopoTest {
  protected:
    void SetUp() override {
        EulerTopoTest::SetUp();
        StartRecording();
        cube_ = Cube();
        h_ = cube_.top->OuterLoop()->FirstHalfEdge();
        m_ = h_->Mate();
        other_ = std::make_unique<znModel>(zn_World);
        foreign_ = B().Mvfs(other_.get());
    }
    void TearDown() override {
        topo::DeleteShells(other_.get());
        other_.reset();
        EulerTopoTest::TearDown();
    }
    void Run(const std::vector<Refusal>& table) {
        for (const Refusal& r : table)
            Refused(r.what, r.line, r.request);
    }
    // A free-form curve from a to b bulging sideways.
    static znCurve Bezier(const znVector& a, const znVector& b) {
        const znVector d = (b - a) * (1.0 / 3.0);
        const znVector side(0.0, 0.0, 0.5);
        return znCurve(new znCvBez3(a, a + d + side, a + d * 2.0 + side, b), 0.0);
    }
    // A strut of the top face: its half-edge leaving the new tip.
    znHalfEdge* Strut() {
        const znPoint p = At(0.5, 0.5, 1.0);
        E().Mev(h_, &p, nullptr);
        return h_->Prev();
    }
    // A shell that is a face ring of the given shape: a lamina of four with an SS element.
    znShell* Lamina(int kind, bool cs) {
        const topo::Lamina l = topo::MakeLamina(model_, 4);
        if (cs) {
            znCs* c = B().Mcs(model_);
            B().Ttycs(c, kind);
            B().Tcs(l.shell, c);
        } else {
            znSs* s = B().Mss(model_);
            B().Ttyss(s, kind);
            B().Tss(l.shell, s);
        }
        Dress(l.shell, 5.0);
        return l.shell;
    }

    topo::Cube cube_;
    znHalfEdge* h_ = nullptr;
    znHalfEdge* m_ = nullptr;
    std::unique_ptr<znModel> other_;
    znHalfEdge* foreign_ = nullptr;
};

TEST_F(EulerRefusalTest, VertexAndEdgeOperators) {
    const znPoint p = At(3, 3, 3);
    const znPoint bare;
    const znVector start = h_->Vertex()->Point()->Position();
    const znCurve line(new znCvLine(start, znVector(3, 3, 3)), 0.0);
    const znCurve offStart = Bezier(znVector(7, 7, 7), znVector(3, 3, 3));
    const znCurve offEnd = Bezier(start, znVector(4, 4, 4));
    znHalfEdge* tip = Strut();
    znHalfEdge* vertexLoop = E().MakeSs(0, const_cast<znPoint*>(&p), nullptr);
    znHalfEdge* cubeCorner = cube_.bottom->OuterLoop()->FirstHalfEdge();
    // An edge that leaves its only vertex and comes back to it: both of the vertex's
    // half-edges lie on that one edge, which passes for a vertex between two edges.
    znHalfEdge* loopStart = E().MakeSs(0, const_cast<znPoint*>(&p), nullptr);
    E().Mef(loopStart, loopStart, nullptr);
    znHalfEdge* closed = loopStart->Prev();
    ASSERT_NE(closed->Edge(), nullptr);
    ASSERT_EQ(closed->Mate()->Vertex(), closed->Vertex());
    Run({
        {"Mev: not current", 1665, [&] { E().Mev(foreign_, &p, nullptr); }},
        {"Mev: no point", 1665, [&] { E().Mev(h_, nullptr, nullptr); }},
        {"Mev: point without data", 1665, [&] { E().Mev(h_, &bare, nullptr); }},
        {"Mev: line curve", 1678, [&] { E().Mev(h_, &p, &line); }},
        {"Mev: curve off the vertex", 1695, [&] { E().Mev(h_, &p, &offStart); }},
        {"Mev: curve off the new point", 1699, [&] { E().Mev(h_, &p, &offEnd); }},
        {"Kev: not current", 1736, [&] { E().Kev(foreign_, nullptr, nullptr); }},
        {"Kev: no edge", 1741, [&] { E().Kev(vertexLoop, nullptr, nullptr); }},
        {"Kev: vertex of two edges", 1745, [&] { E().Kev(h_, nullptr, nullptr); }},
        {"Mve: not current", 1774, [&] { E().Mve(foreign_, &p); }},
        {"Mve: no point", 1774, [&] { E().Mve(h_, nullptr); }},
        {"Mve: no edge", 1779, [&] { E().Mve(vertexLoop, &p); }},
        {"Kve: not current", 1809, [&] { E().Kve(foreign_, nullptr); }},
        {"Kve: no edge", 1814, [&] { E().Kve(vertexLoop, nullptr); }},
        {"Kve: vertex of one edge", 1821, [&] { E().Kve(tip, nullptr); }},
        {"Kve: vertex of three edges", 1825, [&] { E().Kve(cubeCorner, nullptr); }},
        {"Kve: closed edge", 1821, [&] { E().Kve(closed, nullptr); }},
        {"Kve: closed edge, other side", 1821, [&] { E().Kve(closed->Mate(), nullptr); }},
        {"Svme: not current", 1855, [&] { E().Svme(foreign_, h_); }},
        {"Svme: one half-edge", 1860, [&] { E().Svme(h_, h_); }},
        {"Svme: two vertices", 1864, [&] { E().Svme(h_, h_->Next()); }},
        {"Jvke: not current", 1890, [&] { E().Jvke(foreign_, h_); }},
        {"Jvke: no edge", 1895, [&] { E().Jvke(vertexLoop, h_); }},
        {"Jvke: one half-edge", 1900, [&] { E().Jvke(h_, h_); }},
        {"Jvke: other edge", 1904, [&] { E().Jvke(h_, h_->Next()); }},
        {"Jvke: mate follows", 1912, [&] { E().Jvke(tip->Mate(), tip); }},
        {"Jvke: follows its mate", 1916, [&] { E().Jvke(tip, tip->Mate()); }},
        {"Jvke: points apart", 1923, [&] { E().Jvke(m_, h_); }},
        {"Xchghf: not current", 2439, [&] { E().Xchghf(foreign_->Edge()); }},
        {"Xchghf: null", 2439, [&] { E().Xchghf(nullptr); }},
    });
}

TEST_F(EulerRefusalTest, PointOffAFreeFormEdge) {
    // A free-form edge from the top face's corner: the split point must lie on it.
    const znPoint corner = *h_->Vertex()->Point();
    const znVector a = corner.Position();
    const znVector b(a.GetX() + 3.0, a.GetY(), a.GetZ());
    const znCurve c = Bezier(a, b);
    const znPoint end = At(b.GetX(), b.GetY(), b.GetZ());
    E().Mev(h_, &end, &c);
    znHalfEdge* free = h_->Prev();
    ASSERT_FALSE(free->Edge()->Curve()->IsOwned());
    const znPoint off = At(a.GetX() + 1.5, a.GetY() + 2.0, a.GetZ());
    Refused("Mve: off the curve", 595, [&] { E().Mve(free, &off); });
}

TEST_F(EulerRefusalTest, FaceOperators) {
    const topo::RingFace ring = topo::MakeRingFace(model_);
    Dress(ring.shell, 10.0);
    znShell* bare = topo::MakeLamina(model_, 3).shell;
    znHalfEdge* tip = Strut();
    znHalfEdge* vertexLoop = E().MakeSs(0, nullptr, nullptr);
    znHalfEdge* top = h_;
    znHalfEdge* bottom = cube_.bottom->OuterLoop()->FirstHalfEdge();
    znHalfEdge* ringHe = ring.ring->FirstHalfEdge();
    znHalfEdge* outerHe = ring.face->OuterLoop()->FirstHalfEdge();
    const znVector s = outerHe->Vertex()->Point()->Position();
    const znVector e = ringHe->Vertex()->Point()->Position();
    const znCurve line(new znCvLine(s, e), 0.0);
    const znCurve offStart(new znCvBez3(znVector(9, 9, 9), s, e, e), 0.0);
    znLoop* singleLoop = cube_.bottom->OuterLoop();
    Run({
        {"Mef: not current", 1955, [&] { E().Mef(foreign_, top, nullptr); }},
        {"Mef: two loops", 1960, [&] { E().Mef(top, bottom, nullptr); }},
        {"Mef: line curve", 1973, [&] { E().Mef(top, top->Next()->Next(), &line); }},
        {"Kef: not current", 2037, [&] { E().Kef(foreign_, top, nullptr); }},
        {"Kef: no edge", 2042, [&] { E().Kef(vertexLoop, top, nullptr); }},
        {"Kef: one half-edge", 2047, [&] { E().Kef(top, top, nullptr); }},
        {"Kef: other edge", 2051, [&] { E().Kef(top, top->Next(), nullptr); }},
        {"Kef: one loop", 2055, [&] { E().Kef(tip, tip->Mate(), nullptr); }},
        {"Kemr: not current", 2144, [&] { E().Kemr(foreign_, top, nullptr); }},
        {"Kemr: no edge", 2149, [&] { E().Kemr(vertexLoop, top, nullptr); }},
        {"Kemr: one half-edge", 2154, [&] { E().Kemr(top, top, nullptr); }},
        {"Kemr: other edge", 2158, [&] { E().Kemr(top, top->Next(), nullptr); }},
        {"Kemr: two loops", 2162, [&] { E().Kemr(top, top->Mate(), nullptr); }},
        {"Mekr: not current", 2188, [&] { E().Mekr(foreign_, top, nullptr); }},
        {"Mekr: one loop", 2193, [&] { E().Mekr(top, top->Next(), nullptr); }},
        {"Mekr: two faces", 2197, [&] { E().Mekr(top, bottom, nullptr); }},
        {"Mekr: line curve", 2210, [&] { E().Mekr(outerHe, ringHe, &line); }},
        {"Mekr: curve off the vertex", 2228, [&] { E().Mekr(outerHe, ringHe, &offStart); }},
        {"Kfmrh: not current", 2272, [&] { E().Kfmrh(foreign_->Face(), singleLoop); }},
        {"Kfmrh: no loop", 2272, [&] { E().Kfmrh(cube_.top, nullptr); }},
        {"Kfmrh: its own face", 2277, [&] { E().Kfmrh(cube_.bottom, singleLoop); }},
        {"Kfmrh: face of two loops", 2281, [&] { E().Kfmrh(cube_.top, ring.ring); }},
        {"Kfmrh: shell without shape", 2286,
         [&] { E().Kfmrh(cube_.top, bare->FaceRing()->OuterLoop()); }},
        {"Mfkrh: not current", 2356, [&] { E().Mfkrh(foreign_->Loop()); }},
        {"Mfkrh: null", 2356, [&] { E().Mfkrh(nullptr); }},
        {"Mfkrh: only loop", 2361, [&] { E().Mfkrh(singleLoop); }},
        {"Mfkrh: outer loop", 2365, [&] { E().Mfkrh(ring.face->OuterLoop()); }},
        {"Ringmv: not current", 2394, [&] { E().Ringmv(foreign_->Loop(), ring.ring); }},
        {"Ringmv: one loop", 2399, [&] { E().Ringmv(ring.ring, ring.ring); }},
        {"Ringmv: two faces", 2403, [&] { E().Ringmv(ring.face->OuterLoop(), singleLoop); }},
        {"Ringmv: not the outer loop", 2411,
         [&] { E().Ringmv(ring.ring, ring.face->OuterLoop()); }},
    });
    // A ring in a shell without shape element cannot be cut off as a face.
    const topo::RingFace bareRing = topo::MakeRingFace(model_);
    Refused("Mfkrh: shell without shape", 2369, [&] { E().Mfkrh(bareRing.ring); });
}

TEST_F(EulerRefusalTest, ShapesAndSurfacesThatDoNotMatch) {
    znShell* ssKind1 = Lamina(1, false);
    znShell* cs = Lamina(0, true);
    znLoop* l1 = ssKind1->FaceRing()->OuterLoop();
    znLoop* lc = cs->FaceRing()->OuterLoop();
    Refused("Kfmrh: SS and CS", 2290, [&] { E().Kfmrh(cube_.top, lc); });
    Refused("Kfmrh: SS kinds", 2295, [&] { E().Kfmrh(cube_.top, l1); });
    znShell* cs1 = Lamina(1, true);
    Refused("Kfmrh: CS kinds", 2300,
            [&] { E().Kfmrh(cs->FaceRing(), cs1->FaceRing()->OuterLoop()); });

    // The top face carries a surface, its neighbours do not.
    znSurface* sf = new znSurface(new geomtest::SharedPlane);
    B().Msf(sf, model_);
    B().Tsf3(cube_.top, sf);
    Refused("Kef: surface only on the kept side", 2088, [&] { E().Kef(h_, m_, nullptr); });
    Refused("Kef: surface only on the killed side", 2082, [&] { E().Kef(m_, h_, nullptr); });
    const topo::Lamina lam = topo::MakeLamina(model_, 4);
    Dress(lam.shell, 20.0);
    Refused("Kfmrh: surface only on the kept face", 2314,
            [&] { E().Kfmrh(cube_.top, lam.made->OuterLoop()); });
    Refused("Kfmrh: surface only on the killed face", 2311,
            [&] { E().Kfmrh(lam.other, cube_.top->OuterLoop()); });
}

TEST_F(EulerRefusalTest, RingmvOnAFaceWithASurface) {
    const topo::RingFace ring = topo::MakeRingFace(model_);
    Dress(ring.shell, 10.0);
    znSurface* sf = new znSurface(new geomtest::SharedPlane);
    B().Msf(sf, model_);
    B().Tsf3(ring.face, sf);
    Refused("Ringmv: surface", 2407, [&] { E().Ringmv(ring.face->OuterLoop(), ring.ring); });
}

// Curve data on a curve's parameter line: not a curve of the model's space.
class ParamCurve : public znCvBez3 {
  public:
    ParamCurve(const znVector& a, const znVector& b) : znCvBez3(a, a, b, b) {
        SetSpaceType(kSpaceCurve);
    }
};

TEST_F(EulerRefusalTest, CurvesThatDoNotFitTheirEnds) {
    const topo::RingFace ring = topo::MakeRingFace(model_);
    Dress(ring.shell, 10.0);
    znHalfEdge* top = h_;
    znHalfEdge* across = top->Next()->Next();
    const znPoint p = At(3, 3, 3);
    const znVector a = top->Vertex()->Point()->Position();
    const znVector b = across->Vertex()->Point()->Position();
    const znVector off(9, 9, 9);
    znHalfEdge* outerHe = ring.face->OuterLoop()->FirstHalfEdge();
    znHalfEdge* ringHe = ring.ring->FirstHalfEdge();
    const znVector s = outerHe->Vertex()->Point()->Position();
    const znVector e = ringHe->Vertex()->Point()->Position();
    const znCurve paramToP(new ParamCurve(a, znVector(3, 3, 3)), 0.0);
    const znCurve paramAcross(new ParamCurve(a, b), 0.0);
    const znCurve paramBridge(new ParamCurve(s, e), 0.0);
    const znCurve acrossOffStart = Bezier(off, b);
    const znCurve acrossOffEnd = Bezier(a, off);
    const znCurve bridgeOffEnd = Bezier(s, off);
    Run({
        {"Mev: curve of another space", 1670, [&] { E().Mev(top, &p, &paramToP); }},
        {"Mef: curve of another space", 1965, [&] { E().Mef(top, across, &paramAcross); }},
        {"Mef: curve off the first vertex", 1990, [&] { E().Mef(top, across, &acrossOffStart); }},
        {"Mef: curve off the second vertex", 1994, [&] { E().Mef(top, across, &acrossOffEnd); }},
        {"Mekr: curve of another space", 2202, [&] { E().Mekr(outerHe, ringHe, &paramBridge); }},
        {"Mekr: curve off the second vertex", 2232,
         [&] { E().Mekr(outerHe, ringHe, &bridgeOffEnd); }},
    });
}

TEST_F(EulerRefusalTest, JoiningVerticesThatCannotJoin) {
    // A loop of one edge at the top corner: both half-edges start at one vertex.
    E().Mef(h_, h_, nullptr);
    znHalfEdge* selfLoop = h_->Prev();
    // A bottom corner split in two coinciding vertices whose new edge takes a free-form
    // curve that leaves the vertex and comes back: it has a length to lose.
    znHalfEdge* a = cube_.bottom->OuterLoop()->FirstHalfEdge();
    znHalfEdge* b = topo::Fan(a->Vertex())[1];
    E().Svme(a, b);
    znHalfEdge* split = a->Prev();
    const znVector at = split->Vertex()->Point()->Position();
    znEuler0::DoRetieCurve(split->Edge(), Bezier(at, at));
    ASSERT_FALSE(split->Edge()->Curve()->IsOwned());
    Run({
        {"Jvke: one vertex", 1908, [&] { E().Jvke(selfLoop, selfLoop->Mate()); }},
        {"Jvke: free-form edge", 1929, [&] { E().Jvke(split, split->Mate()); }},
    });
}

TEST_F(EulerRefusalTest, KefOfLoopsThatCannotMerge) {
    // The inner face's loop turned into a second loop of the ring's face: each ring edge
    // now has both half-edges in one face.
    const topo::RingFace one = topo::MakeRingFace(model_);
    Dress(one.shell, 10.0);
    E().Kfmrh(one.face, one.inner->OuterLoop());
    znHalfEdge* inOneFace = one.ring->FirstHalfEdge();
    // The inner face given another outer loop: each ring edge lies between two inner loops.
    const topo::RingFace two = topo::MakeRingFace(model_);
    Dress(two.shell, 20.0);
    znPoint far = At(0, 0, 30);
    znHalfEdge* spot = E().MakeSs(0, &far, nullptr);
    znLoop* innerLoop = two.inner->OuterLoop();
    E().Kfmrh(two.inner, spot->Loop());
    E().Ringmv(innerLoop, spot->Loop());
    znHalfEdge* betweenRings = two.ring->FirstHalfEdge();
    ASSERT_NE(betweenRings->Mate()->Loop(), two.inner->OuterLoop());
    Run({
        {"Kef: one face", 2059, [&] { E().Kef(inOneFace, inOneFace->Mate(), nullptr); }},
        {"Kef: two inner loops", 2069,
         [&] { E().Kef(betweenRings, betweenRings->Mate(), nullptr); }},
    });
    // The edge entry reports the same request as one it cannot serve.
    const std::string before = Dump();
    const int records = RecordCount();
    znHalfEdge* o1 = betweenRings;
    znHalfEdge* o2 = betweenRings;
    EXPECT_EQ(E().KillEdge(betweenRings, betweenRings->Mate(), nullptr, &o1, &o2), 0);
    EXPECT_EQ(o1, nullptr);
    EXPECT_EQ(o2, nullptr);
    EXPECT_EQ(Dump(), before);
    EXPECT_EQ(RecordCount(), records);
}

TEST_F(EulerRefusalTest, EdgeEntries) {
    const znCurve empty;
    const znCurve line(new znCvLine(znVector(0, 0, 0), znVector(1, 0, 0)), 0.0);
    znHalfEdge* otherShell = E().MakeSs(0, nullptr, nullptr);
    Run({
        {"MakeEdge: not current", 2469,
         [&] { E().MakeEdge(foreign_, nullptr, &line, nullptr, nullptr, -1, 0); }},
        {"MakeEdge: two shells", 2474,
         [&] { E().MakeEdge(h_, otherShell, nullptr, nullptr, nullptr, -1, 0); }},
        {"MakeEdge: no curve", 2479,
         [&] { E().MakeEdge(h_, nullptr, nullptr, nullptr, nullptr, -1, 0); }},
        {"MakeEdge: empty curve", 2479,
         [&] { E().MakeEdge(nullptr, h_, &empty, nullptr, nullptr, -1, 0); }},
        {"MakeEdge: no kind", 2489,
         [&] { E().MakeEdge(nullptr, nullptr, &line, nullptr, nullptr, -1, -1); }},
        {"MakeEdge: both kinds", 2489,
         [&] { E().MakeEdge(nullptr, nullptr, &line, nullptr, nullptr, 0, 0); }},
        {"KillEdge: not current", 2614,
         [&] { E().KillEdge(foreign_, h_, nullptr, nullptr, nullptr); }},
        {"KillEdge: one half-edge", 2618, [&] { E().KillEdge(h_, h_, nullptr, nullptr, nullptr); }},
        {"KillEdge: other edge", 2622,
         [&] { E().KillEdge(h_, h_->Next(), nullptr, nullptr, nullptr); }},
        {"KillEdge: no edge", 2622,
         [&] { E().KillEdge(otherShell, h_, nullptr, nullptr, nullptr); }},
    });
}

}  // namespace
