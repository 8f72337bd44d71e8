// The whole-shell records: what their inverse forms write, their encodings and round trips
// through the prototype table, and the refusals of records that could not be replayed.
#include "znOpShell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "HistoryFixture.h"
#include "znError.h"
#include "znOpProto.h"

namespace {

std::string Text(const znOpData& r, int text, int inverse) {
    int length = 0;
    const std::unique_ptr<char[]> buf = r.Write(text, inverse, length);
    return std::string(buf.get(), static_cast<std::size_t>(length));
}

class ShellRecordTest : public histtest::WorldTest {
  protected:
    void SetUp() override {
        WorldTest::SetUp();
        table_.Build();
    }
    // The record read back from bytes (all of them taken).
    znRefPtr ReadBack(const std::string& bytes, int text, int relocate = 0) {
        int consumed = 0;
        // Text mode needs a white-space byte after the last number.
        const std::string in = text ? bytes + "\n" : bytes;
        znRefPtr r =
            table_.Lookup(text, relocate, in.data(), static_cast<int>(in.size()), consumed);
        if (r) {
            EXPECT_EQ(consumed, static_cast<int>(bytes.size()));
        }
        return r;
    }
    znOpProtoTable table_;
};

TEST_F(ShellRecordTest, InverseFormsCarryTheInverseValues) {
    const znOpMvshl mv(4, znVector(1, -2, 0.5));
    const znOpData* read = nullptr;
    znRefPtr back = ReadBack(Text(mv, 0, 1), 0);
    ASSERT_TRUE(back);
    read = back.Get();
    const auto& m = static_cast<const znOpMvshl&>(*read);
    EXPECT_EQ(m.Name(0), std::string("MVSHL  "));
    EXPECT_EQ(mv.Code(1), 0x3000);
    EXPECT_EQ(m.Offset()[0], -1.0);
    EXPECT_EQ(m.Offset()[1], 2.0);
    EXPECT_EQ(m.Offset()[2], -0.5);

    znRefPtr sc = ReadBack(Text(znOpSclshl(4, znVector(1, 1, 1), 4.0), 0, 1), 0);
    ASSERT_TRUE(sc);
    EXPECT_EQ(static_cast<const znOpSclshl&>(*sc.Get()).Factor(), 0.25);

    znRefPtr rot =
        ReadBack(Text(znOpRotshl(4, znVector(1, 2, 3), znVector(0, 0, 1), 0.7), 0, 1), 0);
    ASSERT_TRUE(rot);
    EXPECT_EQ(static_cast<const znOpRotshl&>(*rot.Get()).Angle(), -0.7);
    EXPECT_EQ(static_cast<const znOpRotshl&>(*rot.Get()).Axis()[2], 1.0);

    znMatrix t;
    t.Scale(2.0);
    t.Translate(znVector(1, 0, 0));
    znRefPtr trs = ReadBack(Text(znOpTrsshl(4, t), 0, 1), 0);
    ASSERT_TRUE(trs);
    const znMatrix product = t * static_cast<const znOpTrsshl&>(*trs.Get()).Matrix();
    EXPECT_TRUE(product.IsIdentity(1e-12));

    // Self-inverse records without values write the same both ways; the pairs swap tags.
    EXPECT_EQ(Text(znOpMirshl(4, znVector(), znVector(1, 0, 0)), 1, 1),
              Text(znOpMirshl(4, znVector(), znVector(1, 0, 0)), 1, 0));
    EXPECT_EQ(Text(znOpNegshl(4), 1, 1), Text(znOpNegshl(4), 1, 0));
    EXPECT_EQ(Text(znOpSepshl(3, 1, 2), 1, 1).substr(0, 7), "MRGSHL ");
    EXPECT_EQ(Text(znOpUnishl(1, 2), 1, 1).substr(0, 7), "CPYSHL ");
    EXPECT_EQ(znOpCpyshl(1, 2).Code(1), 0x3207);
}

TEST_F(ShellRecordTest, EveryRecordRoundTripsInTextAndBinary) {
    znMatrix t;
    t.Rotate(znVector(0, 0, 1), 0.3);
    t.Translate(znVector(5, 6, 7));
    const znRefPtr records[] = {
        znRefPtr(new znOpMvshl(7, znVector(1, -2, 0.5))),
        znRefPtr(new znOpRotshl(7, znVector(1, 2, 3), znVector(0, 1, 0), 1.25)),
        znRefPtr(new znOpSclshl(7, znVector(1, 2, 3), 3.5)),
        znRefPtr(new znOpMirshl(7, znVector(1, 2, 3), znVector(0, 0, 1))),
        znRefPtr(new znOpNegshl(7)),
        znRefPtr(new znOpTrsshl(7, t)),
        znRefPtr(new znOpSepshl(3, 1, 2)),
        znRefPtr(new znOpMrgshl(3, 1, 2)),
        znRefPtr(new znOpCpyshl(1, 2)),
        znRefPtr(new znOpUnishl(1, 2)),
    };
    const int binaryBytes[] = {36, 68, 44, 60, 12, 144, 20, 20, 16, 16};
    for (int i = 0; i < 10; ++i) {
        const znOpData& r = *records[i].Get();
        SCOPED_TRACE(r.Name(0));
        EXPECT_EQ(static_cast<int>(Text(r, 0, 0).size()), binaryBytes[i]);
        for (int text : {0, 1}) {
            for (int inverse : {0, 1}) {
                const std::string bytes = Text(r, text, inverse);
                znRefPtr back = ReadBack(bytes, text);
                ASSERT_TRUE(back);
                EXPECT_EQ(Text(*back.Get(), text, 0), bytes);
            }
        }
    }
}

TEST_F(ShellRecordTest, TextNewlinesSitBetweenTheVectorsAndBeforeTheMatrix) {
    const std::string rot = Text(znOpRotshl(7, znVector(1, 2, 3), znVector(0, 1, 0), 1.0), 1, 0);
    ASSERT_EQ(std::count(rot.begin(), rot.end(), '\n'), 1);
    EXPECT_EQ(rot.substr(rot.find('\n') + 1, 2), "\t0");
    EXPECT_EQ(rot.find("3.000000000000000e+00\n"), rot.find('\n') - 21);
    const std::string trs = Text(znOpTrsshl(7, znMatrix()), 1, 0);
    EXPECT_EQ(trs.substr(0, 10), "TRSSHL \t7\n");
    EXPECT_EQ(std::count(trs.begin(), trs.end(), '\n'), 5);
}

TEST_F(ShellRecordTest, UnreplayableRecordsAreRefused) {
    znMatrix singular;
    singular.Element(1, 1) = 0.0;
    singular.SetFlags(0, 0);
    const znOpTrsshl trs(7, singular);
    // Written forward it is what happened; its inverse form does not exist.
    EXPECT_NO_THROW(Text(trs, 1, 0));
    EXPECT_THROW(Text(trs, 1, 1), znErrInvMatrix);
    EXPECT_THROW(trs.Undo(), znErrInvMatrix);
    for (int text : {0, 1}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(ReadBack(Text(trs, text, 0), text), znErrInvFormat);
        EXPECT_THROW(ReadBack(Text(znOpSclshl(7, znVector(), 0.0), text, 0), text), znErrInvFormat);
        EXPECT_THROW(ReadBack(Text(znOpSclshl(7, znVector(), -2.0), text, 0), text),
                     znErrInvFormat);
    }
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_THROW(ReadBack(Text(znOpMvshl(7, znVector(inf, 0, 0)), 0, 0), 0), znErrInvFormat);
    EXPECT_THROW(ReadBack(Text(znOpRotshl(7, znVector(), znVector(0, 0, 1), nan), 0, 0), 0),
                 znErrInvFormat);
    EXPECT_THROW(ReadBack(Text(znOpMirshl(7, znVector(0, nan, 0), znVector(0, 0, 1)), 0, 0), 0),
                 znErrInvFormat);
    znMatrix bad;
    bad.Element(3, 0) = inf;
    bad.SetFlags(0, 0);
    EXPECT_THROW(ReadBack(Text(znOpTrsshl(7, bad), 0, 0), 0), znErrInvFormat);
}

TEST_F(ShellRecordTest, TruncatedRecordsAreNotAccepted) {
    for (int text : {0, 1}) {
        const std::string rot =
            Text(znOpRotshl(7, znVector(1, 2, 3), znVector(0, 1, 0), 1.0), text, 0);
        const std::string scl = Text(znOpSclshl(7, znVector(1, 2, 3), 2.0), text, 0);
        const std::string mv = Text(znOpMvshl(7, znVector(1, 2, 3)), text, 0);
        int consumed = 5;
        const std::string cut[] = {
            text ? rot.substr(0, rot.rfind('\t')) : rot.substr(0, rot.size() - 4),
            scl.substr(0, scl.size() - (text ? 10 : 4)),
            mv.substr(0, mv.size() - (text ? 30 : 12))};
        for (const std::string& c : cut) {
            EXPECT_FALSE(table_.Lookup(text, 0, c.data(), static_cast<int>(c.size()), consumed));
            EXPECT_EQ(consumed, 0);
        }
    }
}

TEST_F(ShellRecordTest, RelocationMovesShellAndFaceIdsOnly) {
    model_->SetIdCounter(ZN_KIND_FACE, 100);
    model_->SetIdCounter(ZN_KIND_SHELL, 10);
    znRefPtr sep = ReadBack(Text(znOpSepshl(3, 1, 2), 1, 0), 1, 1);
    ASSERT_TRUE(sep);
    const auto& s = static_cast<const znOpSepshl&>(*sep.Get());
    EXPECT_EQ(s.Field(0), 103);
    EXPECT_EQ(s.Field(1), 11);
    EXPECT_EQ(s.Field(2), 12);
    znRefPtr mv = ReadBack(Text(znOpMvshl(3, znVector(1, 2, 3)), 1, 0), 1, 1);
    ASSERT_TRUE(mv);
    EXPECT_EQ(static_cast<const znOpMvshl&>(*mv.Get()).ShellId(), 13);
    EXPECT_EQ(static_cast<const znOpMvshl&>(*mv.Get()).Offset()[0], 1.0);
}

}  // namespace
