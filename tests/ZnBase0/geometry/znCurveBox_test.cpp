// Curve boxes and display polylines, and their caches in the attributes of the edge.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "CrossWorld.h"
#include "GeomTestWorld.h"
#include "znAtValues.h"
#include "znCurve.h"
#include "znCvBez3.h"
#include "znCvLine.h"
#include "znShape.h"

namespace {

const znVector kBez[4] = {znVector(0, 0, 0), znVector(1, 2, 0), znVector(3, 2, 0),
                          znVector(4, -1, 0)};

znCurve* NewBezier() {
    return new znCurve(new znCvBez3(kBez[0], kBez[1], kBez[2], kBez[3]), 0.0);
}

class CurveBoxTest : public geomtest::CrossWorld {
  protected:
    // A two-sided triangle over the Bezier's ends; the edge between them holds curve.
    znCurve* OnEdge(znCurve* curve) {
        znShell* shell = build_->Shell();
        const std::vector<znVertex*> vs = build_->Vertices(shell, {kBez[0], kBez[3], {0, 0, 9}});
        build_->Face(shell, vs);
        build_->Face(shell, {vs[0], vs[2], vs[1]});
        edge_ = build_->EdgeBetween(vs[0], vs[1]);
        if (edge_->FirstHalfEdge()->Vertex() != vs[0]) {
            edge_->SetHalfEdges(edge_->SecondHalfEdge(), edge_->FirstHalfEdge());
        }
        return TieCurve(edge_, curve);
    }
    template <class V, class T>
    void SetOnEdge(const char* name, const T* values, int n) {
        znAtDataPtr v(new V(name));
        v->SetValues(values, n);
        edge_->SetAttr(v.Get(), znElem::kAttrDirect);
    }
};

TEST_F(CurveBoxTest, ExactBoxesHoldTheDataAndOthersTheEnds) {
    const std::unique_ptr<znCurve> c(NewBezier());
    const znCurve rev = c->ReversedCopy();
    for (const znCurve* curve : {static_cast<const znCurve*>(c.get()), &rev}) {
        znBox exact, ends;
        curve->Box(exact, 1);
        curve->Box(ends, 0);
        EXPECT_TRUE(SameBits(exact.Min(), c->Data()->Box(0.0).Min()));
        EXPECT_TRUE(SameBits(exact.Max(), c->Data()->Box(0.0).Max()));
        EXPECT_TRUE(SameBits(ends.Min(), znVector(0, -1, 0)));
        EXPECT_TRUE(SameBits(ends.Max(), znVector(4, 0, 0)));
        EXPECT_EQ(ends.Tolerance(), 1e-6);
    }
    // A curve without geometry leaves the box alone.
    znBox untouched = znBox::FromPoints(znVector(7, 7, 7), znVector(8, 8, 8), 0, 0.5);
    znCurve().Box(untouched, 1);
    EXPECT_TRUE(SameBits(untouched.Min(), znVector(7, 7, 7)));
}

TEST_F(CurveBoxTest, AnEdgeCurveBoxTakesTheVertexTolerances) {
    znCurve* c = OnEdge(NewBezier());
    znPoint* start = edge_->FirstHalfEdge()->Vertex()->Point();
    znPoint loose;
    loose.SetPosition(start->Position(), 1e-3);
    edge_->FirstHalfEdge()->Vertex()->SetPoint(&loose);
    znBox box;
    c->Box(box, 1);
    EXPECT_EQ(box.Tolerance(), 1e-3);
    edge_->FirstHalfEdge()->Vertex()->SetPoint(start);
    c->Box(box, 1);
    EXPECT_EQ(box.Tolerance(), 1e-6);
}

TEST_F(CurveBoxTest, OnlyExactBoxesOfBezierEdgesAreCached) {
    zn_World->SetMode(0x8, 1);
    znCurve* c = OnEdge(NewBezier());
    znBox box;
    c->EdgeBox(box, 0);
    EXPECT_FALSE(edge_->GetAttr("E!BndBox"));
    c->EdgeBox(box, 1);
    ASSERT_TRUE(edge_->GetAttr("E!BndBox"));
    EXPECT_NE(c->Flags() & 0x40000u, 0u);

    // The second call reads the cache: a changed value shows.
    const znVector stored[3] = {{5, 6, 7}, {1, 2, 3}, {0.25, 0, 0}};
    SetOnEdge<znAtVector>("E!BndBox", stored, 3);
    c->EdgeBox(box, 1);
    EXPECT_TRUE(SameBits(box.Min(), znVector(1, 2, 3)));
    EXPECT_TRUE(SameBits(box.Max(), znVector(5, 6, 7)));
    EXPECT_EQ(box.Tolerance(), 0.25);
    // A cache whose value went missing is rebuilt.
    edge_->RemoveAttr("E!BndBox", znElem::kAttrDirect);
    c->EdgeBox(box, 1);
    EXPECT_TRUE(SameBits(box.Max(), c->Data()->Box(0.0).Max()));
}

TEST_F(CurveBoxTest, LinesOwnedCurvesAndAClearedModeAreNotCached) {
    const struct Case {
        const char* label;
        bool line;
        bool owned;
        bool mode;
    } cases[] = {{"line", true, false, true},
                 {"owned", false, true, true},
                 {"mode off", false, false, false}};
    for (const Case& k : cases) {
        zn_World->SetMode(0x8, k.mode ? 1 : 0);
        build_ = std::make_unique<topo::TopologyBuilder>(model_);
        znCurve* c = k.line ? new znCurve(new znCvLine(kBez[0], kBez[3]), 0.0) : NewBezier();
        if (k.owned) {
            c->Release();
            c->OrFlags(znGeomElem::kOwned);
        }
        OnEdge(c);
        znBox box;
        c->EdgeBox(box, 1);
        EXPECT_FALSE(edge_->GetAttr("E!BndBox")) << k.label;
        EXPECT_EQ(c->Flags() & 0x40000u, 0u) << k.label;
        owned_.clear();
    }
}

TEST_F(CurveBoxTest, AReversedPolylineKeepsItsEndMarkerLast) {
    const std::unique_ptr<znCurve> c(NewBezier());
    znPolyline fwd, rev;
    c->Polyline(fwd, 1, 4, 0.0);
    c->ReversedCopy().Polyline(rev, 1, 4, 0.0);
    ASSERT_EQ(fwd.Runs().Size(), 6);
    const std::int32_t want[6] = {4, 3, 2, 1, 0, -1};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(rev.Runs()[i], want[i]) << i;
    // The points stay in the data's order; the forward list is not disturbed.
    EXPECT_TRUE(SameBits(rev.Points()[0], kBez[0]));
    EXPECT_EQ(fwd.Runs()[0], 0);
    // Odd counts are rounded up to even ones.
    c->Polyline(fwd, 1, 3, 0.0);
    EXPECT_EQ(fwd.Points().Size(), 5);
}

TEST_F(CurveBoxTest, TheDisplayPolylineCacheAnswersItsOwnKeyOnly) {
    zn_World->SetMode(0x20, 1);
    znCurve* c = OnEdge(NewBezier());
    znPolyline pl;
    c->DisplayPolyline(pl, 1, 8, 0.1);
    const znAtDataPtr num = edge_->GetAttr("E!PlnNum");
    ASSERT_TRUE(num);
    EXPECT_EQ(static_cast<const std::int32_t*>(num->Data())[0], (1 << 16) | 8);
    ASSERT_TRUE(edge_->GetAttr("E!PlnTol"));
    EXPECT_EQ(edge_->GetAttr("E!PlnPnt")->Count(), pl.Points().Size());
    EXPECT_EQ(edge_->GetAttr("E!PlnIdx")->Count(), pl.Runs().Size());
    EXPECT_NE(c->Flags() & 0x80000u, 0u);

    // A marker in the cached points shows which requests the cache answers.
    const znVector marker[2] = {{9, 9, 9}, {8, 8, 8}};
    auto mark = [&] { SetOnEdge<znAtPoints>("E!PlnPnt", marker, 2); };
    auto fromCache = [&](int mode, int count, double tol) {
        znPolyline out;
        c->DisplayPolyline(out, mode, count, tol);
        return SameBits(out.Points()[0], marker[0]);
    };
    mark();
    EXPECT_TRUE(fromCache(1, 8, 0.1));
    mark();
    EXPECT_FALSE(fromCache(1, 6, 0.1));
    mark();
    EXPECT_FALSE(fromCache(0, 6, 0.1));
    // With a count of 1 the tolerance does not count.
    c->DisplayPolyline(pl, 1, 1, 0.5);
    mark();
    EXPECT_TRUE(fromCache(1, 1, 0.25));
    // A polyline cached without tolerance must not answer for the tolerance cached before.
    c->DisplayPolyline(pl, 1, 8, 0.1);
    c->DisplayPolyline(pl, 1, 8, 0.0);
    mark();
    EXPECT_FALSE(fromCache(1, 8, 0.1));
}

TEST_F(CurveBoxTest, PolygonModeTakesTheEdgesPolyline) {
    znShell* shell = build_->Shell();
    const std::vector<znVertex*> vs = build_->Vertices(shell, {{0, 0, 0}, {4, 0, 0}});
    build_->Face(shell, vs);
    build_->Cs(shell, 0);
    edge_ = build_->EdgeBetween(vs[0], vs[1]);
    const std::int32_t flag = 1;
    znAtDataPtr plm(new znAtInt("S@PgmPlm"));
    plm->SetValues(&flag, 1);
    shell->SetAttr(plm.Get(), znElem::kAttrDirect);
    const znVector points[3] = {{0, 0, 0}, {2, 3, 1}, {4, 0, 0}};
    const std::int32_t runs[4] = {0, 1, 2, -1};
    SetOnEdge<znAtPoints>("E@PlmPnt", points, 3);
    SetOnEdge<znAtInt>("E@PlmIdx", runs, 4);
    znCurve* c = new znCurve;
    c->OrFlags(znGeomElem::kOwned);
    TieCurve(edge_, c);

    zn_World->SetMode(0x8000, 1);
    znBox box;
    c->Box(box, 0);
    EXPECT_TRUE(SameBits(box.Max(), znVector(4, 3, 1)));
    znPolyline pl;
    c->Polyline(pl, 0, 0, 0.0);
    ASSERT_EQ(pl.Points().Size(), 3);
    EXPECT_TRUE(SameBits(pl.Points()[1], points[1]));
    EXPECT_EQ(pl.Runs().Size(), 4);

    zn_World->SetMode(0x8000, 0);
    c->Box(box, 0);
    EXPECT_TRUE(SameBits(box.Max(), znVector(4, 0, 0)));
}

}  // namespace
