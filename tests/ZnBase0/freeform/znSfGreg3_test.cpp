// Gregory patch data: construction, the "greg3  " record, the box cache, boundary edges,
// comparisons and in-place motions.
#include "znSfGreg3.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "GeomTestWorld.h"
#include "Greg3Kit.h"
#include "znAtValues.h"
#include "znCvBez3.h"
#include "znError.h"
#include "znMatrix.h"
#include "znStr.h"

namespace {

using greg3test::PointAt;

using greg3test::WarpedPoints;

znSfGreg3 Patch() {
    znVector p[20];
    WarpedPoints(p);
    return znSfGreg3(p, 0);
}

bool HasBoxAttr(const znSfGreg3& g) {
    return static_cast<bool>(g.GetAttr(znSfGreg3::kBoxAttr));
}

class Greg3Test : public GeomTest {};

TEST_F(Greg3Test, Construction) {
    znVector p[20];
    WarpedPoints(p);
    // Flag set: the last four inputs are ignored, the twins copy their inner points.
    znVector junk[20];
    WarpedPoints(junk);
    for (int k = 16; k < 20; ++k)
        junk[k] = znVector(99, 99, 99);
    const znSfGreg3 bicubic(junk, 1);
    EXPECT_EQ(bicubic.TwinsEqual(), 1);
    EXPECT_EQ(bicubic.ClassCode(), 2);
    EXPECT_EQ(bicubic.SpaceType(), 0);
    EXPECT_EQ(bicubic.Type(), ZN_KIND_SF_DATA);
    EXPECT_EQ(bicubic.Id(), 0);
    EXPECT_EQ(bicubic.RefCount(), 0u);
    EXPECT_EQ(bicubic.Check(), 0);
    EXPECT_TRUE(SameBits(bicubic.P(16), p[5]));
    EXPECT_TRUE(SameBits(bicubic.P(19), p[10]));

    const znSfGreg3 general(p, 0);
    EXPECT_EQ(general.TwinsEqual(), 0);
    for (int i = 0; i < 20; ++i)
        EXPECT_TRUE(SameBits(general.P(i), p[i])) << i;

    // Flag 0 with twins equal to their inner points is recognised as bicubic, but any
    // difference, however small, is not.
    for (int k = 16; k < 20; ++k)
        p[k] = p[k == 16 ? 5 : k == 17 ? 6 : k == 18 ? 9 : 10];
    EXPECT_EQ(znSfGreg3(p, 0).TwinsEqual(), 1);
    p[18].Z() = std::nextafter(p[18].GetZ(), 1e9);
    EXPECT_EQ(znSfGreg3(p, 0).TwinsEqual(), 0);
}

TEST_F(Greg3Test, CloneIsFreshAndIndependent) {
    znSfGreg3 g = Patch();
    g.OrFlags(znSfGreg3::kExtrusionLow);
    g.Box(0.0);
    const std::unique_ptr<znSfData> c = g.Clone();
    ASSERT_TRUE(c);
    const auto& copy = dynamic_cast<const znSfGreg3&>(*c);
    EXPECT_EQ(copy.ClassCode(), 2);
    EXPECT_EQ(copy.TwinsEqual(), 0);
    EXPECT_EQ(copy.Flags() & znSfGreg3::kShapeCache, 0u);
    EXPECT_EQ(copy.AttrTable(), nullptr);
    EXPECT_EQ(copy.IsSame(g, 0.0), 1);
    g.Translate(znVector(1, 0, 0));
    EXPECT_EQ(copy.IsSame(g, 0.0), 0);
}

TEST_F(Greg3Test, CheckFindsAFlagThatLies) {
    // Only a record can claim equal twins that are not: the flag is taken as read.
    const znSfGreg3 g = Patch();
    int len = 0;
    const auto buf = g.Write(1, len);
    std::string rec(buf.get(), static_cast<std::size_t>(len));
    ASSERT_EQ(rec.substr(rec.size() - 2), "\t0");
    rec[rec.size() - 1] = '1';
    rec += '\n';
    int used = 0;
    const znSfGreg3 liar(1, rec.data(), static_cast<int>(rec.size()), used);
    ASSERT_GT(used, 0);
    EXPECT_EQ(liar.TwinsEqual(), 1);
    EXPECT_EQ(liar.Check(), -1);
    EXPECT_EQ(g.Check(), 0);
}

// ---- the "greg3  " record ----

class Greg3RecordTest : public RecordModeTest {
  protected:
    // Text keeps 16 significant digits: exact values there, every bit in binary.
    znSfGreg3 Sample(int innerTwins) const {
        znVector p[20];
        const double d = Text() ? 1.0 : 3.0;
        for (int i = 0; i < 20; ++i)
            p[i] = znVector((i + 0.25) / d, -1.5 * i, i % 3 == 0 ? 1e-300 : 2.5e12 / d);
        return znSfGreg3(p, innerTwins);
    }
};

TEST_P(Greg3RecordTest, RoundTrip) {
    for (int flag : {0, 1}) {
        const znSfGreg3 g = Sample(flag);
        int len = 0;
        const auto buf = g.Write(Text(), len);
        const std::string rec = Framed(buf, len);
        int used = -1;
        const znSfGreg3 back(Text(), rec.data(), static_cast<int>(rec.size()), used);
        EXPECT_EQ(used, len);
        EXPECT_EQ(back.ClassCode(), 2);
        EXPECT_EQ(back.TwinsEqual(), flag);
        for (int i = 0; i < 20; ++i)
            EXPECT_TRUE(SameBits(back.P(i), g.P(i))) << flag << " " << i;
    }
}

TEST_P(Greg3RecordTest, ShortRecordUsesNothing) {
    int len = 0;
    const auto buf = Sample(0).Write(Text(), len);
    const int last = Text() ? len : len - 1;
    for (int n = 0; n <= last; ++n) {
        const std::string cut(buf.get(), static_cast<std::size_t>(n));
        int used = -1;
        const znSfGreg3 x(Text(), cut.data(), n, used);
        EXPECT_EQ(used, 0) << "cut at " << n;
    }
}

TEST_P(Greg3RecordTest, AnotherTagIsAFormatError) {
    int len = 0;
    const auto buf = Sample(0).Write(Text(), len);
    const std::string good = Framed(buf, len);
    const std::size_t at = good.find("greg3");
    ASSERT_NE(at, std::string::npos);
    // Any character of the seven, the padding included.
    for (std::size_t k = 0; k < 7; ++k) {
        std::string rec = good;
        rec[at + k] = k == 6 ? 'x' : 'Q';
        int used = -1;
        EXPECT_TRUE(ThrowsAt<znErrInvFormat>(
            [&] { znSfGreg3(Text(), rec.data(), static_cast<int>(rec.size()), used); }, "znSfGreg3",
            2163))
            << k;
        EXPECT_EQ(used, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, Greg3RecordTest, ::testing::ValuesIn(kRecordModes),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Greg3Test, RecordLayout) {
    znVector p[20];
    for (int i = 0; i < 20; ++i)
        p[i] = znVector(i, 0, 0);
    const znSfGreg3 g(p, 0);
    int len = 0;
    auto buf = g.Write(1, len);
    const std::string text(buf.get(), static_cast<std::size_t>(len));
    EXPECT_EQ(text.rfind("\tgreg3  \n\t0.000000000000000e+00\t0", 0), 0u) << text;
    // A line for the tag, one for each point, one for the flag.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 21);
    EXPECT_EQ(text.substr(text.size() - 3), "\n\t0");
    // Binary: the tag padded to 8, 20 vectors of 24 bytes, the flag.
    for (int swap : {1, 0}) {
        znStr::SwapScope scope(*zn_Str, swap);
        buf = g.Write(0, len);
        EXPECT_EQ(len, 8 + 20 * 24 + 4);
        EXPECT_EQ(std::string(buf.get(), 8), std::string("greg3  \0", 8));
    }
}

TEST_F(Greg3Test, MalformedRecords) {
    std::string pts;
    for (int i = 0; i < 20; ++i)
        pts += "\t0\t0\t0";
    struct Case {
        const char* what;
        std::string text;
        const char* file;
        int line;
    };
    std::string nanPts = pts;
    nanPts.replace(nanPts.find("\t0", 30), 2, "\tnan");
    std::string infPts = pts;
    infPts.replace(infPts.rfind("\t0"), 2, "\t-inf");
    const Case cases[] = {
        {"bez3 tag", "\tbez3   \n" + pts + "\n\t0\n", "znSfGreg3", 2163},
        {"plane tag", "\tplane  \n" + pts + "\n\t0\n", "znSfGreg3", 2163},
        {"not a number", "\tgreg3  \n" + nanPts + "\n\t0\n", "znStr", 371},
        {"infinite", "\tgreg3  \n" + infPts + "\n\t0\n", "znStr", 371},
    };
    for (const Case& c : cases) {
        int used = -1;
        EXPECT_TRUE(ThrowsAt<znErrInvFormat>(
            [&] { znSfGreg3(1, c.text.data(), static_cast<int>(c.text.size()), used); }, c.file,
            c.line))
            << c.what;
    }
    // Binary: a stored NaN.
    int len = 0;
    auto buf = Patch().Write(0, len);
    std::string rec(buf.get(), static_cast<std::size_t>(len));
    const double nan = std::nan("");
    std::memcpy(&rec[8 + 24 * 7 + 16], &nan, 8);
    int used = -1;
    EXPECT_THROW(znSfGreg3(0, rec.data(), len, used), znErrInvFormat);
}

// ---- box cache ----

TEST_F(Greg3Test, BoxIsCachedAndDroppedByMotions) {
    znSfGreg3 g = Patch();
    EXPECT_FALSE(HasBoxAttr(g));
    const znBox b = g.Box(0.0);
    EXPECT_EQ(b.SpaceType(), 0);
    EXPECT_EQ(b.Tolerance(), 1e-6);
    for (int i = 0; i < 20; ++i) {
        for (int c = 0; c < 3; ++c) {
            EXPECT_LE(b.Min()[c], g.P(i)[c]);
            EXPECT_GE(b.Max()[c], g.P(i)[c]);
        }
    }
    ASSERT_TRUE(HasBoxAttr(g));
    // The second answer comes from the attribute: a doctored cache shows through.
    const znVector fake[2] = {znVector(5, 5, 5), znVector(-5, -5, -5)};
    znAtDataPtr doctored(new znAtVector(znSfGreg3::kBoxAttr));
    doctored->SetValues(fake, 2);
    g.SetAttr(doctored.Get(), znElem::kAttrDirect);
    const znBox c = g.Box(0.25);
    EXPECT_TRUE(SameBits(c.Min(), znVector(-5, -5, -5)));
    EXPECT_TRUE(SameBits(c.Max(), znVector(5, 5, 5)));
    EXPECT_EQ(c.Tolerance(), 0.25);

    // Reverse and RotateParameters keep the cache; every transform drops it.
    g.Reverse();
    g.RotateParameters(1);
    EXPECT_TRUE(HasBoxAttr(g));
    g.Translate(znVector(10, 0, 0));
    EXPECT_FALSE(HasBoxAttr(g));
    const znBox moved = g.Box(0.0);
    EXPECT_DOUBLE_EQ(moved.Min().GetX(), b.Min().GetX() + 10.0);

    // The twins count only when they are not known to equal their inner points.
    znVector p[20];
    WarpedPoints(p);
    p[16] = znVector(100, 100, 100);
    EXPECT_LT(znSfGreg3(p, 1).Box(0.0).Max().GetX(), 50.0);
    EXPECT_EQ(znSfGreg3(p, 0).Box(0.0).Max().GetX(), 100.0);
}

TEST_F(Greg3Test, TransformsMoveAllPointsAndClearCaches) {
    const znSfGreg3 ref = Patch();
    const znVector c(0.5, -1.0, 2.0);
    const znVector axis(0.0, 0.0, 1.0);
    znMatrix m;
    m.SetIdentity();
    m.Translate(c);
    struct Case {
        const char* what;
        std::function<void(znSfGreg3&)> op;
        std::function<znVector(znVector)> map;
    };
    const Case cases[] = {
        {"translate", [&](znSfGreg3& g) { g.Translate(c); }, [&](znVector p) { return p + c; }},
        {"scale", [&](znSfGreg3& g) { g.Scale(c, 2.5); },
         [&](znVector p) { return c + (p - c) * 2.5; }},
        {"rotate", [&](znSfGreg3& g) { g.Rotate(c, axis, 0.7); },
         [&](znVector p) {
             p.RotateAbout(c, axis, 0.7);
             return p;
         }},
        {"mirror", [&](znSfGreg3& g) { g.Mirror(c, axis); },
         [&](znVector p) { return znVector(p.GetX(), p.GetY(), 4.0 - p.GetZ()); }},
        {"transform", [&](znSfGreg3& g) { g.Transform(m); }, [&](znVector p) { return p + c; }},
    };
    for (const Case& k : cases) {
        znSfGreg3 g = Patch();
        g.OrFlags(znSfGreg3::kShapeCache);
        g.Box(0.0);
        k.op(g);
        EXPECT_EQ(g.Flags() & znSfGreg3::kShapeCache, 0u) << k.what;
        EXPECT_FALSE(HasBoxAttr(g)) << k.what;
        for (int i = 0; i < 20; ++i)
            EXPECT_TRUE(Near(g.P(i), k.map(ref.P(i)), 1e-12)) << k.what << " " << i;
    }
}

// ---- parameter motions ----

TEST_F(Greg3Test, ReverseTransposesTheParameters) {
    const znSfGreg3 ref = Patch();
    znSfGreg3 g = Patch();
    g.OrFlags(znSfGreg3::kShapeCache);
    g.Reverse();
    EXPECT_EQ(g.Flags() & znSfGreg3::kShapeCache, 0u);
    for (double u : {0.0, 0.3, 0.5, 1.0}) {
        for (double v : {0.0, 0.2, 0.9, 1.0})
            EXPECT_TRUE(Near(PointAt(g, u, v), PointAt(ref, v, u), 1e-12)) << u << " " << v;
    }
    g.Reverse();
    for (int i = 0; i < 20; ++i)
        EXPECT_TRUE(SameBits(g.P(i), ref.P(i))) << i;
}

TEST_F(Greg3Test, RotateParametersTurnsTheSquare) {
    const znSfGreg3 ref = Patch();
    znSfGreg3 g = Patch();
    g.OrFlags(znSfGreg3::kRevolutionHigh);
    g.RotateParameters(1);
    EXPECT_EQ(g.Flags() & znSfGreg3::kShapeCache, 0u);
    EXPECT_TRUE(SameBits(g.P(0), ref.P(3)));
    for (double u : {0.0, 0.3, 0.5, 1.0}) {
        for (double v : {0.0, 0.2, 0.9, 1.0})
            EXPECT_TRUE(Near(PointAt(g, u, v), PointAt(ref, 1.0 - v, u), 1e-12)) << u << " " << v;
    }
    for (int k = 0; k < 3; ++k)
        g.RotateParameters(1);
    for (int i = 0; i < 20; ++i)
        EXPECT_TRUE(SameBits(g.P(i), ref.P(i))) << i;

    znSfGreg3 a = Patch();
    znSfGreg3 b = Patch();
    a.RotateParameters(-1);
    b.RotateParameters(3);
    znSfGreg3 c = Patch();
    c.RotateParameters(0);
    for (int i = 0; i < 20; ++i) {
        EXPECT_TRUE(SameBits(a.P(i), b.P(i))) << i;
        EXPECT_TRUE(SameBits(c.P(i), ref.P(i))) << i;
    }
}

// ---- edges, control points, comparisons ----

TEST_F(Greg3Test, EdgesAndIsoCurves) {
    const znSfGreg3 g = Patch();
    const int edges[4][4] = {{0, 4, 8, 12}, {3, 7, 11, 15}, {0, 1, 2, 3}, {12, 13, 14, 15}};
    const struct {
        int dir;
        double t;
        int edge;
    } isos[] = {{1, 0.0, 1}, {1, 1.0, 2}, {3, 0.0, 3}, {3, 1.0, 4}};
    for (const auto& iso : isos) {
        const std::unique_ptr<znCvData> c = g.IsoCurve(iso.dir, iso.t);
        const auto& bez = dynamic_cast<const znCvBez3&>(*c);
        EXPECT_EQ(bez.ClassCode(), 2);
        EXPECT_EQ(bez.SpaceType(), 0);
        for (int k = 0; k < 4; ++k)
            EXPECT_TRUE(SameBits(bez.P(k), g.P(edges[iso.edge - 1][k]))) << iso.edge;
    }
    EXPECT_TRUE(ThrowsAt<znErrInvSfType>([&] { g.IsoCurve(1, 0.5); }, "znSfGreg3", 1707));
    EXPECT_TRUE(ThrowsAt<znErrInvSfType>([&] { g.IsoCurve(3, -0.0 + 1e-300); }, "znSfGreg3", 1707));

    EXPECT_EQ(g.IsEdgeDegenerate(1, 0.0), 0);
    // Edge 5 has four zero points.
    EXPECT_EQ(g.IsEdgeDegenerate(5, 0.0), -1);
    znVector q(7, 7, 7);
    EXPECT_EQ(g.EdgeDegeneratePoint(3, &q, 0.0), 0);
    EXPECT_TRUE(SameBits(q, znVector(7, 7, 7)));

    znVector p[20];
    WarpedPoints(p);
    for (int i = 1; i < 4; ++i)
        p[i] = p[0] + znVector(0, 1e-8 * i, 0);
    const znSfGreg3 collapsed(p, 0);
    EXPECT_EQ(collapsed.IsEdgeDegenerate(3, 0.0), -1);
    EXPECT_EQ(collapsed.IsEdgeDegenerate(3, 1e-9), 0);
    EXPECT_EQ(collapsed.EdgeDegeneratePoint(3, &q, 0.0), 1);
    EXPECT_TRUE(Near(q, p[0], 1e-7));
}

TEST_F(Greg3Test, ControlPointsAndCounts) {
    const znSfGreg3 g = Patch();
    znVector out;
    const struct {
        int i, j, which, index;
    } cases[] = {{1, 1, 1, 5},  {1, 1, 3, 16}, {2, 1, 0, 17}, {1, 2, 3, 18},
                 {2, 2, 3, 19}, {2, 2, 1, 10}, {0, 0, 3, 0},  {3, 3, 3, 15}};
    for (const auto& c : cases) {
        EXPECT_EQ(g.ControlPoint(&out, c.i, c.j, c.which), &out);
        EXPECT_TRUE(SameBits(out, g.P(c.index))) << c.i << c.j << c.which;
    }
    znVector p[20];
    WarpedPoints(p);
    const znArray<znVector> all = znSfGreg3(p, 1).ControlPoints();
    ASSERT_EQ(all.Size(), 20);
    EXPECT_TRUE(SameBits(all[16], p[5]));
    EXPECT_EQ(g.NumControlPoints(1), 4);
    EXPECT_EQ(g.NumBoundaryEdges(), 4);
    EXPECT_EQ(g.Degree(1), 3);
}

TEST_F(Greg3Test, IsSame) {
    const znSfGreg3 g = Patch();
    znVector p[20];
    WarpedPoints(p);
    p[19] += znVector(0, 0, 1e-3);
    const znSfGreg3 twinOff(p, 0);
    EXPECT_EQ(g.IsSame(twinOff, 1e-4), 0);
    EXPECT_EQ(g.IsSame(twinOff, 1e-2), 1);
    // With equal twins only the grid counts; a different twin flag never matches.
    WarpedPoints(p);
    const znSfGreg3 bicubic(p, 1);
    EXPECT_EQ(g.IsSame(bicubic, 1.0), 0);
    EXPECT_EQ(bicubic.IsSame(znSfGreg3(p, 1), 0.0), 1);
}

TEST_F(Greg3Test, UnsupportedOperations) {
    const znSfGreg3 g = Patch();
    int ok = 7;
    EXPECT_TRUE(ThrowsAt<znErrInvSfType>([&] { g.Split(1, 0.0, 0.5, &ok, nullptr, nullptr); },
                                         "znSfGreg3", 1636));
    EXPECT_TRUE(ThrowsAt<znErrInvSfType>([&] { g.SubSurface(1, 0.0, 0.5, &ok, nullptr, nullptr); },
                                         "znSfGreg3", 1660));
    EXPECT_TRUE(ThrowsAt<znErrInvSfType>(
        [&] { g.Join(1, nullptr, nullptr, &ok, nullptr, nullptr); }, "znSfGreg3", 1684));
    znVector out;
    EXPECT_THROW(g.Origin(&out), znErrNoModule);
    EXPECT_THROW(g.Orientation(), znErrNoModule);
}

}  // namespace
