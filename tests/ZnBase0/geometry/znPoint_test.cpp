// Point elements: tolerances, shared data, image chains, attributes, records and the
// refusals of registered points.
#include "znPoint.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "GeomLibWorld.h"
#include "GeomTestWorld.h"
#include "znAtValues.h"
#include "znCurve.h"
#include "znCvLine.h"
#include "znEps.h"
#include "znError.h"
#include "znStr.h"
#include "znVertex.h"

namespace {

using geomtest::LibWorld;

constexpr double kElemTol = 3e-6;  // distinct from the distance tolerance (1e-6)

class ElemTest : public LibWorld {
  protected:
    void SetUp() override {
        LibWorld::SetUp();
        zn_Eps->PushTolerance2(kElemTol);
        model_->SetTolerance(2.5e-4);
    }
};

// One table for both element classes: what an element reports as its tolerance.
TEST_F(ElemTest, ToleranceFollowsTheData) {
    const znVector p(1, 2, 3);
    auto line = [&] { return new znCvLine(p, znVector(4, 5, 6)); };
    const struct Case {
        const char* label;
        std::function<double()> tolerance;
        double expected;
    } cases[] = {
        {"3D point keeps its own", [&] { return znPoint(new znPtData(p), 1e-3).Tolerance(); },
         1e-3},
        {"3D point below the minimum", [&] { return znPoint(new znPtData(p), 1e-9).Tolerance(); },
         kElemTol},
        {"3D point, negative", [&] { return znPoint(new znPtData(p), -1.0).Tolerance(); },
         kElemTol},
        {"parametric point",
         [&] {
             return znPoint(new znPtData(p, znGeomData::kSpaceSurface),
                            static_cast<znGeomData*>(nullptr))
                 .Tolerance();
         },
         1e-9},
        {"point without data", [] { return znPoint(nullptr, 1e-3).Tolerance(); }, 1e-6},
        {"3D curve keeps its own", [&] { return znCurve(line(), 1e-3).Tolerance(); }, 1e-3},
        {"3D curve with tolerance 0", [&] { return znCurve(line(), 0.0).Tolerance(); }, kElemTol},
        {"parametric curve",
         [&] {
             return znCurve(new znCvLine(p, p * 2.0, znGeomData::kSpaceSurface),
                            static_cast<znGeomData*>(nullptr))
                 .Tolerance();
         },
         1e-9},
        {"curve without data", [] { return znCurve(nullptr, 1e-3).Tolerance(); }, 1e-6},
        {"owned curve: the model's",
         [&] {
             znCurve c(line(), 1e-3);
             c.OrFlags(znGeomElem::kOwned);
             c.AttachToOwner(model_);
             return c.Tolerance();
         },
         2.5e-4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(c.tolerance(), c.expected);
    }
}

TEST_F(ElemTest, CopiesShareTheDataAndCopyClonesIt) {
    auto* data = new znPtData(znVector(1, 2, 3));
    znPoint a(data, 1e-3);
    EXPECT_EQ(data->RefCount(), 1u);
    {
        const znPoint b(a);
        znPoint c;
        c = a;
        znPoint d;
        a.CopyWith(d, -1.0);
        EXPECT_EQ(data->RefCount(), 4u);
        EXPECT_EQ(d.Tolerance(), 1e-3);
        a.CopyWith(d, 0.0);
        EXPECT_EQ(d.Tolerance(), kElemTol);

        znPoint e;
        a.Copy(e);
        ASSERT_NE(e.Data(), nullptr);
        EXPECT_NE(e.Data(), data);
        EXPECT_EQ(e.Data()->RefCount(), 1u);
        EXPECT_TRUE(SameBits(e.Position(), a.Position()));
        EXPECT_EQ(e.Tolerance(), 1e-3);
        EXPECT_EQ(e.IsEqual(a), 1);
    }
    EXPECT_EQ(data->RefCount(), 1u);
}

// A 3D point with images t = 0.1, 0.2, 0.3 on one curve's data: the images' bases count
// the images alive.
class ImageTest : public ElemTest {
  protected:
    void SetUp() override {
        ElemTest::SetUp();
        curve_ = std::make_unique<znCurve>(new znCvLine(znVector(), znVector(1, 0, 0)), 0.0);
        base_ = curve_->Data();
    }
    znPoint Image(double t) const {
        return znPoint(new znPtData(znVector(t, 0, 0), znGeomData::kSpaceCurve), base_);
    }
    static std::vector<double> Params(const znPoint& head) {
        std::vector<double> ts;
        for (const znPoint* p = head.NextImage(); p != nullptr; p = p->NextImage()) {
            EXPECT_EQ(p->Head(), &head);
            ts.push_back(p->Position().GetX());
        }
        return ts;
    }

    std::unique_ptr<znCurve> curve_;
    znCvData* base_ = nullptr;
};

TEST_F(ImageTest, ChainsKeepTheirOrderThroughCopies) {
    znPoint head(new znPtData(znVector(5, 5, 5)), 1e-3);
    head.CopyInsert(head, Image(0.2), -1.0, 0);
    head.CopyInsert(head, Image(0.1), -1.0, 0);
    head.CopyInsert(head, Image(0.3), -1.0, 2);  // position = chain length: appends
    EXPECT_EQ(Params(head), (std::vector<double>{0.1, 0.2, 0.3}));
    EXPECT_EQ(head.Tolerance(), 1e-3);
    EXPECT_EQ(base_->RefCount(), 1u + 3u);

    // One step beyond the end: refused, the result untouched.
    znPoint result(new znPtData(znVector(7, 7, 7)), 0.0);
    EXPECT_TRUE(ThrowsAt<znErrInvNumber>([&] { head.CopyInsert(result, Image(0.4), -1.0, 4); },
                                         "znPoint", 703));
    EXPECT_EQ(result.Position().GetX(), 7.0);
    EXPECT_EQ(result.NextImage(), nullptr);

    {
        const znPoint copy(head);
        EXPECT_EQ(Params(copy), (std::vector<double>{0.1, 0.2, 0.3}));
        EXPECT_EQ(base_->RefCount(), 1u + 6u);
        znPoint without;
        head.CopyWith(without, -1.0);
        EXPECT_EQ(without.NextImage(), nullptr);
        // The image parameters are positions on the curve's data: the base is kept.
        EXPECT_EQ(copy.NextImage()->BaseCurve(), base_);
    }
    EXPECT_EQ(base_->RefCount(), 1u + 3u);
    head.Release();
    EXPECT_EQ(base_->RefCount(), 1u);
    EXPECT_EQ(head.Data(), nullptr);
}

TEST_F(ImageTest, AHeadTakesItsOwnImage) {
    znPoint head(new znPtData(znVector(5, 5, 5)), 1e-3);
    head.CopyInsert(head, Image(0.2), -1.0, 0);
    head.CopyInsert(head, Image(0.4), -1.0, 1);
    // Assigning the head one of its own images: the image is copied before the head
    // gives its chain up.
    head = *head.NextImage()->NextImage();
    EXPECT_EQ(head.SpaceType(), znGeomData::kSpaceCurve);
    EXPECT_EQ(head.Position().GetX(), 0.4);
    EXPECT_EQ(head.BaseCurve(), base_);
    EXPECT_EQ(head.NextImage(), nullptr);
    EXPECT_EQ(base_->RefCount(), 1u + 1u);
}

TEST_F(ImageTest, APointOnAReversedCurveCarriesTheMappedParameter) {
    znCurve reversed = curve_->ReversedCopy();
    znPoint p;
    p.SetOnCurve(reversed, 0.25);
    EXPECT_TRUE(Near(p.Position(), znVector(0.75, 0, 0)));
    const znPoint* image = p.NextImage();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->Position().GetX(), 0.75);
    EXPECT_EQ(image->SpaceType(), znGeomData::kSpaceCurve);
    EXPECT_EQ(image->BaseCurve(), base_);
    EXPECT_EQ(image->NextImage(), nullptr);
}

TEST_F(ElemTest, EqualityAndPlanes) {
    znPoint a(new znPtData(znVector(1, 2, 3)), 1e-3);
    const znPoint shared(a);
    znPoint near(new znPtData(znVector(1, 2, 3.0005)), 0.0);
    znPoint far(new znPtData(znVector(1, 2, 3.01)), 0.0);
    znPoint uv(new znPtData(znVector(1, 2, 3), znGeomData::kSpaceSurface),
               static_cast<znGeomData*>(nullptr));
    EXPECT_EQ(a.IsEqual(shared), 1);
    EXPECT_EQ(a.IsEqual(near), 1);  // within the larger of the two tolerances
    EXPECT_EQ(near.IsEqual(a), 1);
    EXPECT_EQ(a.IsEqual(far), 0);
    EXPECT_EQ(a.IsEqual(uv), 0);
    EXPECT_EQ(a.IsEqual(znPoint()), 0);
    EXPECT_EQ(znPoint().IsEqual(znPoint()), 1);
    EXPECT_EQ(a.IsOnPlane(znVector(0, 0, 3.0009), znVector(0, 0, 1)), 1);
    EXPECT_EQ(near.IsOnPlane(znVector(0, 0, 3), znVector(0, 0, 1)), 0);
}

TEST_F(ElemTest, CopiesTakeTheUnrecordedAttributesAlong) {
    znPoint a(new znPtData(znVector(1, 2, 3)), 0.0);
    for (const char* name : {"P#Note", "P!Cache", "P%Scratch"}) {
        a.SetAttr(new znAtInt(name), znElem::kAttrDirect | znElem::kAttrNoHook);
    }
    for (const char* name : {"P$User", "P@Kernel", "P^Temp"}) {
        a.SetAttr(new znAtInt(name), znElem::kAttrDirect | znElem::kAttrNoHook);
    }
    const znPoint b(a);
    for (const char* name : {"P#Note", "P!Cache", "P%Scratch"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(b.GetAttr(name));
        EXPECT_NE(b.GetAttr(name).Get(), a.GetAttr(name).Get());
    }
    for (const char* name : {"P$User", "P@Kernel", "P^Temp"}) {
        EXPECT_FALSE(b.GetAttr(name)) << name;
    }
}

TEST_F(ElemTest, ATiedPointKeepsItsAttributesOnTheVertex) {
    znCurve* curve = OwnedEdgeCurve(znVector(0, 0, 0), znVector(1, 0, 0));
    znVertex* v = edge_->FirstHalfEdge()->Vertex();
    znPoint* p = v->Point();
    p->SetAttr(new znAtInt("V#Shade"));
    EXPECT_TRUE(v->znElem::GetAttr("V#Shade"));
    EXPECT_EQ(p->AttrTable(), nullptr);
    EXPECT_TRUE(p->GetAttr("V#Shade"));
    // A change with flags stays on the element's own table.
    p->SetAttr(new znAtInt("P#Own"), znElem::kAttrDirect);
    EXPECT_TRUE(p->znElem::GetAttr("P#Own"));
    EXPECT_FALSE(v->GetAttr("P#Own"));
    EXPECT_FALSE(p->GetAttr("P#Own"));  // reading goes to the vertex

    curve->SetAttr(new znAtInt("E#Tag"));
    EXPECT_TRUE(edge_->GetAttr("E#Tag"));
    EXPECT_TRUE(curve->GetAttr("E#Tag"));
    EXPECT_EQ(curve->RemoveAttr("E#Tag").Get() != nullptr, true);
    EXPECT_FALSE(edge_->GetAttr("E#Tag"));
    EXPECT_EQ(p->OwnerSsElement(), nullptr);  // the shell has no shape element
}

TEST_F(ElemTest, VerticesAreWhereTheirPointsAre) {
    znCurve* owned = OwnedEdgeCurve(znVector(1, 2, 3), znVector(4, 5, 6));
    znVertex* v = edge_->FirstHalfEdge()->Vertex();
    znVertex* w = edge_->SecondHalfEdge()->Vertex();
    ASSERT_NE(v->Point(), nullptr);
    EXPECT_EQ(&v->Position(), &v->Point()->Data()->Position());
    EXPECT_TRUE(SameBits(w->Position(), znVector(4, 5, 6)));

    // Moving a vertex moves its point's data, and every point and curve built on it.
    w->SetPosition(znVector(7, 8, 9));
    EXPECT_TRUE(SameBits(w->Point()->Position(), znVector(7, 8, 9)));
    znVector end;
    owned->EndPoint(&end);
    EXPECT_TRUE(SameBits(end, znVector(7, 8, 9)));

    // A point sharing v's data (as a connected point would) moves with it.
    const znPoint sharer(*v->Point());
    v->SetPosition(znVector(0, 0, 1));
    EXPECT_TRUE(SameBits(sharer.Position(), znVector(0, 0, 1)));

    // Without a point a vertex sits at the origin and cannot be moved.
    znVertex bare(edge_->FirstHalfEdge()->Vertex()->Shell());
    EXPECT_TRUE(SameBits(bare.Position(), znVector()));
    EXPECT_THROW(bare.SetPosition(znVector(1, 1, 1)), znErrInvPoint);
}

TEST_F(ElemTest, RegisteredElementsRefuseDirectChanges) {
    znCurve line(new znCvLine(znVector(), znVector(1, 0, 0)), 0.0);
    znPoint point(new znPtData(znVector(1, 2, 3)), 1e-3);
    point.SetId(4);
    znCurve curve(new znCvLine(znVector(), znVector(0, 1, 0)), 0.0);
    curve.SetId(5);
    const znPoint other(new znPtData(znVector(9, 9, 9)), 0.0);
    const znVector bez[4] = {znVector(), znVector(1, 1, 0), znVector(2, 1, 0), znVector(3, 0, 0)};
    const std::intptr_t words[7] = {};
    int used = 0;
    const char rec[] = "\tpoint  \t1e-3\t0\n";
    const struct Case {
        const char* label;
        const char* unit;
        int line;
        std::function<void()> change;
    } cases[] = {
        {"point =", "znPoint", 409, [&] { point = other; }},
        {"point Read", "znPoint", 1231, [&] { point.Read(1, rec, sizeof rec - 1, used); }},
        {"SetPosition", "znPoint", 1243, [&] { point.SetPosition(znVector(), 0.0); }},
        {"SetUVFromVector", "znPoint", 1252, [&] { point.SetUVFromVector(znVector(), nullptr); }},
        {"SetTFromVector", "znPoint", 1261, [&] { point.SetTFromVector(znVector(), nullptr); }},
        {"SetUV", "znPoint", 1282, [&] { point.SetUV(0.5, 0.5, nullptr); }},
        {"SetT", "znPoint", 1291, [&] { point.SetT(0.5, nullptr); }},
        {"SetOnCurve", "znPoint", 1315, [&] { point.SetOnCurve(line, 0.5); }},
        {"curve =", "znCurve", 580, [&] { curve = line; }},
        {"Translate", "znCurve", 2299, [&] { curve.Translate(znVector(1, 0, 0)); }},
        {"Rotate", "znCurve", 2320, [&] { curve.Rotate(znVector(), znVector(0, 0, 1), 1.0); }},
        {"Reverse", "znCurve", 2404, [&] { curve.Reverse(); }},
        {"curve Read", "znCurve", 2425, [&] { curve.Read(1, rec, sizeof rec - 1, used); }},
        {"SetLine", "znCurve", 2437, [&] { curve.SetLine(znVector(), znVector(1, 1, 1), 0.0); }},
        {"SetBezier", "znCurve", 2458, [&] { curve.SetBezier(bez, 0.0); }},
        {"SetThreePoint", "znCurve", 2490,
         [&] { curve.SetThreePoint(bez[0], bez[1], bez[3], 1.0, 0.0); }},
        {"SetByAbsentModuleOp", "znCurve", 2525, [&] { curve.SetByAbsentModuleOp(words); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_TRUE(ThrowsAt<znErrPermElem>(c.change, c.unit, c.line));
    }
    EXPECT_TRUE(SameBits(point.Position(), znVector(1, 2, 3)));
    EXPECT_EQ(point.Tolerance(), 1e-3);
    znVector end;
    curve.EndPoint(&end);
    EXPECT_TRUE(SameBits(end, znVector(0, 1, 0)));
    point.SetId(0);
    curve.SetId(0);
    // Free, the setters go through the libraries.
    point.SetT(0.5, nullptr);
    EXPECT_EQ(point.SpaceType(), znGeomData::kSpaceCurve);
    EXPECT_TRUE(ThrowsAt<znErrNoModule>([&] { curve.SetByAbsentModuleOp(words); }, "znCvLib", 38));
}

// ---- the "point  " record -----------------------------------------------------------------

struct Mode {
    const char* name;
    int text;
    int swap;
};

class PointRecordTest : public LibWorld, public ::testing::WithParamInterface<Mode> {
  protected:
    int Text() const { return GetParam().text; }
    std::string Written(const znPoint& p) const {
        int length = 0;
        const std::unique_ptr<char[]> buf = p.Write(Text(), length);
        // In a file a separator follows every record.
        return std::string(buf.get(), static_cast<std::size_t>(length)) + (Text() ? "\n" : "");
    }
};

TEST_P(PointRecordTest, RoundTrips) {
    const znStr::SwapScope order(*zn_Str, GetParam().swap);
    const znVector at(1.0 / 3.0, -2.5, 1e-7);
    const znPoint space(new znPtData(at), 2e-4);
    const znPoint uv(new znPtData(znVector(0.25, 0.5, 0), znGeomData::kSpaceSurface),
                     static_cast<znGeomData*>(nullptr));
    const znPoint none;
    for (const znPoint* p : {&space, &uv, &none}) {
        const std::string bytes = Written(*p);
        znPoint back(new znPtData(znVector(9, 9, 9)), 0.0);
        int used = -1;
        back.Read(Text(), bytes.data(), static_cast<int>(bytes.size()), used);
        EXPECT_EQ(used, static_cast<int>(bytes.size()) - Text());
        EXPECT_EQ(back.SpaceType(), p->SpaceType());
        EXPECT_EQ(back.Tolerance(), p->Tolerance());
        ASSERT_EQ(back.Data() != nullptr, p->Data() != nullptr);
        if (p->Data() == nullptr) continue;
        EXPECT_NE(back.Data(), p->Data());
        if (Text()) {
            EXPECT_TRUE(Near(back.Position(), p->Position(), 1e-15));
        } else {
            EXPECT_TRUE(SameBits(back.Position(), p->Position()));
        }
        EXPECT_EQ(back.BaseSurface(), nullptr);
    }
}

TEST_P(PointRecordTest, ShortAndForeignRecords) {
    const znStr::SwapScope order(*zn_Str, GetParam().swap);
    const znPoint space(new znPtData(znVector(1, 2, 3)), 2e-4);
    const std::string bytes = Written(space);
    // Every cut short of the whole record reads as an empty point with 0 bytes used.
    for (std::size_t cut = 0; cut + (Text() ? 1 : 0) < bytes.size(); cut += Text() ? 7 : 4) {
        znPoint back(new znPtData(znVector(9, 9, 9)), 0.0);
        int used = -1;
        back.Read(Text(), bytes.data(), static_cast<int>(cut), used);
        EXPECT_EQ(used, 0) << cut;
        EXPECT_EQ(back.Data(), nullptr) << cut;
    }
    std::string foreign = bytes;
    foreign.replace(foreign.find("point"), 5, "pint ");
    znPoint back;
    int used = -1;
    EXPECT_TRUE(ThrowsAt<znErrInvFormat>(
        [&] { back.Read(Text(), foreign.data(), static_cast<int>(foreign.size()), used); },
        "znPtLib0", 50));
}

TEST_F(LibWorld, APointWithoutDataWritesNoTolerance) {
    int length = 0;
    const std::unique_ptr<char[]> buf = znPoint().Write(1, length);
    EXPECT_EQ(std::string(buf.get(), static_cast<std::size_t>(length)),
              "\tpoint  \t0.000000000000000e+00\t0");
    // Whatever tolerance the record carries, has-data 0 reads as a point without data.
    const std::string rec = "\tpoint  \t5.0e-02\t0\n";
    znPoint p;
    int used = 0;
    p.Read(1, rec.data(), static_cast<int>(rec.size()), used);
    EXPECT_EQ(used, static_cast<int>(rec.size()) - 1);
    EXPECT_EQ(p.Data(), nullptr);
    EXPECT_EQ(p.Tolerance(), 1e-6);
}

const Mode kModes[] = {{"text", 1, 1}, {"binaryLE", 0, 1}, {"binaryBE", 0, 0}};
INSTANTIATE_TEST_SUITE_P(Modes, PointRecordTest, ::testing::ValuesIn(kModes),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
