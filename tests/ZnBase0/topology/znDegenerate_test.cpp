// Whether an edge or a face has collapsed: the hooks of the operators that split and join
// edges and faces act on the answer, so a wrong one lets a sliver survive or kills a face
// that still encloses an area.
#include "EulerTopoKit.h"
#include "znCvBez3.h"

namespace {

using eulertopo::At;
using eulertopo::EulerTopoTest;

const znVector kOrigin(0, 0, 0);
const znVector kFar(3, 0, 0);

// A free-form curve from a to b that bulges by lift.
znCurve Bulge(const znVector& a, const znVector& b, double lift) {
    const znVector d = (b - a) * (1.0 / 3.0);
    const znVector up(0.0, lift, 0.0);
    return znCurve(new znCvBez3(a, a + d + up, a + d * 2.0 + up, b), 0.0);
}

// A closed free-form curve through a: a loop of area, or a point when spread is 0.
znCurve Closed(const znVector& a, double spread) {
    return znCurve(new znCvBez3(a, a + znVector(spread, 0, 0), a + znVector(0, spread, 0), a), 0.0);
}

class DegenerateTest : public EulerTopoTest {
  protected:
    void SetUp() override {
        EulerTopoTest::SetUp();
        StartRecording();
    }
    // A shell of one strut from the origin to kFar along the curve; its half-edge leaving
    // the origin.
    znHalfEdge* Strut(const znCurve* curve) {
        znPoint start = At(0, 0, 0);
        znHalfEdge* h = E().MakeSs(0, &start, nullptr);
        const znPoint end = At(kFar.GetX(), kFar.GetY(), kFar.GetZ());
        E().Mev(h, &end, curve);
        return topo::LeavingIn(h->Loop(), h->Vertex());
    }
    // The face that a closing edge along the curve cuts off at the origin: one loop of one
    // edge.
    znFace* OneEdgeFace(const znCurve& curve) {
        znHalfEdge* a = Strut(nullptr);
        E().Mef(a, a, &curve);
        znHalfEdge* lone = a->Prev()->Mate();
        EXPECT_EQ(lone->Next(), lone);
        return lone->Face();
    }
    // Two edges between the origin and kFar, along first and second: the face between them.
    znFace* Sliver(const znCurve& first, const znCurve& second) {
        znHalfEdge* a = Strut(&first);
        znHalfEdge* b = a->Next();
        E().Mef(a, b, &second);
        znHalfEdge* made = b->Prev();
        EXPECT_EQ(made->Next()->Next(), made);
        return made->Face();
    }
};

TEST_F(DegenerateTest, EdgesAskTheirCurves) {
    const znCurve point = Closed(kOrigin, 0.0);
    const znCurve loop = Closed(kOrigin, 1.0);
    const struct {
        const char* what;
        const znCurve* curve;
        int expected;
    } cases[] = {
        {"curve shrunk to a point", &point, 1},
        {"closed curve with an area", &loop, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const znFace* f = OneEdgeFace(*c.curve);
        EXPECT_EQ(f->OuterLoop()->FirstHalfEdge()->Edge()->IsDegenerate(), c.expected);
    }
    // A straight edge keeps an owned curve without data, which cannot collapse.
    const znHalfEdge* straight = Strut(nullptr);
    ASSERT_TRUE(straight->Edge()->Curve()->IsOwned());
    EXPECT_EQ(straight->Edge()->IsDegenerate(), 0);
    EXPECT_EQ(Invariants(), "");
}

TEST_F(DegenerateTest, FacesOfOneAndTwoEdges) {
    const znCurve point = Closed(kOrigin, 0.0);
    const znCurve loop = Closed(kOrigin, 1.0);
    const znCurve bulge = Bulge(kOrigin, kFar, 1.0);
    const znCurve otherBulge = Bulge(kOrigin, kFar, -1.0);
    const struct {
        const char* what;
        std::function<znFace*()> make;
        int expected;
    } cases[] = {
        {"one edge shrunk to a point", [&] { return OneEdgeFace(point); }, 1},
        {"one closed edge with an area", [&] { return OneEdgeFace(loop); }, 0},
        {"two edges along one curve", [&] { return Sliver(bulge, bulge); }, 1},
        {"two edges along distinct curves", [&] { return Sliver(bulge, otherBulge); }, 0},
        // A second loop gives the face more boundary than the sliver.
        {"collapsed edge beside a ring",
         [&] {
             znFace* f = OneEdgeFace(point);
             znPoint elsewhere = At(0, 0, 5);
             znHalfEdge* ring = E().MakeSs(0, &elsewhere, nullptr);
             E().Kfmrh(f, ring->Loop());
             EXPECT_EQ(topo::LoopsOf(f).size(), 2u);
             return f;
         },
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const znFace* f = c.make();
        EXPECT_EQ(f->IsDegenerate(), c.expected);
        EXPECT_EQ(Invariants(), "");
    }
    // The two faces of a sliver answer alike: each compares the same pair of curves.
    znFace* f = Sliver(bulge, bulge);
    const znHalfEdge* h = f->OuterLoop()->FirstHalfEdge();
    EXPECT_EQ(h->Mate()->Face()->IsDegenerate(), 1);
}

}  // namespace
