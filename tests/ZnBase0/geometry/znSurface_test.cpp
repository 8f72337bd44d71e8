// The surface element on its own: planes made through the surface library, orientation,
// records, comparisons, copies, the refusals of a registered surface, the boxes of a free
// surface, and the slots of the surface library.
#include "znSurface.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "GeomTestWorld.h"
#include "SurfaceWorld.h"
#include "znBox.h"
#include "znCurve.h"
#include "znCvLine.h"
#include "znError.h"
#include "znLibProvider0.h"
#include "znPoint.h"
#include "znSfLib.h"
#include "znSfLib0.h"
#include "znSfPlane.h"
#include "znStr.h"

namespace {

using geomtest::SurfaceWorld;

// A plane over (ua, va) to (ub, vb) of the frame at origin with axes x and y.
znSurface PlaneAt(const znVector& origin, double ua, double va, double ub, double vb) {
    znSurface s;
    s.SetPlane(1.0, 1.0, origin, znVector(1, 0, 0), znVector(0, 1, 0), znVector(0, 0, 1), ua, va,
               ub, vb);
    return s;
}

std::string Record(const znSurface& s, int text) {
    int length = 0;
    const std::unique_ptr<char[]> buf = s.Write(text, length);
    return std::string(buf.get(), static_cast<std::size_t>(length));
}

// A text number needs a separator after it to end, as records have in a file.
std::string Terminated(const std::string& record, int text) {
    return text ? record + "\n" : record;
}

class SurfaceTest : public SurfaceWorld {};

TEST_F(SurfaceTest, APlaneEvaluatesAndAReversedOneTurnsOnlyItsNormal) {
    const znSurface plane = PlaneAt(znVector(0, 0, 5), 0, -1, 4, 3);
    ASSERT_NE(plane.Data(), nullptr);
    EXPECT_EQ(plane.DataClass(), znSfPlane::kClassCode);
    EXPECT_EQ(plane.DataKind(), 0);
    EXPECT_EQ(plane.Id(), 0);

    znSurface reversed;
    plane.ReversedCopy(reversed);
    EXPECT_EQ(reversed.IsReversed(), 1);
    EXPECT_EQ(reversed.Data(), plane.Data());

    znVector p[2], du[2], dv[2], n[2];
    plane.Evaluate(0.25, 0.5, &p[0], &du[0], &dv[0], &n[0]);
    reversed.Evaluate(0.25, 0.5, &p[1], &du[1], &dv[1], &n[1]);
    EXPECT_TRUE(Near(p[0], znVector(1, 1, 5)));
    EXPECT_TRUE(SameBits(p[0], p[1]));
    EXPECT_TRUE(SameBits(du[0], du[1]));
    EXPECT_TRUE(SameBits(dv[0], dv[1]));
    EXPECT_TRUE(SameBits(n[0], znVector(0, 0, 1)));
    EXPECT_TRUE(Near(n[1], znVector(0, 0, -1), 0.0));

    // The plane's own normal is the data's, whatever the element's orientation.
    znVector pn;
    ASSERT_NE(reversed.PlaneNormal(&pn), nullptr);
    EXPECT_TRUE(SameBits(pn, znVector(0, 0, 1)));

    double u = 0.0, v = 0.0, d = 0.0;
    EXPECT_EQ(reversed.ProjectPoint(znVector(2, 1, 7), nullptr, &u, &v, &d, 0, 0.0, 1, 0.5, 0.5),
              1);
    EXPECT_DOUBLE_EQ(u, 0.5);
    EXPECT_DOUBLE_EQ(v, 0.5);
    EXPECT_DOUBLE_EQ(d, 2.0);

    znVector origin, ud, vd, nn;
    double ul = 0.0, vl = 0.0;
    EXPECT_EQ(plane.Frame(&origin, &ud, &vd, &nn, &ul, &vl), 1);
    EXPECT_TRUE(Near(origin, znVector(0, -1, 5)));
    EXPECT_DOUBLE_EQ(ul, 4.0);
    EXPECT_DOUBLE_EQ(vl, 4.0);
    EXPECT_EQ(plane.IsEdgeDegenerate(0), 0);
}

TEST_F(SurfaceTest, ProfileAndIsoCurvesAreFreeCurves) {
    const znSurface plane = PlaneAt(znVector(), 0, 0, 2, 1);
    znCurve profile;
    znVector sweep;
    int kind = 0;
    EXPECT_EQ(plane.EdgeCurve(&profile, &sweep, &kind), 1);
    EXPECT_EQ(kind, 1);
    ASSERT_NE(profile.Data(), nullptr);
    EXPECT_EQ(profile.DataClass(), znCvLine::kClassCode);
    EXPECT_TRUE(Near(sweep, znVector(0, 1, 0)));
    znVector end;
    profile.EndPoint(&end);
    EXPECT_TRUE(Near(end, znVector(2, 0, 0)));
    // Without a curve to take it the answer stays.
    EXPECT_EQ(plane.EdgeCurve(nullptr, nullptr, nullptr), 1);

    znCurve iso;
    plane.IsoCurve(iso, znSfData::kDirU, 1.0);  // u = 1, v running
    ASSERT_NE(iso.Data(), nullptr);
    znVector s;
    iso.StartPoint(&s);
    iso.EndPoint(&end);
    EXPECT_TRUE(Near(s, znVector(2, 0, 0)));
    EXPECT_TRUE(Near(end, znVector(2, 1, 0)));
    EXPECT_GE(iso.Tolerance(), znEps::Current().ElemTol());

    // No data: an empty curve.
    const znSurface empty;
    empty.IsoCurve(iso, znSfData::kDirV, 0.0);
    EXPECT_EQ(iso.Data(), nullptr);
}

TEST_F(SurfaceTest, ASurfaceWithoutDataHasNoClassAndIsNotTheSameAsAnything) {
    const znSurface empty;
    const znSurface plane = PlaneAt(znVector(), 0, 0, 1, 1);
    EXPECT_EQ(empty.DataClass(), 0);
    EXPECT_EQ(empty.DataKind(), -1);
    EXPECT_EQ(empty.IsSame(empty, 1), 0);
    EXPECT_EQ(empty.IsSame(plane, 1), 0);
    EXPECT_EQ(plane.IsSame(empty, 1), 0);
    EXPECT_EQ(empty.Evaluate(0, 0, nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(empty.PlaneNormal(nullptr), nullptr);

    znSurface copy;
    empty.Copy(copy);
    EXPECT_EQ(copy.Data(), nullptr);
}

TEST_F(SurfaceTest, SameGeometry) {
    const znSurface a = PlaneAt(znVector(0, 0, 1), 0, 0, 2, 2);
    znSurface shared(a);
    znSurface clone;
    a.Copy(clone);
    ASSERT_NE(clone.Data(), a.Data());
    // The same rectangle with its parameters mirrored: the same points, other data.
    znSurface mirrored = PlaneAt(znVector(0, 0, 1), 2, 0, 0, 2);
    const znSurface elsewhere = PlaneAt(znVector(0, 0, 3), 0, 0, 2, 2);
    const znSurface tilted = [] {
        znSurface s;
        s.SetPlane(1, 1, znVector(), znVector(1, 0, 0), znVector(0, 0, 1), znVector(0, -1, 0), 0, 0,
                   2, 2);
        return s;
    }();

    const struct Case {
        const char* label;
        const znSurface& other;
        int without;
        int with;
    } cases[] = {
        {"one data object", shared, 1, 1},       {"an equal clone", clone, 1, 1},
        {"mirrored parameters", mirrored, 0, 1}, {"a parallel plane", elsewhere, 0, 0},
        {"a crossing plane", tilted, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(a.IsSame(c.other, 0), c.without);
        EXPECT_EQ(a.IsSame(c.other, 1), c.with);
        EXPECT_EQ(c.other.IsSame(a, 1), c.with);
    }
}

TEST_F(SurfaceTest, CopiesAndReversal) {
    znSurface a = PlaneAt(znVector(), 0, 0, 1, 1);
    const znSurface sharer(a);
    EXPECT_EQ(sharer.Data(), a.Data());
    EXPECT_EQ(a.Data()->RefCount(), 2u);

    znSurface deep;
    a.Copy(deep);
    EXPECT_NE(deep.Data(), a.Data());
    EXPECT_EQ(deep.Data()->RefCount(), 1u);

    // Reversing shared data works on a clone of its own; the reversed flag stays.
    a.Reverse();
    EXPECT_NE(a.Data(), sharer.Data());
    EXPECT_EQ(a.IsReversed(), 0);
    znVector na, ns;
    a.Evaluate(0.5, 0.5, nullptr, nullptr, nullptr, &na);
    sharer.Evaluate(0.5, 0.5, nullptr, nullptr, nullptr, &ns);
    EXPECT_TRUE(Near(na, -ns));

    znSurface twice;
    znSurface once;
    a.ReversedCopy(once);
    once.ReversedCopy(twice);
    EXPECT_EQ(twice.IsReversed(), 0);
    EXPECT_EQ(twice.Data(), a.Data());
}

TEST_F(SurfaceTest, ARegisteredSurfaceRefusesDirectChanges) {
    znSurface* reg = Keep(new znSurface);
    *reg = PlaneAt(znVector(), 0, 0, 1, 1);
    reg->SetId(model_->NextId(ZN_KIND_SURFACE));
    const znSurface other = PlaneAt(znVector(), 0, 0, 2, 2);
    const znSfData* before = reg->Data();
    const std::intptr_t words[8] = {};
    const struct Case {
        const char* label;
        std::function<void()> change;
        int line;
    } cases[] = {
        {"assignment", [&] { *reg = other; }, 1143},
        {"Reverse", [&] { reg->Reverse(); }, 2745},
        {"Read",
         [&] {
             int used = 0;
             reg->Read(1, "x", 1, used);
         },
         2788},
        {"SetPlaneByNormal", [&] { reg->SetPlaneByNormal(znVector(), znVector(0, 0, 1)); }, 2801},
        {"SetPlane",
         [&] {
             reg->SetPlane(1, 1, znVector(), znVector(1, 0, 0), znVector(0, 1, 0),
                           znVector(0, 0, 1), 0, 0, 1, 1);
         },
         2819},
        {"SetByAbsentModuleOp", [&] { reg->SetByAbsentModuleOp(words); }, 2849},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_TRUE(ThrowsAt<znErrPermElem>(c.change, "znSurface", c.line));
        EXPECT_EQ(reg->Data(), before);
    }
    // A free surface reaches the library's absent slot.
    znSurface free;
    EXPECT_TRUE(ThrowsAt<znErrNoModule>([&] { free.SetByAbsentModuleOp(words); }, "znSfLib", 41));
    EXPECT_EQ(free.Data(), nullptr);
    // So does the data's absent operation.
    const znSurface plane = PlaneAt(znVector(), 0, 0, 1, 1);
    EXPECT_THROW(plane.AbsentDataOp(0, 0, 0, 0, 0, 0), znErrNoModule);
}

TEST_F(SurfaceTest, ContainsPointAsksTheCrossLibrary) {
    const znSurface plane = PlaneAt(znVector(), 0, 0, 2, 2);
    const struct Case {
        znVector at;
        int answer;
    } cases[] = {{{1, 1, 0}, 2}, {{2, 1, 0}, 1}, {{1, 1, 1}, 0}, {{3, 1, 0}, 0}};
    for (const Case& c : cases) {
        znPoint p;
        p.SetPosition(c.at, 0.0);
        znPoint out;
        EXPECT_EQ(plane.ContainsPoint(p, &out), c.answer) << c.at.GetX() << " " << c.at.GetZ();
        EXPECT_EQ(out.Data() != nullptr, c.answer != 0);
    }
}

TEST_F(SurfaceTest, SetPlaneByNormal) {
    znSurface s;
    s.SetPlaneByNormal(znVector(1, 2, 3), znVector(0, 0, -1));
    ASSERT_NE(s.Data(), nullptr);
    znVector p, n;
    s.Evaluate(0, 0, &p, nullptr, nullptr, &n);
    EXPECT_TRUE(Near(p, znVector(1, 2, 3)));
    EXPECT_TRUE(Near(n, znVector(0, 0, -1)));
}

// ---- records -------------------------------------------------------------------------------

struct Mode {
    const char* name;
    int text;
    int swap;
};
const Mode kModes[] = {{"text", 1, 1}, {"binaryLE", 0, 1}, {"binaryBE", 0, 0}};

class SurfaceRecordTest : public SurfaceWorld, public ::testing::WithParamInterface<Mode> {
  protected:
    int Text() const { return GetParam().text; }
};

TEST_P(SurfaceRecordTest, RoundTrip) {
    const znStr::SwapScope order(*zn_Str, GetParam().swap);
    znSurface plane;
    PlaneAt(znVector(1.0 / 3.0, 2, 5), 0.1, -1.5, 4, 2.5).ReversedCopy(plane);
    znSurface ownedHeader;
    ownedHeader.OrFlags(znGeomElem::kOwned | znGeomElem::kReversed);
    const znSurface* sources[] = {&plane, &ownedHeader, nullptr};
    for (const znSurface* s : sources) {
        const znSurface empty;
        const znSurface& src = s != nullptr ? *s : empty;
        const std::string bytes = Record(src, Text());
        const std::string input = Terminated(bytes, Text());
        znSurface back;
        int used = 0;
        back.Read(Text(), input.data(), static_cast<int>(input.size()), used);
        EXPECT_EQ(used, static_cast<int>(bytes.size()));
        EXPECT_EQ(back.IsOwned(), src.IsOwned());
        EXPECT_EQ(back.IsReversed(), src.IsReversed());
        EXPECT_EQ(Record(back, Text()), bytes);
        if (src.Data() != nullptr) {
            ASSERT_NE(back.Data(), nullptr);
            EXPECT_EQ(back.Data()->IsSame(*src.Data(), 0.0), 1);
        } else {
            EXPECT_EQ(back.Data(), nullptr);
        }
        // Cut short anywhere: an empty surface and nothing used.
        for (std::size_t cut = 1; cut < bytes.size(); cut += Text() ? 5 : 3) {
            znSurface part;
            used = -1;
            part.Read(Text(), bytes.data(), static_cast<int>(cut), used);
            EXPECT_EQ(used, 0) << cut;
            EXPECT_EQ(part.Data(), nullptr) << cut;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, SurfaceRecordTest, ::testing::ValuesIn(kModes),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SurfaceTest, RecordHeaderAndItsRefusals) {
    znSurface owned;
    owned.OrFlags(znGeomElem::kOwned);
    EXPECT_EQ(Record(owned, 1), "\tsurface\t1\t0\t0");
    const znSurface plane = PlaneAt(znVector(), 0, 0, 1, 1);
    const std::string text = Record(plane, 1);
    EXPECT_EQ(text.substr(0, 15), "\tsurface\t0\t0\t1\n");
    EXPECT_EQ(text.substr(15, 8), "\tplane  ");

    const znSfLib0 lib;
    int used = -1;
    const struct Case {
        const char* label;
        std::string record;
        int owned, reversed, hasData, used;
    } reads[] = {
        {"class 0 with both flags", "surface\t1\t1\t0", 1, 1, 0, 13},
        {"class 1 drops the owned flag", "surface\t1\t1\t1" + text.substr(14), 0, 1, 1, -1},
        {"class 1 without data bytes", "surface\t0\t0\t1", 0, 0, 0, 0},
        {"cut after the tag", "surface", 0, 0, 0, 0},
    };
    for (const Case& c : reads) {
        SCOPED_TRACE(c.label);
        const std::string input = Terminated(c.record, 1);
        const znSurface s = lib.ReadRecord(1, input.data(), static_cast<int>(input.size()), used);
        EXPECT_EQ(s.IsOwned(), c.owned);
        EXPECT_EQ(s.IsReversed(), c.reversed);
        EXPECT_EQ(s.Data() != nullptr, c.hasData != 0);
        EXPECT_EQ(used, c.used < 0 ? static_cast<int>(c.record.size()) : c.used);
    }

    const std::string foreign = "surfase\t0\t0\t0\n";
    EXPECT_TRUE(ThrowsAt<znErrInvFormat>(
        [&] { lib.ReadRecord(1, foreign.data(), static_cast<int>(foreign.size()), used); },
        "znSfLib0Base", 55));
    // Gregory data is read through its own record, which refuses the plane's bytes.
    const std::string planeBytesAsPatch = "surface\t0\t0\t2" + text.substr(14) + "\n";
    EXPECT_TRUE(ThrowsAt<znErrInvFormat>(
        [&] {
            lib.ReadRecord(1, planeBytesAsPatch.data(), static_cast<int>(planeBytesAsPatch.size()),
                           used);
        },
        "znSfGreg3", 2163));
    // Classes this library cannot read, with data bytes following.
    for (const char* cls : {"3", "-1"}) {
        const std::string rec = std::string("surface\t0\t0\t") + cls + text.substr(14) + "\n";
        EXPECT_TRUE(ThrowsAt<znErrNoModule>(
            [&] { lib.ReadRecord(1, rec.data(), static_cast<int>(rec.size()), used); },
            "znSfLib0Base", 93))
            << cls;
    }
}

// ---- boxes of a free surface -------------------------------------------------------------

TEST_F(SurfaceTest, BoxesOfAFreePlane) {
    znSurface tilted;
    // The unit square turned about x, so that no two corners share all coordinates.
    const double c = 0.6, s = 0.8;
    tilted.SetPlane(1, 1, znVector(1, 2, 3), znVector(1, 0, 0), znVector(0, c, s),
                    znVector(0, -s, c), 0, 0, 2, 1);
    for (int level : {0, 1, 2}) {
        SCOPED_TRACE(level);
        znBox box;
        tilted.Box(box, 0, level);
        EXPECT_TRUE(Near(box.Min(), znVector(1, 2, 3), 1e-12));
        EXPECT_TRUE(Near(box.Max(), znVector(3, 2 + c, 3 + s), 1e-12));
        EXPECT_EQ(box.SpaceType(), znBox::kSpace3D);
        EXPECT_DOUBLE_EQ(box.Tolerance(), znEps::Current().ElemTol());
        // A free surface has no face: use-face changes nothing.
        znBox again;
        tilted.Box(again, 1, level);
        EXPECT_TRUE(SameBits(again.Min(), box.Min()));
        EXPECT_TRUE(SameBits(again.Max(), box.Max()));
    }
    // Without data: the point at the origin.
    znBox none;
    znSurface().Box(none, 1, 2);
    EXPECT_TRUE(SameBits(none.Min(), znVector()));
    EXPECT_TRUE(SameBits(none.Max(), znVector()));
}

// ---- the surface library -------------------------------------------------------------------

TEST_F(SurfaceTest, TheProviderMakesLevelZeroOnly) {
    std::unique_ptr<znSfLib> zero(zn_LibProvider0->SurfaceLibrary(0));
    EXPECT_NE(dynamic_cast<znSfLib0*>(zero.get()), nullptr);
    EXPECT_EQ(zn_LibProvider0->SurfaceLibrary(1), nullptr);
    EXPECT_NE(dynamic_cast<const znSfLib0*>(zn_World->SurfaceLibrary()), nullptr);
}

TEST_F(SurfaceTest, SlotsTheLibraryDoesNotProvide) {
    const znSfLib0 lib;
    const std::intptr_t w[8] = {};
    const znSurface s;
    const znArray<znBound> bounds{};
    int used = 0;
    const struct Case {
        int slot;
        std::function<void()> call;
        int line;
    } cases[] = {
        {5, [&] { lib.TessellateTrimmed(bounds, s, 0, 0, 0, 0, 0.0); }, 109},
        {6, [&] { lib.Reserved6(w); }, 97},
        {11, [&] { lib.Reserved11(w); }, 173},
        {12, [&] { lib.Reserved12(w); }, 162},
        {15, [&] { lib.Reserved15(w); }, 216},
        {16, [&] { lib.Reserved16(w); }, 195},
        {19, [&] { lib.Reserved19(w); }, 85},
        {20, [&] { lib.Reserved20(w); }, 73},
        {21, [&] { lib.Reserved21(w); }, 56},
        {22, [&] { lib.Reserved22(w); }, 41},
        {23, [&] { lib.Reserved23(w); }, 151},
        {24, [&] { lib.Reserved24(w); }, 141},
        {25, [&] { lib.Reserved25(w); }, 131},
        {26, [&] { lib.Reserved26(w); }, 120},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(ThrowsAt<znErrNoModule>(c.call, "znSfLib", c.line)) << "slot " << c.slot;
    }
    // A library that lacks the provided slots says so with lines of their own.
    const znSfLib bare;
    EXPECT_TRUE(ThrowsAt<znErrNoModule>([&] { bare.ReadRecord(1, "x", 1, used); }, "znSfLib", 201));
    EXPECT_TRUE(ThrowsAt<znErrNoModule>(
        [&] { bare.MakePlaneByNormal(znVector(), znVector(0, 0, 1)); }, "znSfLib", 203));
}

}  // namespace
