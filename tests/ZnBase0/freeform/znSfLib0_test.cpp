// The level-0 surface library's records and constructors for Gregory patches: surface
// element records of every data class read back, and patches made from explicit points.
#include <gtest/gtest.h>

#include <string>

#include "GeomLibWorld.h"
#include "GeomTestWorld.h"
#include "Greg3Kit.h"
#include "znError.h"
#include "znSfGreg3.h"
#include "znSfLib0.h"
#include "znSfPlane.h"
#include "znStr.h"
#include "znSurface.h"

namespace {

class SfLib0Test : public geomtest::LibWorld {};

std::string Record(const znSurface& s, int text) {
    int len = 0;
    const std::unique_ptr<char[]> buf = s.Write(text, len);
    return std::string(buf.get(), static_cast<std::size_t>(len));
}

// A text record needs white space after its last token to end it.
std::string Input(const std::string& record, int text) {
    return text ? record + "\n" : record;
}

const znSfGreg3* Patch(const znSurface& s) {
    return dynamic_cast<const znSfGreg3*>(s.Data());
}

struct Encoding {
    const char* name;
    int text;
    int swap;
};
constexpr Encoding kEncodings[] = {
    {"text", 1, 1}, {"low byte first", 0, 1}, {"high byte first", 0, 0}};

// A surface on Gregory data written by the element and read by the library gives the same
// points, twin flag and reversed flag, and takes exactly the record's bytes.
TEST_F(SfLib0Test, GregorySurfaceRecordsRoundTrip) {
    const znSfLib0 lib;
    znVector warped[20];
    greg3test::WarpedPoints(warped);
    for (const Encoding& enc : kEncodings) {
        const znStr::SwapScope order(*zn_Str, enc.swap);
        for (int twins : {0, 1}) {
            for (int reversed : {0, 1}) {
                SCOPED_TRACE(std::string(enc.name) + " twins " + std::to_string(twins) +
                             " reversed " + std::to_string(reversed));
                znSurface src = lib.MakeGregory(warped, twins);
                if (reversed) src.OrFlags(znGeomElem::kReversed);
                const std::string bytes = Record(src, enc.text);
                const std::string input = Input(bytes, enc.text);
                int used = -1;
                const znSurface back =
                    lib.ReadRecord(enc.text, input.data(), static_cast<int>(input.size()), used);
                EXPECT_EQ(used, static_cast<int>(bytes.size()));
                EXPECT_EQ(back.IsReversed(), reversed);
                EXPECT_EQ(back.IsOwned(), 0);
                EXPECT_EQ(back.DataClass(), znSfGreg3::kClassCode);
                const znSfGreg3* got = Patch(back);
                ASSERT_NE(got, nullptr);
                EXPECT_EQ(got->TwinsEqual(), Patch(src)->TwinsEqual());
                for (int i = 0; i < 20; ++i) {
                    if (enc.text) {
                        EXPECT_TRUE(Near(got->P(i), Patch(src)->P(i), 1e-14)) << i;
                    } else {
                        EXPECT_TRUE(SameBits(got->P(i), Patch(src)->P(i))) << i;
                    }
                }
                // What was read writes the same record again.
                EXPECT_EQ(Record(back, enc.text), bytes);
            }
        }
    }
}

// The library reads back the element records of all three data classes; a record cut
// anywhere inside its patch data gives an empty surface and no bytes, never a partial one.
TEST_F(SfLib0Test, RecordsOfEveryClassAndCutPatchRecords) {
    const znSfLib0 lib;
    znVector warped[20];
    greg3test::WarpedPoints(warped);
    znSurface bare;
    bare.OrFlags(znGeomElem::kOwned | znGeomElem::kReversed);
    const znSurface plane = lib.MakePlaneByNormal(znVector(1, 2, 3), znVector(0, 0, 1));
    const znSurface patch = lib.MakeGregory(warped, 0);
    const struct Case {
        const char* what;
        const znSurface* src;
        int dataClass;
    } cases[] = {{"no data", &bare, 0}, {"plane", &plane, 1}, {"Gregory", &patch, 2}};
    for (const Encoding& enc : kEncodings) {
        const znStr::SwapScope order(*zn_Str, enc.swap);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(enc.name) + " " + c.what);
            const std::string bytes = Record(*c.src, enc.text);
            const std::string input = Input(bytes, enc.text);
            int used = -1;
            const znSurface back =
                lib.ReadRecord(enc.text, input.data(), static_cast<int>(input.size()), used);
            EXPECT_EQ(used, static_cast<int>(bytes.size()));
            EXPECT_EQ(back.DataClass(), c.dataClass);
            EXPECT_EQ(back.IsOwned(), c.dataClass == 0 ? 1 : 0);
            EXPECT_EQ(back.IsReversed(), c.src->IsReversed());
        }
        // Cut inside the patch record: after its tag, inside the points, before the flag.
        const std::string bytes = Record(patch, enc.text);
        const std::size_t header = bytes.find("greg3");
        ASSERT_NE(header, std::string::npos);
        for (std::size_t cut : {header + 7, header + 200, bytes.size() - 2}) {
            SCOPED_TRACE(std::string(enc.name) + " cut at " + std::to_string(cut));
            int used = -1;
            const znSurface back =
                lib.ReadRecord(enc.text, bytes.data(), static_cast<int>(cut), used);
            EXPECT_EQ(used, 0);
            EXPECT_EQ(back.Data(), nullptr);
            EXPECT_EQ(back.IsReversed(), 0);
        }
    }
    // A class-2 record whose data is no patch record is a format error of the patch data.
    const std::string wrongData = "surface\t0\t0\t2\n\tgreg4  \t0\n";
    int used = -1;
    EXPECT_TRUE(ThrowsAt<znErrInvFormat>(
        [&] { lib.ReadRecord(1, wrongData.data(), static_cast<int>(wrongData.size()), used); },
        "znSfGreg3", 2163));
    EXPECT_EQ(used, 0);
}

// The patch holds the given points as the Gregory constructor takes them, and the surface
// passes through its corner points.
TEST_F(SfLib0Test, MakeGregoryHoldsThePointsItWasGiven) {
    const znSfLib0 lib;
    znVector warped[20];
    greg3test::WarpedPoints(warped);
    for (int flag : {0, 1}) {
        SCOPED_TRACE(flag);
        const znSurface s = lib.MakeGregory(warped, flag);
        EXPECT_EQ(s.Id(), 0);
        EXPECT_EQ(s.DataClass(), znSfGreg3::kClassCode);
        const znSfGreg3* p = Patch(s);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->TwinsEqual(), flag);
        for (int i = 0; i < 16; ++i)
            EXPECT_TRUE(SameBits(p->P(i), warped[i])) << i;
        const int inner[4] = {5, 6, 9, 10};
        for (int k = 0; k < 4; ++k) {
            EXPECT_TRUE(SameBits(p->P(16 + k), flag ? warped[inner[k]] : warped[16 + k])) << k;
        }
        const struct {
            double u, v;
            int corner;
        } corners[] = {{0, 0, 0}, {1, 0, 3}, {0, 1, 12}, {1, 1, 15}};
        for (const auto& c : corners) {
            znVector at;
            s.Evaluate(c.u, c.v, &at, nullptr, nullptr, nullptr);
            EXPECT_TRUE(Near(at, warped[c.corner], 1e-12)) << c.corner;
        }
    }
    // Two patches made from the same points share nothing.
    const znSurface a = lib.MakeGregory(warped, 0);
    const znSurface b = lib.MakeGregory(warped, 0);
    EXPECT_NE(a.Data(), b.Data());
}

}  // namespace
