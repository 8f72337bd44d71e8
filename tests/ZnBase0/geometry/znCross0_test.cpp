// The level-0 cross library: point-point coincidence, points on curves, on surfaces and
// inside closed sequences of curves.
#include "znCross0.h"

#include <gtest/gtest.h>

#include <vector>

#include "CrossWorld.h"
#include "GeomTestWorld.h"
#include "znBound.h"
#include "znCvLine.h"
#include "znError.h"
#include "znPoint.h"
#include "znPtData.h"
#include "znSfPlane.h"
#include "znVertex.h"

namespace {

using geomtest::CrossWorld;

class CrossTest : public CrossWorld {
  protected:
    static const znCross& Cross() { return *zn_World->CrossLibrary(); }

    static znPoint At(const znVector& p, double tol = 0.0) {
        znPoint pt;
        pt.SetPosition(p, tol);
        return pt;
    }
    static znCurve Line(const znVector& a, const znVector& b) {
        return znCurve(new znCvLine(a, b), 0.0);
    }
    // The closed polygon through the corners, as line curves.
    static znBound Polygon(const std::vector<znVector>& corners) {
        znBound b;
        for (std::size_t i = 0; i < corners.size(); ++i)
            b.Insert(Line(corners[i], corners[(i + 1) % corners.size()]), -1);
        return b;
    }
    // The parameter of the first curve-parameter image of p; -1 without one.
    static double CurveImage(const znPoint& p) {
        for (const znPoint* i = p.NextImage(); i != nullptr; i = i->NextImage()) {
            if (i->SpaceType() == 2) return i->Position().GetX();
        }
        return -1.0;
    }
    static const znPoint* SurfaceImage(const znPoint& p) {
        for (const znPoint* i = p.NextImage(); i != nullptr; i = i->NextImage()) {
            if (i->SpaceType() == 1) return i;
        }
        return nullptr;
    }
};

TEST_F(CrossTest, TheLevelZeroLibraryIsTheWorldsCrossLibrary) {
    EXPECT_NE(dynamic_cast<const znCross0*>(zn_World->CrossLibrary()), nullptr);
}

TEST_F(CrossTest, CoincidentPointsMeetAtTheirWeightedMean) {
    const znVector a(1, 2, 3);
    const znVector b(1 + 0.5e-6, 2, 3);
    const znPoint pa = At(a, 1e-6);
    const znPoint pb = At(b, 3e-6);
    znPoint mean;
    ASSERT_EQ(Cross().PointPoint(pa, pb, &mean), 1);
    // The vaguer point pulls the mean towards itself by its tolerance.
    EXPECT_TRUE(Near(mean.Position(), a * 0.25 + b * 0.75, 1e-15));
    EXPECT_EQ(mean.Tolerance(), 3e-6);
    EXPECT_EQ(pa.Coincides(pb, nullptr), 1);

    // Apart: 0, and the given point is reset to an empty one.
    znPoint out = At(a);
    EXPECT_EQ(Cross().PointPoint(pa, At(znVector(1, 2, 4)), &out), 0);
    EXPECT_EQ(out.Data(), nullptr);

    // Parametric points meet on their base: the mean is a parameter point on it.
    auto* plane = new znSfPlane(znVector(), znVector(0, 0, 1));
    const znCurve holder(new znCvLine(znVector(), znVector(0, 1, 0), 1), plane);
    znPoint u1, u2;
    u1.SetUV(0.25, 0.5, plane);
    u2.SetUV(0.25, 0.5 + 1e-10, plane);
    ASSERT_EQ(Cross().PointPoint(u1, u2, &mean), 1);
    EXPECT_EQ(mean.SpaceType(), 1);
    EXPECT_EQ(mean.BaseSurface(), plane);
    EXPECT_TRUE(Near(mean.Position(), znVector(0.25, 0.5 + 0.5e-10, 0), 1e-15));
}

TEST_F(CrossTest, PointsOfDifferentSpacesOrBasesAreRefused) {
    auto* plane = new znSfPlane(znVector(), znVector(0, 0, 1));
    auto* other = new znSfPlane(znVector(), znVector(0, 0, 1));
    const znCurve h1(new znCvLine(znVector(), znVector(0, 1, 0), 1), plane);
    const znCurve h2(new znCvLine(znVector(), znVector(0, 1, 0), 1), other);
    const znCurve c1 = Line(znVector(), znVector(1, 0, 0));
    const znCurve c2 = Line(znVector(), znVector(1, 0, 0));
    znPoint uv1, uv2, t1, t2;
    uv1.SetUV(0.5, 0.5, plane);
    uv2.SetUV(0.5, 0.5, other);
    t1.SetT(0.5, c1.Data());
    t2.SetT(0.5, c2.Data());
    const znPoint xyz = At(znVector(0.5, 0.5, 0));
    const struct Case {
        const znPoint& a;
        const znPoint& b;
        int line;
    } cases[] = {{xyz, uv1, 56}, {uv1, t1, 56}, {uv1, uv2, 58}, {t1, t2, 60}};
    for (const Case& c : cases) {
        znPoint out = At(znVector());
        EXPECT_TRUE(
            ThrowsAt<znErrNorm>([&] { Cross().PointPoint(c.a, c.b, &out); }, "znCross0", c.line));
        // The coincidence point was reset before the check.
        EXPECT_EQ(out.Data(), nullptr) << c.line;
    }
}

TEST_F(CrossTest, APointOnAFreeCurve) {
    const znCurve line = Line(znVector(0, 0, 0), znVector(4, 0, 0));
    const znCurve reversed = line.ReversedCopy();
    const struct Case {
        const znCurve& curve;
        znVector at;
        int answer;
        double image;  // the image parameter, on the data
    } cases[] = {
        {line, {0, 0, 0}, 1, 0.0},     {line, {2, 0, 0}, 2, 0.5},      {line, {1, 0, 0}, 2, 0.25},
        {line, {4, 0, 0}, 1, 1.0},     {line, {5, 0, 0}, 0, -1.0},     {line, {2, 1, 0}, 0, -1.0},
        {reversed, {4, 0, 0}, 1, 1.0}, {reversed, {1, 0, 0}, 2, 0.25},
    };
    for (const Case& c : cases) {
        znPoint out;
        EXPECT_EQ(Cross().CurvePoint(c.curve, At(c.at), &out), c.answer) << c.at.GetX();
        if (c.answer == 0) {
            EXPECT_EQ(out.Data(), nullptr);
            continue;
        }
        EXPECT_TRUE(Near(out.Position(), c.at));
        EXPECT_NEAR(CurveImage(out), c.image, 1e-12) << c.at.GetX();
        EXPECT_EQ(out.NextImage()->BaseCurve(), line.Data());
        EXPECT_EQ(c.curve.ContainsPoint(At(c.at), nullptr), c.answer);
    }
}

TEST_F(CrossTest, AnImageOnTheCurveGivesTheParameter) {
    const znCurve line = Line(znVector(0, 0, 0), znVector(4, 0, 0));
    // An image that claims t 0.75 is believed even though the point projects elsewhere.
    znPoint image;
    image.SetT(0.75, line.Data());
    znPoint p;
    At(znVector(1, 0, 0)).CopyInsert(p, image, -1.0, 0);
    znPoint out;
    ASSERT_EQ(Cross().CurvePoint(line, p, &out), 2);
    EXPECT_DOUBLE_EQ(CurveImage(out), 0.75);
}

TEST_F(CrossTest, AFreeCurveHeadingAnImageChainIsNoEdge) {
    // The head's link names its first image: the point test must not take it for an edge.
    znCurve head = Line(znVector(0, 0, 0), znVector(4, 0, 0));
    auto* plane = new znSfPlane(znVector(), znVector(0, 0, 1));
    head.SetLink(new znCurve(new znCvLine(znVector(), znVector(1, 0, 0), 1), plane));
    ASSERT_NE(head.NextTemp(), nullptr);
    znPoint out;
    EXPECT_EQ(Cross().CurvePoint(head, At(znVector(0, 0, 0)), &out), 1);
    EXPECT_EQ(Cross().CurvePoint(head, At(znVector(3, 0, 0)), &out), 2);
    EXPECT_NEAR(CurveImage(out), 0.75, 1e-12);
    EXPECT_EQ(Cross().CurvePoint(head, At(znVector(5, 0, 0)), &out), 0);
}

TEST_F(CrossTest, APointOnARegisteredEdgeCurve) {
    znCurve* owned = OwnedEdgeCurve(znVector(0, 0, 0), znVector(2, 0, 0));
    const struct Case {
        znVector at;
        int answer;
        double image;
    } cases[] = {
        {{0, 0, 0}, 1, 0.0}, {{2, 0, 0}, 1, 1.0}, {{0.5, 0, 0}, 2, 0.25}, {{3, 0, 0}, 0, -1}};
    for (const Case& c : cases) {
        znPoint out;
        EXPECT_EQ(Cross().CurvePoint(*owned, At(c.at), &out), c.answer) << c.at.GetX();
        if (c.answer != 0) {
            EXPECT_NEAR(CurveImage(out), c.image, 1e-12) << c.at.GetX();
        }
        // The owned line lives only while the test uses it.
        EXPECT_EQ(owned->UseCount(), 0);
        EXPECT_EQ(owned->Data(), nullptr);
    }
    // The end points answer through the vertex points: the mean of the two points.
    const znPoint* vp = edge_->FirstHalfEdge()->Vertex()->Point();
    znPoint out;
    ASSERT_EQ(Cross().CurvePoint(*owned, At(znVector(1e-7, 0, 0), 1e-6), &out), 1);
    EXPECT_TRUE(Near(out.Position(), (vp->Position() + znVector(1e-7, 0, 0)) * 0.5, 1e-15));
}

TEST_F(CrossTest, CurvePointRefusals) {
    const znCurve line = Line(znVector(0, 0, 0), znVector(4, 0, 0));
    auto* plane = new znSfPlane(znVector(), znVector(0, 0, 1));
    const znCurve uv(new znCvLine(znVector(), znVector(1, 0, 0), 1), plane);
    znPoint onOther;
    auto* other = new znSfPlane(znVector(), znVector(0, 0, 1));
    const znCurve otherHolder(new znCvLine(znVector(), znVector(1, 0, 0), 1), other);
    onOther.SetUV(0.5, 0, other);

    // Data of a class that no level-0 library makes.
    struct Class3 : znCvLine {
        Class3() : znCvLine(znVector(), znVector(1, 0, 0)) { SetClassCode(3); }
    };
    const znCurve alien(new Class3, 0.0);

    EXPECT_TRUE(ThrowsAt<znErrInvSpType>([&] { Cross().CurvePoint(line, onOther, nullptr); },
                                         "znCross0", 108));
    EXPECT_TRUE(ThrowsAt<znErrInvSfData>([&] { Cross().CurvePoint(uv, onOther, nullptr); },
                                         "znCross0", 110));
    EXPECT_TRUE(ThrowsAt<znErrInvCvType>(
        [&] { Cross().CurvePoint(alien, At(znVector()), nullptr); }, "znCross0", 105));
}

TEST_F(CrossTest, ADegenerateClosedCurveIsAPoint) {
    const znCurve dot = Line(znVector(1, 1, 1), znVector(1, 1, 1));
    znPoint out;
    ASSERT_EQ(Cross().CurvePoint(dot, At(znVector(1, 1, 1)), &out), 1);
    EXPECT_DOUBLE_EQ(CurveImage(out), 0.5);
    EXPECT_EQ(Cross().CurvePoint(dot, At(znVector(1, 1, 2)), &out), 0);
}

TEST_F(CrossTest, PointsAgainstASquareAndASquareHole) {
    const znBound square = Polygon({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}});
    // The hole runs the other way round, as holes do.
    const znBound hole = Polygon({{1, 1, 0}, {1, 3, 0}, {3, 3, 0}, {3, 1, 0}});
    znArray<znBound> region;
    region.Append(square);
    region.Append(hole);
    znArray<znBound> plain;
    plain.Append(square);
    const struct Case {
        znVector at;
        int inSquare;
        int inRegion;
    } cases[] = {
        {{0.5, 0.5, 0}, 2, 2},
        {{2, 0, 0}, 1, 1},
        {{4, 4, 0}, 1, 1},
        {{5, 2, 0}, 0, 0},
        {{2, 2, 0}, 2, 0},
        {{1, 2, 0}, 2, 1},
        {{3.5, 2, 0}, 2, 2},
        {{-1, -1, 0}, 0, 0},
        // Off the plane: the point is classified by its projection.
        {{0.5, 0.5, 7}, 2, 2},
    };
    for (const Case& c : cases) {
        const znPoint p = At(c.at);
        znVector n;
        EXPECT_EQ(Cross().PointInSequence(square, p, nullptr, nullptr, 0, 0), c.inSquare)
            << c.at.GetX() << "," << c.at.GetY();
        EXPECT_EQ(Cross().ClassifyPoint(plain, p, nullptr, nullptr, 0, 0), c.inSquare);
        EXPECT_EQ(Cross().ClassifyPoint(region, p, nullptr, &n, 0, 0), c.inRegion)
            << c.at.GetX() << "," << c.at.GetY();
        if (c.inRegion != 0) {
            EXPECT_TRUE(Near(n, znVector(0, 0, 1)));
        }
    }
    // The boundary answer hands back the point found on the curve.
    znPoint out;
    ASSERT_EQ(Cross().ClassifyPoint(region, At(znVector(1, 2, 0)), &out, nullptr, 0, 0), 1);
    EXPECT_DOUBLE_EQ(CurveImage(out), 0.5);
    // Skipping the boundary test leaves the point on the side to the ray.
    EXPECT_NE(Cross().ClassifyPoint(plain, At(znVector(2, 4, 0)), nullptr, nullptr, 1, 1), 1);
}

TEST_F(CrossTest, ARayThroughACornerIsReplaced) {
    // The first ray is aimed at (8/13, 0) on the first side; from this point it passes
    // through the corner (0, 4) first, which would count one crossing too many.
    const znBound square = Polygon({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    const double m = 8.0 / 13.0;
    const znVector outside(m - 2.0 * m, 2.0, 0.0);
    EXPECT_EQ(Cross().PointInSequence(square, At(outside), nullptr, nullptr, 0, 1), 0);
    // Inside, a ray that leaves through a corner region is counted once.
    EXPECT_EQ(Cross().PointInSequence(square, At(znVector(m, 0.5, 0)), nullptr, nullptr, 0, 1), 2);
}

TEST_F(CrossTest, SequencesWithoutAreaOrOfAnotherSpace) {
    const znBound flat = Polygon({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
    znVector n(1, 1, 1);
    EXPECT_EQ(Cross().PointInSequence(flat, At(znVector(1, 1, 0)), nullptr, &n, 0, 0), 0);
    // A normal given as zero is replaced by the (zero) area normal and handed back.
    n = znVector();
    EXPECT_EQ(Cross().PointInSequence(flat, At(znVector(1, 1, 0)), nullptr, &n, 0, 0), 0);
    EXPECT_TRUE(n.IsZero(1e-15));
    // On one of the collinear curves it is still on the boundary.
    EXPECT_EQ(Cross().PointInSequence(flat, At(znVector(1.5, 0, 0)), nullptr, nullptr, 0, 0), 1);

    auto* plane = new znSfPlane(znVector(), znVector(0, 0, 1));
    const znCurve holder(new znCvLine(znVector(), znVector(0, 1, 0), 1), plane);
    znPoint uv;
    uv.SetUV(0.5, 0.5, plane);
    EXPECT_TRUE(ThrowsAt<znErrInvSpType>(
        [&] { Cross().PointInSequence(flat, uv, nullptr, nullptr, 0, 0); }, "znCross0", 457));
}

TEST_F(CrossTest, APointOnAFreePlane) {
    auto* plane = new znSfPlane;
    plane->Init(1.0, 1.0, znVector(), znVector(1, 0, 0), znVector(0, 1, 0), znVector(0, 0, 1), 0, 0,
                2, 2);
    const znSurface s(plane);
    const struct Case {
        znVector at;
        int answer;
        double u, v;
    } cases[] = {
        {{1, 0, 0}, 1, 0.5, 0.0},    {{2, 1, 0}, 1, 1.0, 0.5},    {{0.5, 2, 0}, 1, 0.25, 1.0},
        {{0, 1.5, 0}, 1, 0.0, 0.75}, {{0.5, 1, 0}, 2, 0.25, 0.5}, {{3, 1, 0}, 0, 0, 0},
        {{1, 1, 1}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        znPoint out;
        EXPECT_EQ(Cross().SurfacePoint(s, At(c.at), &out, 0), c.answer)
            << c.at.GetX() << "," << c.at.GetY();
        if (c.answer == 0) continue;
        const znPoint* img = SurfaceImage(out);
        ASSERT_NE(img, nullptr);
        EXPECT_EQ(img->BaseSurface(), plane);
        EXPECT_TRUE(Near(img->Position(), znVector(c.u, c.v, 0), 1e-12))
            << c.at.GetX() << "," << c.at.GetY();
    }
    znPoint uv;
    uv.SetUV(0.5, 0.5, plane);
    EXPECT_TRUE(ThrowsAt<znErrInvSpType>([&] { Cross().SurfacePoint(s, uv, nullptr, 0); },
                                         "znCross0", 257));

    // Data of a class that no level-0 library makes.
    struct Class3 : znSfPlane {
        Class3() : znSfPlane(znVector(), znVector(0, 0, 1)) { SetClassCode(3); }
    };
    const znSurface alien(new Class3);
    EXPECT_TRUE(ThrowsAt<znErrInvSfType>(
        [&] { Cross().SurfacePoint(alien, At(znVector()), nullptr, 0); }, "znCross0", 282));
}

TEST_F(CrossTest, APointOnAFaceWithAHole) {
    znShell* shell = build_->Shell();
    const std::vector<znVertex*> outer =
        build_->Vertices(shell, {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}});
    const std::vector<znVertex*> inner =
        build_->Vertices(shell, {{1, 1, 0}, {1, 3, 0}, {3, 3, 0}, {3, 1, 0}});
    znFace* face = build_->Face(shell, outer);
    build_->Loop(face, inner);
    // The faces on the other side of the loops give every edge its second half-edge.
    build_->Face(shell, {outer[0], outer[3], outer[2], outer[1]});
    build_->Face(shell, {inner[0], inner[3], inner[2], inner[1]});
    OwnedCurves(face);
    const znSurface* s = PlaneOnFace(face, 0, 0, 4, 4);

    const struct Case {
        znVector at;
        int answer;
        int outerOnly;
    } cases[] = {
        {{0.5, 0.5, 0}, 2, 0},
        {{2, 0, 0}, 1, 0},
        {{0, 0, 0}, 1, 0},
        {{2, 2, 0}, 0, 0},
        {{1, 2, 0}, 1, 0},
        {{5, 5, 0}, 0, 0},
        {{0.5, 0.5, 1}, 0, 0},
        // Only the outer loop: the hole is part of the face.
        {{2, 2, 0}, 2, 1},
        {{1, 2, 0}, 2, 1},
        {{2, 0, 0}, 1, 1},
    };
    for (const Case& c : cases) {
        znPoint out;
        EXPECT_EQ(Cross().SurfacePoint(*s, At(c.at), &out, c.outerOnly), c.answer)
            << c.at.GetX() << "," << c.at.GetY() << " outer only " << c.outerOnly;
        if (c.answer == 0) continue;
        const znPoint* img = SurfaceImage(out);
        ASSERT_NE(img, nullptr);
        EXPECT_TRUE(Near(img->Position(), c.at * 0.25, 1e-12));
    }
}

TEST_F(CrossTest, APointMadeOnASurfaceCarriesItsParameters) {
    auto* plane = new znSfPlane;
    plane->Init(1.0, 1.0, znVector(0, 0, 5), znVector(1, 0, 0), znVector(0, 1, 0),
                znVector(0, 0, 1), 0, 0, 4, 2);
    const znSurface s(plane);
    const znPoint p = znPoint::OnSurface(s, 0.25, 0.5);
    EXPECT_TRUE(Near(p.Position(), znVector(1, 1, 5)));
    EXPECT_EQ(p.Tolerance(), 1e-6);
    const znPoint* img = SurfaceImage(p);
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->BaseSurface(), plane);
    EXPECT_TRUE(SameBits(img->Position(), znVector(0.25, 0.5, 0)));
    // The point lies on the surface, and the test finds it there by its image.
    EXPECT_EQ(Cross().SurfacePoint(s, p, nullptr, 0), 2);

    EXPECT_THROW(znPoint::OnSurface(znSurface(), 0.5, 0.5), znErrInvSurface);
}

}  // namespace
