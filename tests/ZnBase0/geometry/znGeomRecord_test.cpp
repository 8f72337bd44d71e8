// The "data   ", "line   " and "plane  " records in text and binary, in both byte orders.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "GeomTestWorld.h"
#include "znCvLine.h"
#include "znError.h"
#include "znPtData.h"
#include "znSfPlane.h"
#include "znStr.h"

namespace {

struct Mode {
    const char* name;
    int text;
    int swap;
};

const Mode kModes[] = {{"text", 1, 1}, {"binaryLE", 0, 1}, {"binaryBE", 0, 0}};

// A record as the file holds it: in text mode a separator follows it, since a text
// number ends only at white space.
std::string Framed(int text, const char* buf, int len) {
    std::string s(buf, static_cast<std::size_t>(len));
    if (text) s += '\n';
    return s;
}

// Values that survive the 16 significant digits of text mode unchanged, and values that
// need every bit in binary mode.
znVector Vec(int text, double x, double y, double z) {
    return text ? znVector(x, y, z) : znVector(x / 3.0, y / 7.0, z / 11.0);
}

std::unique_ptr<znSfPlane> MakePlane(int text) {
    auto p = std::make_unique<znSfPlane>();
    p->Init(2.0, 0.5, Vec(text, 1.5, -2.25, 3.0), znVector(0, 1, 0), znVector(0, 0, 1),
            znVector(1, 0, 0), 0.1, 0.75, -1.25, 0.2);
    return p;
}

class RecordTest : public GeomTestP<Mode> {
  protected:
    void SetUp() override {
        GeomTestP<Mode>::SetUp();
        swap_ = std::make_unique<znStr::SwapScope>(*zn_Str, GetParam().swap);
    }
    void TearDown() override {
        swap_.reset();
        GeomTestP<Mode>::TearDown();
    }
    int Text() const { return GetParam().text; }

  private:
    std::unique_ptr<znStr::SwapScope> swap_;
};

TEST_P(RecordTest, PointDataRoundTrip) {
    for (int space = 0; space <= 2; ++space) {
        const znPtData d(Vec(Text(), 0.1, -2.5, 1e-300), space);
        int len = 0;
        auto buf = d.Write(Text(), len);
        const std::string rec = Framed(Text(), buf.get(), len);
        int used = -1;
        const znPtData back(Text(), rec.data(), static_cast<int>(rec.size()), used);
        EXPECT_EQ(used, len);
        EXPECT_EQ(back.SpaceType(), space);
        EXPECT_EQ(back.ClassCode(), 0);
        EXPECT_TRUE(SameBits(back.Position(), d.Position()));
    }
}

TEST_P(RecordTest, LineRoundTrip) {
    const znCvLine line(Vec(Text(), 1.0, 2.0, 3.0), Vec(Text(), -4.5, 0.0, 6.25), 1);
    int len = 0;
    auto buf = line.Write(Text(), len);
    const std::string rec = Framed(Text(), buf.get(), len);
    int used = -1;
    const znCvLine back(Text(), rec.data(), static_cast<int>(rec.size()), used);
    EXPECT_EQ(used, len);
    EXPECT_EQ(back.ClassCode(), 1);
    EXPECT_EQ(back.SpaceType(), 1);
    EXPECT_TRUE(SameBits(back.P0(), line.P0()));
    EXPECT_TRUE(SameBits(back.P1(), line.P1()));
}

TEST_P(RecordTest, PlaneRoundTrip) {
    const auto made = MakePlane(Text());
    znSfPlane& plane = *made;
    plane.Reverse();
    int len = 0;
    auto buf = plane.Write(Text(), len);
    const std::string rec = Framed(Text(), buf.get(), len);
    int used = -1;
    const znSfPlane back(Text(), rec.data(), static_cast<int>(rec.size()), used);
    EXPECT_EQ(used, len);
    EXPECT_EQ(back.ClassCode(), 1);
    EXPECT_EQ(back.Orientation(), plane.Orientation());
    EXPECT_EQ(back.Check(), 0);
    EXPECT_EQ(back.IsSame(plane, 1e-300), 1);
    for (double u : {0.0, 0.3, 1.0}) {
        EXPECT_TRUE(SameBits(back.PointAt(u, 1.0 - u), plane.PointAt(u, 1.0 - u)));
    }
}

// Every record cut anywhere before its end reads nothing and throws nothing.
TEST_P(RecordTest, ShortBufferUsesNothing) {
    const znPtData d(znVector(1, 2, 3), 2);
    const znCvLine line(znVector(1, 2, 3), znVector(4, 5, 6));
    const auto plane = MakePlane(Text());
    struct Rec {
        const char* name;
        std::function<std::unique_ptr<char[]>(int&)> write;
        std::function<int(const char*, int)> read;  // bytes used
    };
    const Rec recs[] = {
        {"data", [&](int& n) { return d.Write(Text(), n); },
         [&](const char* b, int n) {
             int used = -1;
             znPtData x(Text(), b, n, used);
             return used;
         }},
        {"line", [&](int& n) { return line.Write(Text(), n); },
         [&](const char* b, int n) {
             int used = -1;
             znCvLine x(Text(), b, n, used);
             return used;
         }},
        {"plane", [&](int& n) { return plane->Write(Text(), n); },
         [&](const char* b, int n) {
             int used = -1;
             znSfPlane x(Text(), b, n, used);
             return used;
         }},
    };
    for (const Rec& r : recs) {
        int len = 0;
        auto buf = r.write(len);
        // Text mode: the unterminated record itself is short too, its last number
        // having no end inside the buffer.
        const int last = Text() ? len : len - 1;
        for (int n = 0; n <= last; ++n) {
            const std::string cut(buf.get(), static_cast<std::size_t>(n));
            EXPECT_EQ(r.read(cut.data(), n), 0) << r.name << " cut at " << n;
        }
        EXPECT_EQ(r.read(nullptr, 0), 0) << r.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, RecordTest, ::testing::ValuesIn(kModes),
                         [](const auto& info) { return std::string(info.param.name); });

class RecordLayoutTest : public GeomTest {};

// Binary sizes: 7-character tags padded to 8, ints 4, doubles 8, vectors 24. The space
// type follows the tag in the byte order of the codec's flag.
TEST_F(RecordLayoutTest, BinaryLayout) {
    const znPtData d(znVector(1, 2, 3), 1);
    const znCvLine line(znVector(), znVector(1, 0, 0), 2);
    const znSfPlane plane(znVector(), znVector(0, 0, 1));
    const unsigned char le[4] = {1, 0, 0, 0};
    const unsigned char be[4] = {0, 0, 0, 1};
    for (int swap : {1, 0}) {
        znStr::SwapScope scope(*zn_Str, swap);
        int len = 0;
        auto buf = d.Write(0, len);
        EXPECT_EQ(len, 36);
        EXPECT_EQ(std::string(buf.get(), 8), std::string("data   \0", 8));
        EXPECT_EQ(std::memcmp(buf.get() + 8, swap ? le : be, 4), 0);
        line.Write(0, len);
        EXPECT_EQ(len, 60);
        plane.Write(0, len);
        EXPECT_EQ(len, 140);
    }
}

TEST_F(RecordLayoutTest, TextLayout) {
    int len = 0;
    auto buf = znPtData(znVector(1, 2, 3), 2).Write(1, len);
    EXPECT_EQ(std::string(buf.get(), 12), "\tdata   \t2\n\t");
    buf = znCvLine(znVector(), znVector(1, 0, 0)).Write(1, len);
    const std::string line(buf.get(), static_cast<std::size_t>(len));
    EXPECT_EQ(line.rfind("\tline   \t0\n\t", 0), 0u);
    EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 2);
    buf = znSfPlane(znVector(), znVector(0, 0, 1)).Write(1, len);
    const std::string plane(buf.get(), static_cast<std::size_t>(len));
    EXPECT_EQ(plane.rfind("\tplane  \n\t", 0), 0u);
    // Tag line, four vector lines, the four doubles, then the code alone at the end.
    EXPECT_EQ(std::count(plane.begin(), plane.end(), '\n'), 6);
    EXPECT_EQ(plane.substr(plane.size() - 3), "\n\t0");
}

// Malformed records: each throws znErrInvFormat with the line of its check.
TEST_F(RecordLayoutTest, MalformedRecordsAreFormatErrors) {
    const std::string v = "\t0\t0\t0";
    const std::string frame = "\t0\t0\t0\n\t1\t0\t0\n\t0\t1\t0\n\t0\t0\t1";
    struct Case {
        const char* what;
        int reader;  // 0 data, 1 line, 2 plane
        std::string text;
        const char* file;
        int line;
    };
    const Case cases[] = {
        {"line record read as data", 0, "\tline   \t0\n" + v + "\n", "znPtData", 47},
        {"data record read as line", 1, "\tdata   \t0\n" + v + "\n", "znCvLine", 1122},
        {"line record read as plane", 2, "\tline   \t0\n" + v + "\n" + v + "\n", "znSfPlane", 1532},
        {"data space type 3", 0, "\tdata   \t3\n" + v + "\n", "znPtData", 52},
        {"data space type -1", 0, "\tdata   \t-1\n" + v + "\n", "znPtData", 52},
        {"line space type 4", 1, "\tline   \t4\n" + v + "\n" + v + "\n", "znCvLine", 1127},
        {"plane code 8", 2, "\tplane  \n" + frame + "\n\t0\t0\t1\t1\n\t8\n", "znSfPlane", 1540},
        {"plane code -1", 2, "\tplane  \n" + frame + "\n\t0\t0\t1\t1\n\t-1\n", "znSfPlane", 1540},
        {"non-finite position", 0, "\tdata   \t0\n\tnan\t0\t0\n", "znStr", 371},
        {"infinite end", 1, "\tline   \t0\n" + v + "\n\t0\tinf\t0\n", "znStr", 371},
    };
    for (const Case& c : cases) {
        const char* b = c.text.data();
        const int n = static_cast<int>(c.text.size());
        int used = 0;
        auto read = [&] {
            if (c.reader == 0) znPtData(1, b, n, used);
            if (c.reader == 1) znCvLine(1, b, n, used);
            if (c.reader == 2) znSfPlane(1, b, n, used);
        };
        EXPECT_TRUE(ThrowsAt<znErrInvFormat>(read, c.file, c.line)) << c.what;
    }
}

// The space type is checked in binary records too, in the reader's byte order.
TEST_F(RecordLayoutTest, BinarySpaceTypeOutOfRange) {
    for (int swap : {1, 0}) {
        znStr::SwapScope scope(*zn_Str, swap);
        int len = 0;
        auto buf = znPtData(znVector(1, 2, 3), 0).Write(0, len);
        std::string rec(buf.get(), static_cast<std::size_t>(len));
        rec[swap ? 8 : 11] = 4;
        int used = 0;
        EXPECT_TRUE(
            ThrowsAt<znErrInvFormat>([&] { znPtData(0, rec.data(), len, used); }, "znPtData", 52));
        rec[swap ? 8 : 11] = 2;
        znPtData ok(0, rec.data(), len, used);
        EXPECT_EQ(used, len);
        EXPECT_EQ(ok.SpaceType(), 2);
    }
}

}  // namespace
