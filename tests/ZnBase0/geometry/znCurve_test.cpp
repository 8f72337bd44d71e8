// Curve elements: orientation, owned data and its uses, derived curves, in-place changes
// and the "curve  " record.
#include "znCurve.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "GeomLibWorld.h"
#include "GeomTestWorld.h"
#include "znAtValues.h"
#include "znCvBez3.h"
#include "znCvLine.h"
#include "znError.h"
#include "znSfPlane.h"
#include "znStr.h"
#include "znVertex.h"

namespace {

using geomtest::LibWorld;

const znVector kBez[4] = {znVector(0, 0, 0), znVector(1, 2, 0), znVector(3, 2, 0),
                          znVector(4, -1, 0)};

znCurve Bezier(double tol = 0.0) {
    return znCurve(new znCvBez3(kBez[0], kBez[1], kBez[2], kBez[3]), tol);
}

using CurveTest = LibWorld;

TEST_F(CurveTest, AReversedCurveRunsAgainstItsData) {
    const znCurve fwd = Bezier();
    const znCurve rev = fwd.ReversedCopy();
    EXPECT_EQ(rev.Data(), fwd.Data());
    ASSERT_EQ(rev.IsReversed(), 1);

    znVector a, b;
    rev.StartPoint(&a);
    EXPECT_TRUE(SameBits(a, kBez[3]));
    rev.EndPoint(&a);
    EXPECT_TRUE(SameBits(a, kBez[0]));
    rev.StartTangent(&a);
    fwd.EndTangent(&b);
    EXPECT_TRUE(SameBits(a, -b));
    rev.EndTangent(&a);
    fwd.StartTangent(&b);
    EXPECT_TRUE(SameBits(a, -b));

    znVector p, d1, d2, q, e1, e2;
    rev.Evaluate(0.3, &p, &d1, &d2);
    fwd.Evaluate(0.7, &q, &e1, &e2);
    EXPECT_TRUE(SameBits(p, q));
    EXPECT_TRUE(SameBits(d1, -e1));
    EXPECT_TRUE(SameBits(d2, e2));

    // The arc length is signed; a reversed curve measures the same length forwards.
    EXPECT_DOUBLE_EQ(rev.ArcLength(0.0, 1.0), fwd.ArcLength(0.0, 1.0));
    EXPECT_GT(rev.ArcLength(0.0, 1.0), 0.0);
    EXPECT_DOUBLE_EQ(rev.ArcLength(0.2, 0.5), fwd.ArcLength(0.5, 0.8));

    // Projection: the start value is mapped in, the foot's parameter mapped back.
    fwd.Evaluate(0.8, &q, nullptr, nullptr);
    double t = -1.0;
    znVector foot;
    ASSERT_EQ(rev.ProjectPoint(q, &foot, &t, nullptr, 1, 0.0, 1, 0.2), 1);
    EXPECT_NEAR(t, 0.2, 1e-9);
    EXPECT_TRUE(Near(foot, q, 1e-9));

    znArray<double> ts;
    znArray<znVector> pts;
    rev.Sample(1, 8, &ts, &pts, 0.0);
    ASSERT_GT(ts.Size(), 2);
    ASSERT_EQ(ts.Size(), pts.Size());
    EXPECT_EQ(ts[0], 0.0);
    EXPECT_EQ(ts[ts.Size() - 1], 1.0);
    for (int i = 0; i < ts.Size(); ++i) {
        if (i > 0) {
            EXPECT_GT(ts[i], ts[i - 1]);
        }
        rev.Evaluate(ts[i], &p, nullptr, nullptr);
        EXPECT_TRUE(Near(pts[i], p, 1e-12)) << i;
    }
    // The control points stay in the data's order.
    const znArray<znVector> cps = rev.ControlPoints();
    ASSERT_EQ(cps.Size(), 4);
    EXPECT_TRUE(SameBits(cps[0], kBez[0]));
    EXPECT_EQ(rev.NumControlPoints(), 4);
}

// A U whose arms both hold a nearest point for a point inside it: the start value decides
// which one a projection finds.
TEST_F(CurveTest, AReversedCurveMapsTheProjectionStart) {
    const znCurve u(new znCvBez3(znVector(-1, 2, 0), znVector(-1, -2, 0), znVector(1, -2, 0),
                                 znVector(1, 2, 0)),
                    0.0);
    const znCurve rev = u.ReversedCopy();
    const znVector inside(0, 0.5, 0);
    for (const znCurve* c : {&u, &rev}) {
        SCOPED_TRACE(c->IsReversed() ? "reversed" : "forward");
        znVector foot;
        double t = -1.0;
        ASSERT_EQ(c->ProjectPoint(inside, &foot, &t, nullptr, 1, 0.0, 1, 0.2), 1);
        // Near the element's start, which is the data's end when reversed.
        EXPECT_LT(t, 0.5);
        EXPECT_EQ(foot.GetX() > 0.0, c->IsReversed() == 1);
        znVector at;
        c->Evaluate(t, &at, nullptr, nullptr);
        EXPECT_TRUE(Near(at, foot, 1e-9));
    }
}

TEST_F(CurveTest, ACurveWithoutDataAnswersNoGeometry) {
    const znCurve empty;
    znVector out(7, 7, 7);
    EXPECT_EQ(empty.StartPoint(&out), nullptr);
    EXPECT_TRUE(SameBits(out, znVector(7, 7, 7)));
    EXPECT_EQ(empty.ArcLength(0.0, 1.0), 0.0);
    EXPECT_EQ(empty.IsDegenerate(nullptr), 0);
    EXPECT_EQ(empty.ControlPoints().Size(), 0);
    EXPECT_EQ(empty.DataClass(), 1);
    EXPECT_EQ(empty.DataKind(), 0);
    // A line has no control points.
    const znCurve line(new znCvLine(znVector(), znVector(1, 0, 0)), 0.0);
    EXPECT_TRUE(ThrowsAt<znErrNoModule>([&] { line.NumControlPoints(); }, "znCvData", 69));
    EXPECT_THROW(line.AbsentDataOp(0, 0, 0), znErrNoModule);
}

TEST_F(CurveTest, AnOwnedCurveFollowsItsVertices) {
    znCurve* owned = OwnedEdgeCurve(znVector(0, 0, 0), znVector(2, 0, 0));
    znVector end;
    owned->EndPoint(&end);
    EXPECT_TRUE(SameBits(end, znVector(2, 0, 0)));
    EXPECT_EQ(owned->Data(), nullptr);  // dropped when the query's use ended
    EXPECT_EQ(owned->UseCount(), 0);

    edge_->SecondHalfEdge()->Vertex()->Point()->Data()->SetPosition(znVector(2, 5, 0));
    owned->EndPoint(&end);
    EXPECT_TRUE(SameBits(end, znVector(2, 5, 0)));
    EXPECT_EQ(owned->DataClass(), 1);

    // Its copy is a free curve on the current line, with the model's tolerance.
    model_->SetTolerance(4e-4);
    const znCurve copy(*owned);
    EXPECT_EQ(copy.IsOwned(), 0);
    ASSERT_NE(copy.Data(), nullptr);
    EXPECT_EQ(copy.Data()->ClassCode(), znCvLine::kClassCode);
    EXPECT_EQ(copy.Tolerance(), 4e-4);
    EXPECT_EQ(owned->Tolerance(), 4e-4);

    znPoint* start = nullptr;
    znPoint* finish = nullptr;
    owned->OwnerContext(&start, &finish, nullptr, nullptr);
    EXPECT_EQ(start, edge_->FirstHalfEdge()->Vertex()->Point());
    EXPECT_EQ(finish, edge_->SecondHalfEdge()->Vertex()->Point());
}

TEST_F(CurveTest, AnOwnedCurveNeedsThePointsOfItsVertices) {
    znCurve* owned = OwnedEdgeCurve(znVector(0, 0, 0), znVector(2, 0, 0));
    znVertex* v = edge_->SecondHalfEdge()->Vertex();
    znPoint* p = v->Point();
    v->SetPoint(nullptr);
    znVector end(7, 7, 7);
    EXPECT_TRUE(ThrowsAt<znErrInvEdge>([&] { owned->EndPoint(&end); }, "znCurve", 155));
    EXPECT_TRUE(SameBits(end, znVector(7, 7, 7)));
    // Nor does the normal of its loop take the missing point for the origin.
    EXPECT_TRUE(ThrowsAt<znErrInvEdge>([&] { edge_->FirstHalfEdge()->Loop()->Normal(); },
                                       "znCurve", 155));
    EXPECT_EQ(owned->UseCount(), 0);
    EXPECT_EQ(owned->Data(), nullptr);
    v->SetPoint(p);
    owned->EndPoint(&end);
    EXPECT_TRUE(SameBits(end, znVector(2, 0, 0)));

    // Attributes: the edge's, unless a change asks for the curve's own table.
    owned->SetAttr(new znAtInt("E#OnEdge"));
    owned->SetAttr(new znAtInt("C#Own"), znElem::kAttrDirect);
    EXPECT_TRUE(edge_->GetAttr("E#OnEdge"));
    EXPECT_FALSE(edge_->GetAttr("C#Own"));
    EXPECT_TRUE(owned->znElem::GetAttr("C#Own"));
    EXPECT_EQ(owned->GetAttrList().Size(), 1);
}

TEST_F(CurveTest, UsesOfOwnedDataAreCountedUpToFifteen) {
    znCurve* owned = OwnedEdgeCurve(znVector(0, 0, 0), znVector(2, 0, 0));
    owned->MakeOwnedData();
    ASSERT_NE(owned->Data(), nullptr);
    for (int i = 0; i < 15; ++i)
        owned->BeginUse();
    EXPECT_EQ(owned->UseCount(), 15);
    // A query needs a sixteenth use: refused, and nothing runs.
    znVector p(7, 7, 7);
    EXPECT_TRUE(ThrowsAt<znErrOverflow>([&] { owned->StartPoint(&p); }, "znCurve", 68));
    EXPECT_TRUE(SameBits(p, znVector(7, 7, 7)));
    EXPECT_EQ(owned->UseCount(), 15);
    for (int i = 0; i < 15; ++i)
        owned->EndUse();
    EXPECT_EQ(owned->Data(), nullptr);

    // Counting off: the line built by the first query stays.
    zn_World->SetMode(0x2, 1);
    owned->StartPoint(&p);
    const znCvData* line = owned->Data();
    ASSERT_NE(line, nullptr);
    for (int i = 0; i < 20; ++i)
        owned->StartPoint(&p);
    EXPECT_EQ(owned->UseCount(), 0);
    EXPECT_EQ(owned->Data(), line);
    owned->DropOwnedData();
    zn_World->SetMode(0x2, 0);
}

TEST_F(CurveTest, CopiesAndTheirTolerances) {
    zn_Eps->PushTolerance2(3e-6);
    const znCurve c = Bezier(2e-3);
    EXPECT_EQ(c.Copy(-1.0).Tolerance(), 2e-3);
    EXPECT_EQ(c.Copy(0.0).Tolerance(), 3e-6);
    EXPECT_EQ(c.Copy(5e-2).Tolerance(), 5e-2);
    EXPECT_EQ(c.Copy(0.0).Data(), c.Data());

    const znCurve deep = c.DeepCopy();
    ASSERT_NE(deep.Data(), nullptr);
    EXPECT_NE(deep.Data(), c.Data());
    EXPECT_EQ(deep.Data()->IsSame(*c.Data(), 0.0), 1);

    auto* plane = new znSfPlane(znVector(), znVector(0, 0, 1));
    const znCurve uvHolder = znCurve(new znCvLine(znVector(), znVector(1, 1, 0)), 0.0);
    znCurve uv(
        new znCvLine(znVector(0.1, 0.1, 0), znVector(0.9, 0.2, 0), znGeomData::kSpaceSurface),
        plane);
    EXPECT_EQ(uv.BaseSurfaceData(), plane);
    EXPECT_EQ(uv.Copy(0.5).BaseSurfaceData(), plane);
    EXPECT_EQ(uv.Copy(0.5).Tolerance(), 1e-9);

    // A head with two images: the chain copy drops the last ones, never the head.
    znCurve head = c;
    for (int i = 0; i < 2; ++i) {
        auto* img = new znCurve(uv);
        img->SetLink(head.Link());
        head.SetLink(img);
    }
    EXPECT_EQ(head.ReversedCopy().NextTemp()->IsReversed(), 1);
    const znCurve one = head.ChainCopy(1, -1.0);
    ASSERT_NE(one.NextTemp(), nullptr);
    EXPECT_EQ(one.NextTemp()->NextTemp(), nullptr);
    const znCurve alone = head.ChainCopy(5, 1e-2);
    EXPECT_EQ(alone.NextTemp(), nullptr);
    EXPECT_EQ(alone.Tolerance(), 1e-2);
    // Held by uv, the head's two images and the one image left in the chain copy; the
    // temporaries have let go.
    EXPECT_EQ(plane->RefCount(), 1u + 2u + 1u);
}

// Assignment shares the source's data, a deep copy clones it; both take the reversed flag,
// the tolerance, the images and the unrecorded attributes along, whatever the target held.
TEST_F(CurveTest, AssignmentsAndDeepCopiesTakeTheWholeSource) {
    struct Case {
        const char* name;
        bool reversed;
        bool attribute;
        int images;
        bool targetHeld;
    };
    const Case cases[] = {
        {"plain into a fresh curve", false, false, 0, false},
        {"reversed into a fresh curve", true, false, 0, false},
        {"with an attribute", false, true, 0, false},
        {"with two images", false, false, 2, false},
        {"plain into a curve holding its own", false, false, 0, true},
        {"reversed with images into a held curve", true, false, 2, true},
    };
    const znCurve uv(new znCvLine(znVector(0.1, 0.1, 0), znVector(0.9, 0.2, 0),
                                  znGeomData::kSpaceSurface),
                     new znSfPlane(znVector(), znVector(0, 0, 1)));
    const auto imagesOf = [](const znCurve& c) {
        int n = 0;
        for (const znCurve* i = c.NextTemp(); i != nullptr; i = i->NextTemp())
            ++n;
        return n;
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        znCurve source = k.reversed ? Bezier(2e-3).ReversedCopy() : Bezier(2e-3);
        if (k.attribute) source.SetAttr(new znAtInt("C#Note"), znElem::kAttrDirect);
        for (int i = 0; i < k.images; ++i) {
            auto* img = new znCurve(uv);
            img->SetLink(source.Link());
            source.SetLink(img);
        }
        for (const bool deep : {false, true}) {
            SCOPED_TRACE(deep ? "deep copy" : "assignment");
            znCurve target;
            if (k.targetHeld) {
                target = znCurve(new znCvLine(znVector(5, 5, 5), znVector(6, 5, 5)), 0.0);
                target.SetAttr(new znAtInt("C#Own"), znElem::kAttrDirect);
            }
            if (deep)
                source.CopyInto(target);
            else
                target = source;
            ASSERT_NE(target.Data(), nullptr);
            EXPECT_EQ(target.Data() == source.Data(), !deep);
            EXPECT_EQ(target.Data()->IsSame(*source.Data(), 0.0), 1);
            EXPECT_EQ(target.IsReversed(), source.IsReversed());
            EXPECT_EQ(target.Tolerance(), source.Tolerance());
            EXPECT_EQ(imagesOf(target), k.images);
            EXPECT_EQ(static_cast<bool>(target.znElem::GetAttr("C#Note")), k.attribute && !deep);
            EXPECT_EQ(static_cast<bool>(target.znElem::GetAttr("C#Own")), k.targetHeld);
            EXPECT_EQ(imagesOf(source), k.images);
        }
    }
}

TEST_F(CurveTest, InPlaceChangesLeaveSharersAlone) {
    znCurve a = Bezier();
    const znCurve b(a);
    a.SetAttr(new znAtInt("E#Note"), znElem::kAttrDirect);
    a.SetAttr(new znAtInt("E$Keep"), znElem::kAttrDirect | znElem::kAttrNoHook);
    a.Translate(znVector(0, 0, 1));
    EXPECT_NE(a.Data(), b.Data());
    znVector p;
    a.StartPoint(&p);
    EXPECT_TRUE(SameBits(p, znVector(0, 0, 1)));
    b.StartPoint(&p);
    EXPECT_TRUE(SameBits(p, kBez[0]));
    EXPECT_FALSE(a.GetAttr("E#Note"));  // the unrecorded attributes go
    EXPECT_TRUE(a.GetAttr("E$Keep"));

    // Unshared data changes in place.
    const znCvData* own = a.Data();
    a.Reverse();
    EXPECT_EQ(a.Data(), own);
    a.StartPoint(&p);
    EXPECT_TRUE(SameBits(p, kBez[3] + znVector(0, 0, 1)));

    znCurve empty;
    empty.Translate(znVector(1, 1, 1));
    EXPECT_EQ(empty.Data(), nullptr);
}

// ---- conic arcs through the element's setter ------------------------------------------------

TEST_F(CurveTest, ThreePointArcsAreConicBeziers) {
    znCurve quarter;
    quarter.SetThreePoint(znVector(1, 0, 0), znVector(1, 1, 0), znVector(0, 1, 0), 1.0, 0.0);
    const double k = 4.0 / 3.0 * (std::sqrt(2.0) - 1.0);
    const znArray<znVector> cp = quarter.ControlPoints();
    ASSERT_EQ(cp.Size(), 4);
    EXPECT_TRUE(Near(cp[1], znVector(1, k, 0), 1e-12));
    EXPECT_TRUE(Near(cp[2], znVector(k, 1, 0), 1e-12));
    znVector mid;
    quarter.Evaluate(0.5, &mid, nullptr, nullptr);
    EXPECT_NEAR(mid.Length(), 1.0, 1e-3);
}

// ---- the "curve  " record ---------------------------------------------------------------------

struct Mode {
    const char* name;
    int text;
    int swap;
};

class CurveRecordTest : public LibWorld, public ::testing::WithParamInterface<Mode> {
  protected:
    int Text() const { return GetParam().text; }
    std::string Written(const znCurve& c) const {
        int length = 0;
        const std::unique_ptr<char[]> buf = c.Write(Text(), length);
        return std::string(buf.get(), static_cast<std::size_t>(length)) + (Text() ? "\n" : "");
    }
    znCurve ReadBack(const std::string& bytes, int& used) const {
        znCurve back(new znCvLine(znVector(), znVector(9, 9, 9)), 0.0);
        back.Read(Text(), bytes.data(), static_cast<int>(bytes.size()), used);
        return back;
    }
};

TEST_P(CurveRecordTest, RoundTrips) {
    const znStr::SwapScope order(*zn_Str, GetParam().swap);
    const znCurve line(new znCvLine(znVector(1.0 / 3.0, 2, 3), znVector(4, 5, 6)), 2e-4);
    const znCurve bezier = Bezier(5e-3).ReversedCopy();
    const znCurve uv(new znCvBez3(kBez[0], kBez[1], kBez[2], kBez[3], znGeomData::kSpaceSurface),
                     static_cast<znGeomData*>(nullptr));
    znCurve reversedHeader;
    reversedHeader.OrFlags(znGeomElem::kReversed);
    for (const znCurve* c : {&line, &bezier, &uv, static_cast<const znCurve*>(&reversedHeader)}) {
        const std::string bytes = Written(*c);
        int used = -1;
        const znCurve back = ReadBack(bytes, used);
        EXPECT_EQ(used, static_cast<int>(bytes.size()) - Text());
        EXPECT_EQ(back.IsReversed(), c->IsReversed());
        EXPECT_EQ(back.IsOwned(), 0);
        EXPECT_EQ(back.Tolerance(), c->Tolerance());
        ASSERT_EQ(back.Data() != nullptr, c->Data() != nullptr);
        if (c->Data() == nullptr) continue;
        EXPECT_NE(back.Data(), c->Data());
        EXPECT_EQ(back.Data()->ClassCode(), c->Data()->ClassCode());
        EXPECT_EQ(back.SpaceType(), c->SpaceType());
        EXPECT_EQ(back.Data()->IsSame(*c->Data(), Text() ? 1e-15 : 0.0), 1);
        EXPECT_EQ(back.BaseSurfaceData(), nullptr);
    }
}

TEST_P(CurveRecordTest, AnOwnedCurveIsWrittenAsItsHeader) {
    const znStr::SwapScope order(*zn_Str, GetParam().swap);
    znCurve* owned = OwnedEdgeCurve(znVector(0, 0, 0), znVector(2, 0, 0));
    owned->OrFlags(znGeomElem::kReversed);
    zn_World->SetMode(0x2, 1);  // keep the line, so that the curve has data when written
    owned->MakeOwnedData();
    const std::string bytes = Written(*owned);
    if (Text()) {
        EXPECT_EQ(bytes, "\tcurve  \t1\t1\t0.000000000000000e+00\t0\n");
    }
    int used = -1;
    const znCurve back = ReadBack(bytes, used);
    EXPECT_EQ(used, static_cast<int>(bytes.size()) - Text());
    EXPECT_EQ(back.IsOwned(), 1);
    EXPECT_EQ(back.IsReversed(), 1);
    EXPECT_EQ(back.Data(), nullptr);
    // Its copy is the same header: there is no edge to give it a line.
    const znCurve copy(back);
    EXPECT_EQ(copy.IsOwned(), 1);
    EXPECT_EQ(copy.Data(), nullptr);
    owned->DropOwnedData();
    zn_World->SetMode(0x2, 0);
}

TEST_P(CurveRecordTest, ShortForeignAndUnknownRecords) {
    const znStr::SwapScope order(*zn_Str, GetParam().swap);
    const std::string bytes = Written(Bezier());
    for (std::size_t cut = 0; cut + (Text() ? 1 : 0) < bytes.size(); cut += Text() ? 5 : 4) {
        int used = -1;
        const znCurve back =
            ReadBack(std::string(bytes.data(), cut) + (Text() && cut > 0 ? "" : ""), used);
        EXPECT_EQ(used, 0) << cut;
        EXPECT_EQ(back.Data(), nullptr) << cut;
    }
    std::string foreign = bytes;
    foreign.replace(foreign.find("curve"), 5, "curvy");
    int used = -1;
    EXPECT_TRUE(ThrowsAt<znErrInvFormat>([&] { ReadBack(foreign, used); }, "znCvLib0", 129));

    // Data class 3 with a data record following: no library provides it.
    std::string unknown = bytes;
    const std::size_t classAt = Text() ? unknown.find("\t2\n") + 1 : 8 + 8 + 8;
    unknown[classAt] = Text() ? '3' : '\3';
    if (!Text() && GetParam().swap == 0) {
        unknown[classAt] = '\0';
        unknown[classAt + 3] = '\3';
    }
    EXPECT_TRUE(ThrowsAt<znErrNoModule>([&] { ReadBack(unknown, used); }, "znCvLib0", 174));
}

const Mode kModes[] = {{"text", 1, 1}, {"binaryLE", 0, 1}, {"binaryBE", 0, 0}};
INSTANTIATE_TEST_SUITE_P(Modes, CurveRecordTest, ::testing::ValuesIn(kModes),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
