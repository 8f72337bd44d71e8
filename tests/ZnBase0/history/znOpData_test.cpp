#include "znOpData.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "HistoryFixture.h"
#include "znError.h"
#include "znOpAttr.h"
#include "znOpProto.h"
#include "znOpTopo.h"
#include "znStr.h"

namespace {

using histtest::Ints;
using histtest::Strings;

// ---- the operation table ------------------------------------------------------------------

TEST(znOpTable, CodeTagAndInverseOfEveryOperation) {
    struct Row {
        const char* tag;
        int code;
        const char* inverse;
    } rows[] = {
        {"NOP    ", 0x0000, "NOP    "}, {"SETAT  ", 0x0101, "DELAT  "},
        {"DELAT  ", 0x0201, "SETAT  "}, {"CHGAT  ", 0x0002, "CHGAT  "},
        {"MVFS   ", 0x1100, "KVFS   "}, {"KVFS   ", 0x1200, "MVFS   "},
        {"MEV    ", 0x1101, "KEV    "}, {"KEV    ", 0x1201, "MEV    "},
        {"MVE    ", 0x1102, "KVE    "}, {"KVE    ", 0x1202, "MVE    "},
        {"SVME   ", 0x1103, "JVKE   "}, {"JVKE   ", 0x1203, "SVME   "},
        {"MEF    ", 0x1104, "KEF    "}, {"KEF    ", 0x1204, "MEF    "},
        {"KEMR   ", 0x1105, "MEKR   "}, {"MEKR   ", 0x1205, "KEMR   "},
        {"KFMRH  ", 0x1106, "MFKRH  "}, {"MFKRH  ", 0x1206, "KFMRH  "},
        {"RINGMV ", 0x1007, "RINGMV "}, {"XCHGHF ", 0x1008, "XCHGHF "},
        {"MSF    ", 0x2100, "KSF    "}, {"KSF    ", 0x2200, "MSF    "},
        {"MCV    ", 0x2101, "KCV    "}, {"KCV    ", 0x2201, "MCV    "},
        {"MPT    ", 0x2102, "KPT    "}, {"KPT    ", 0x2202, "MPT    "},
        {"CSF    ", 0x2103, "USF    "}, {"USF    ", 0x2203, "CSF    "},
        {"CCV    ", 0x2104, "UCV    "}, {"UCV    ", 0x2204, "CCV    "},
        {"CPT    ", 0x2105, "UPT    "}, {"UPT    ", 0x2205, "CPT    "},
        {"TSF3   ", 0x2108, "DSF3   "}, {"DSF3   ", 0x2208, "TSF3   "},
        {"TCV3   ", 0x2109, "DCV3   "}, {"DCV3   ", 0x2209, "TCV3   "},
        {"TPT3   ", 0x210B, "DPT3   "}, {"DPT3   ", 0x220B, "TPT3   "},
        {"MSS    ", 0x2110, "KSS    "}, {"KSS    ", 0x2210, "MSS    "},
        {"MCS    ", 0x2111, "KCS    "}, {"KCS    ", 0x2211, "MCS    "},
        {"TSS    ", 0x2112, "DSS    "}, {"DSS    ", 0x2212, "TSS    "},
        {"TCS    ", 0x2113, "DCS    "}, {"DCS    ", 0x2213, "TCS    "},
        {"TTYSS  ", 0x2114, "DTYSS  "}, {"DTYSS  ", 0x2214, "TTYSS  "},
        {"TTYCS  ", 0x2115, "DTYCS  "}, {"DTYCS  ", 0x2215, "TTYCS  "},
        {"MVSHL  ", 0x3000, "MVSHL  "}, {"ROTSHL ", 0x3001, "ROTSHL "},
        {"SCLSHL ", 0x3002, "SCLSHL "}, {"MIRSHL ", 0x3003, "MIRSHL "},
        {"NEGSHL ", 0x3004, "NEGSHL "}, {"TRSSHL ", 0x3005, "TRSSHL "},
        {"SEPSHL ", 0x3106, "MRGSHL "}, {"MRGSHL ", 0x3206, "SEPSHL "},
        {"CPYSHL ", 0x3107, "UNISHL "}, {"UNISHL ", 0x3207, "CPYSHL "},
        {"MRKGRP ", 0x4000, "MRKGRP "}, {"MRKSHL ", 0x4001, "MRKSHL "},
        {"MRKFC  ", 0x4002, "MRKFC  "}, {"MRKED  ", 0x4003, "MRKED  "},
        {"MRKVX  ", 0x4004, "MRKVX  "}, {"MRKLP  ", 0x4005, "MRKLP  "},
        {"MRKHFLP", 0x4006, "MRKHFLP"}, {"MRKHFVX", 0x4007, "MRKHFVX"},
        {"MRKSS  ", 0x4008, "MRKSS  "}, {"MRKCS  ", 0x4009, "MRKCS  "},
        {"MRKSF  ", 0x400A, "MRKSF  "}, {"MRKCV  ", 0x400B, "MRKCV  "},
        {"MRKPT  ", 0x400C, "MRKPT  "}, {"MRKSD  ", 0x400D, "MRKSD  "},
        {"MRKCD  ", 0x400E, "MRKCD  "}, {"MRKPD  ", 0x400F, "MRKPD  "},
        {"GENGRP ", 0x5100, "DELGRP "}, {"DELGRP ", 0x5200, "GENGRP "},
        {"ADDGRP ", 0x5101, "RELGRP "}, {"RELGRP ", 0x5201, "ADDGRP "},
        {"ADDSHL ", 0x5102, "RELSHL "}, {"RELSHL ", 0x5202, "ADDSHL "},
        {"TRSGRP ", 0x5003, "TRSGRP "},
    };
    ASSERT_EQ(std::size(rows), static_cast<std::size_t>(ZN_OP_COUNT));
    for (int i = 0; i < ZN_OP_COUNT; ++i) {
        SCOPED_TRACE(rows[i].tag);
        const znOpInfo& info = znOpInfoAt(i);
        EXPECT_STREQ(info.tag, rows[i].tag);
        EXPECT_EQ(info.code, rows[i].code);
        EXPECT_STREQ(znOpInfoAt(info.inverse).tag, rows[i].inverse);
        EXPECT_EQ(znOpIndexOfTag(rows[i].tag), i);
        // Partners share category and number and exchange the direction digits 1 and 2;
        // self-inverse operations have direction 0.
        const int direction = (info.code >> 8) & 0xF;
        const int partner = znOpInfoAt(info.inverse).code;
        if (direction == 0) {
            EXPECT_EQ(info.inverse, i);
        } else {
            EXPECT_EQ(partner, (info.code & 0xF0FF) | ((3 - direction) << 8));
        }
    }
    EXPECT_EQ(znOpIndexOfTag("Zentrac"), -1);
}

// ---- records ------------------------------------------------------------------------------

class znOpDataTest : public histtest::WorldTest {
  protected:
    void SetUp() override {
        WorldTest::SetUp();
        Register(new znAtInt("V$Colour"));
        protos_.Build();
    }

    const znOpData& Proto(int index) const { return *protos_.Slot(protos_.SlotOf(index)); }

    static std::string Bytes(const znOpData& rec, int text, int inverse) {
        int length = 0;
        const std::unique_ptr<char[]> buf = rec.Write(text, inverse, length);
        return std::string(buf.get(), static_cast<std::size_t>(length));
    }
    // Reads the bytes back through the prototype of the index; text input is given the
    // separator that the file writer puts after every record.
    znRefPtr ReadBack(int index, int text, std::string bytes, int relocate = 0,
                      int* consumedOut = nullptr) const {
        if (text) bytes += "\n";
        int consumed = 0;
        znRefPtr rec = Proto(index).Read(text, relocate, bytes.data(),
                                         static_cast<int>(bytes.size()), consumed);
        if (consumedOut != nullptr) *consumedOut = consumed;
        return rec;
    }
    static std::string ValueBytes(const znAtData& value, int text) {
        int length = 0;
        const std::unique_ptr<char[]> buf = value.Write(text, length);
        return std::string(buf.get(), static_cast<std::size_t>(length));
    }

    znOpProtoTable protos_;
};

struct Sample {
    const char* label;
    std::function<znRefPtr()> make;
    int binaryBytes;  // without embedded values
};

// One record of every class of this family, with negative ints and ids above 65535.
std::vector<Sample> Samples() {
    return {
        {"NOP", [] { return znRefPtr(new znOpNop(-7)); }, 12},
        {"SETAT",
         [] {
             return znRefPtr(new znOpSetat(70000, 33, Ints("V$Colour", {-5, 123456}).Get()));
         },
         32},
        {"DELAT", [] { return znRefPtr(new znOpDelat(0, 42, Ints("V$Colour", {9}).Get())); }, 32},
        {"CHGAT",
         [] {
             return znRefPtr(new znOpChgat(70001, 36, "V$Colour", 2, -3,
                                           Ints("V$Colour", {1, 2, 3}).Get(),
                                           Ints("V$Colour", {-9}).Get()));
         },
         40},
        {"MVFS", [] { return znRefPtr(new znOpMvfs(65537, 70000, 3, 4, 5)); }, 28},
        {"KVFS", [] { return znRefPtr(new znOpKvfs(1, 2, 3, 4, 65536)); }, 28},
        {"MEV", [] { return znRefPtr(new znOpMev(4, 5, 6, 3, 2)); }, 28},
        {"KEV", [] { return znRefPtr(new znOpKev(100000, 100001, 100002, 7, 8)); }, 28},
        {"MVE", [] { return znRefPtr(new znOpMve(11, 12, 13, 14, 15)); }, 28},
        {"KVE", [] { return znRefPtr(new znOpKve(21, 22, 23, 24, 2147483647)); }, 28},
        {"SVME", [] { return znRefPtr(new znOpSvme(1, 2, 3, 4, 5, 6)); }, 32},
        {"JVKE", [] { return znRefPtr(new znOpJvke(6, 5, 4, 3, 2, 1)); }, 32},
        {"MEF", [] { return znRefPtr(new znOpMef(1, 2, 3, 4, 5, 6, 70000)); }, 36},
        {"KEF", [] { return znRefPtr(new znOpKef(7, 6, 5, 4, 3, 2, 1)); }, 36},
        {"KEMR", [] { return znRefPtr(new znOpKemr(1, 2, 3, 4, 80000, 6)); }, 32},
        {"MEKR", [] { return znRefPtr(new znOpMekr(9, 8, 7, 6, 5, 4)); }, 32},
        {"KFMRH", [] { return znRefPtr(new znOpKfmrh(3, 8, 4)); }, 20},
        {"MFKRH", [] { return znRefPtr(new znOpMfkrh(4, 8, 3)); }, 20},
        {"RINGMV", [] { return znRefPtr(new znOpRingmv(7, 3, 9, 4, 1)); }, 28},
        {"XCHGHF", [] { return znRefPtr(new znOpXchghf(99999)); }, 12},
    };
}

// The bytes of the values an attribute record embeds, in binary mode.
int EmbeddedBytes(const znOpData& rec) {
    int total = 0;
    std::vector<const znAtData*> values;
    if (rec.Index() == ZN_OP_SETAT) values = {static_cast<const znOpSetat&>(rec).Value()};
    if (rec.Index() == ZN_OP_DELAT) values = {static_cast<const znOpDelat&>(rec).Value()};
    if (rec.Index() == ZN_OP_CHGAT) {
        const auto& c = static_cast<const znOpChgat&>(rec);
        values = {c.ValueA(), c.ValueB()};
    }
    for (const znAtData* v : values) {
        int length = 0;
        v->Write(0, length);
        total += length;
    }
    return total;
}

TEST_F(znOpDataTest, WriteThenReadEveryClassInBothModesAndByteOrders) {
    const struct Mode {
        int text;
        int swap;
    } modes[] = {{1, 1}, {0, 1}, {0, 0}};
    for (const Sample& s : Samples()) {
        for (const Mode& m : modes) {
            SCOPED_TRACE(std::string(s.label) + (m.text ? " text" : " binary") +
                         (m.swap ? "" : " reversed"));
            const znStr::SwapScope order(*zn_Str, m.swap);
            const znRefPtr rec = s.make();
            const std::string bytes = Bytes(*rec, m.text, 0);
            if (!m.text) {
                EXPECT_EQ(static_cast<int>(bytes.size()), s.binaryBytes + EmbeddedBytes(*rec));
            }
            int consumed = 0;
            const znRefPtr back = ReadBack(rec->Index(), m.text, bytes, 0, &consumed);
            ASSERT_TRUE(back);
            EXPECT_EQ(consumed, static_cast<int>(bytes.size()));
            EXPECT_EQ(back->Index(), rec->Index());
            EXPECT_EQ(back->RefCount(), 1u);
            EXPECT_EQ(Bytes(*back, m.text, 0), bytes);
            EXPECT_EQ(Bytes(*back, 0, 0), Bytes(*rec, 0, 0));
        }
    }
}

// Writers that collect records in one buffer take WriteTo where a record has it: its
// bytes must be Write's, and a buffer too small for the record must be left untouched
// (the buffers below are exactly as large as the room given, so that the sanitizer sees
// any byte past it).
TEST_F(znOpDataTest, WriteToGivesTheBytesOfWriteOrRefusesASmallBuffer) {
    std::vector<znRefPtr> samples;
    std::vector<std::pair<std::string, const znOpData*>> records;
    for (const Sample& s : Samples()) {
        samples.push_back(s.make());
        records.emplace_back(s.label, samples.back().Get());
    }
    // The prototypes stand for every record class, the marks and geometry records too;
    // those of the attribute records hold no value to write, and the samples have them.
    for (int slot = 0; slot < znOpProtoTable::kSlots; ++slot) {
        const znOpData* proto = protos_.Slot(slot);
        if (proto == nullptr || proto->Index() == ZN_OP_SETAT || proto->Index() == ZN_OP_DELAT ||
            proto->Index() == ZN_OP_CHGAT)
            continue;
        records.emplace_back(std::string("prototype ") + proto->Name(0), proto);
    }
    const struct Mode {
        int text;
        int swap;
    } modes[] = {{1, 1}, {0, 1}, {0, 0}};
    int direct = 0;
    for (const auto& [label, rec] : records) {
        for (const Mode& m : modes) {
            const znStr::SwapScope order(*zn_Str, m.swap);
            for (int inverse = 0; inverse < 2; ++inverse) {
                SCOPED_TRACE(label + (m.text ? " text" : " binary") + (m.swap ? "" : " reversed") +
                             (inverse ? " inverse" : ""));
                const std::string bytes = Bytes(*rec, m.text, inverse);
                const int room = static_cast<int>(bytes.size()) + 256;
                const std::unique_ptr<char[]> big(new char[static_cast<std::size_t>(room)]);
                const int n = rec->WriteTo(m.text, inverse, big.get(), room);
                if (n == -1) continue;
                ++direct;
                ASSERT_EQ(n, static_cast<int>(bytes.size()));
                EXPECT_EQ(std::string(big.get(), static_cast<std::size_t>(n)), bytes);
                for (const int cap : {0, static_cast<int>(bytes.size()) - 1}) {
                    const std::unique_ptr<char[]> small(new char[static_cast<std::size_t>(cap) + 1]);
                    EXPECT_EQ(rec->WriteTo(m.text, inverse, small.get(), cap), 0) << cap;
                }
            }
        }
    }
    // The records of ints take the direct way; those with attribute values do not.
    EXPECT_GT(direct, 0);
    const znRefPtr setat(new znOpSetat(5, 33, Ints("V$Colour", {7}).Get()));
    char buf[512];
    EXPECT_EQ(setat->WriteTo(0, 0, buf, static_cast<int>(sizeof buf)), -1);
}

TEST_F(znOpDataTest, BinaryIntsFollowTheByteOrderAndTagsDoNot) {
    const znRefPtr mev(new znOpMev(4, 5, 6, 3, 0x01020304));
    const std::string tag("MEV    \0", 8);
    const std::string little = tag + std::string("\4\0\0\0\5\0\0\0\6\0\0\0\3\0\0\0\4\3\2\1", 20);
    const std::string big = tag + std::string("\0\0\0\4\0\0\0\5\0\0\0\6\0\0\0\3\1\2\3\4", 20);
    EXPECT_EQ(Bytes(*mev, 0, 0), little);
    const znStr::SwapScope order(*zn_Str, 0);
    EXPECT_EQ(Bytes(*mev, 0, 0), big);
}

TEST_F(znOpDataTest, TextFormIsTheTagAndTabSeparatedFields) {
    EXPECT_EQ(Bytes(znOpMev(4, 5, 6, 3, 2), 1, 0), "MEV    \t4\t5\t6\t3\t2");
    EXPECT_EQ(Bytes(znOpNop(-1), 1, 0), "NOP    \t-1");
    // A '$' name keeps 15 characters: a 9-character name gets 6 trailing blanks and
    // comes back without them.
    Register(new znAtInt("V$Colour1"));
    const znOpSetat setat(5, 33, Ints("V$Colour1", {7}).Get());
    const std::string expected =
        "SETAT  \t5\t33\tV$Colour1      \n" + ValueBytes(*setat.Value(), 1);
    EXPECT_EQ(Bytes(setat, 1, 0), expected);
    const znRefPtr back = ReadBack(ZN_OP_SETAT, 1, Bytes(setat, 1, 0));
    ASSERT_TRUE(back);
    EXPECT_STREQ(static_cast<const znOpSetat&>(*back).AttrName(), "V$Colour1");
}

TEST_F(znOpDataTest, InverseForms) {
    const znAtDataPtr a = Ints("V$Colour", {1, 2, 3});
    const znAtDataPtr b = Ints("V$Colour", {9});
    const znOpChgat chgat(7, 33, "V$Colour", 2, 3, a.Get(), b.Get());
    const struct Case {
        const char* label;
        const znOpData& rec;
        int code;
        const char* name;
        std::string text;
    } cases[] = {
        {"MVFS", znOpMvfs(1, 2, 3, 4, 5), 0x1200, "KVFS   ", "KVFS   \t1\t2\t3\t4\t5"},
        {"MEF", znOpMef(1, 2, 3, 4, 5, 6, 7), 0x1204, "KEF    ", "KEF    \t1\t2\t3\t4\t5\t6\t7"},
        {"RINGMV", znOpRingmv(7, 3, 7, 4, 0), 0x1007, "RINGMV ", "RINGMV \t7\t4\t7\t3\t0"},
        {"XCHGHF", znOpXchghf(12), 0x1008, "XCHGHF ", "XCHGHF \t12"},
        {"NOP", znOpNop(5), 0x0000, "NOP    ", "NOP    \t5"},
        {"SETAT", znOpSetat(5, 33, b.Get()), 0x0201, "DELAT  ",
         "DELAT  \t5\t33\tV$Colour       \n" + ValueBytes(*b, 1)},
        // CHGAT: count change negated, value B before value A.
        {"CHGAT", chgat, 0x0002, "CHGAT  ",
         "CHGAT  \t7\t33\t2\t-3\tV$Colour       \n" + ValueBytes(*chgat.ValueB(), 1) + "\n" +
             ValueBytes(*chgat.ValueA(), 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(c.rec.Code(1), c.code);
        EXPECT_STREQ(c.rec.Name(1), c.name);
        EXPECT_EQ(Bytes(c.rec, 1, 1), c.text);
    }
}

// Reading back the inverse form and redoing it does what undoing the record does.
TEST_F(znOpDataTest, RedoOfTheInverseFormIsUndo) {
    for (const Sample& s : Samples()) {
        for (int text : {1, 0}) {
            SCOPED_TRACE(std::string(s.label) + (text ? " text" : " binary"));
            const znRefPtr rec = s.make();
            rec->Undo();
            const Strings undone = TakeLog();
            const std::string inverse = Bytes(*rec, text, 1);
            const int index = znOpIndexOfTag(rec->Name(1));
            const znRefPtr back = ReadBack(index, text, inverse);
            ASSERT_TRUE(back);
            back->Redo();
            EXPECT_EQ(TakeLog(), undone);
            EXPECT_EQ(undone.size(), 1u);
        }
    }
}

TEST_F(znOpDataTest, NopReturnsItsValueBothWays) {
    const znOpNop nop(5);
    EXPECT_EQ(nop.Undo(), 5);
    EXPECT_EQ(nop.Redo(), 5);
    EXPECT_EQ(znOpXchghf(3).Undo(), 0);
    EXPECT_EQ(TakeLog(), (Strings{"Nop 5", "Nop 5", "Xchghf 3"}));
}

TEST_F(znOpDataTest, OldThreeValueRingmvIsRearranged) {
    const znRefPtr rec = ReadBack(ZN_OP_RINGMV, 1, "RINGMV \t5\t9\t2\t0\t1");
    ASSERT_TRUE(rec);
    EXPECT_EQ(Bytes(*rec, 1, 0), "RINGMV \t5\t2\t5\t9\t0");
}

TEST_F(znOpDataTest, MatchTag) {
    const std::string kev = "  KEV    \t4\t5\t6\t3\t2\n";
    const std::string binaryTag("KEV    \0", 8);
    const struct Case {
        const char* label;
        int index;
        int text;
        std::string input;
        int result;
        int consumed;
    } cases[] = {
        {"leading blanks skipped", ZN_OP_KEV, 1, kev, 1, 9},
        {"another tag", ZN_OP_MEV, 1, kev, 0, -1},
        {"tag alone", ZN_OP_KEV, 1, "KEV    ", 0, 0},
        {"blanks alone", ZN_OP_KEV, 1, "   ", 0, 0},
        {"empty", ZN_OP_KEV, 1, "", 0, 0},
        {"binary tag and field", ZN_OP_KEV, 0, binaryTag + "abcd", 1, 8},
        {"binary tag alone", ZN_OP_KEV, 0, binaryTag, 0, 0},
        {"binary tag cut short", ZN_OP_KEV, 0, "KEV  ", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        int consumed = 99;
        EXPECT_EQ(Proto(c.index).MatchTag(c.text, c.input.data(), static_cast<int>(c.input.size()),
                                          consumed),
                  c.result);
        EXPECT_EQ(consumed, c.consumed);
        if (c.result == 0) {
            // Read reports the same and makes nothing.
            consumed = 99;
            EXPECT_FALSE(Proto(c.index).Read(c.text, 0, c.input.data(),
                                             static_cast<int>(c.input.size()), consumed));
            EXPECT_EQ(consumed, c.consumed);
        }
    }
}

TEST_F(znOpDataTest, IncompleteRecordsGiveNull) {
    const std::string kev = Bytes(znOpKev(4, 5, 6, 3, 2), 0, 0);
    const std::string setat = Bytes(znOpSetat(5, 33, Ints("V$Colour", {1, 2}).Get()), 0, 0);
    const struct Case {
        const char* label;
        int index;
        int text;
        std::string input;
    } cases[] = {
        {"binary, last int cut short", ZN_OP_KEV, 0, kev.substr(0, kev.size() - 1)},
        {"binary, last int missing", ZN_OP_KEV, 0, kev.substr(0, kev.size() - 4)},
        {"text, no separator after the last number", ZN_OP_KEV, 1, "KEV    \t4\t5\t6\t3\t2"},
        {"text, a field missing", ZN_OP_KEV, 1, "KEV    \t4\t5\t6\t3\n"},
        {"binary, value cut short", ZN_OP_SETAT, 0, setat.substr(0, setat.size() - 2)},
        {"binary, name cut short", ZN_OP_SETAT, 0, setat.substr(0, 24)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        int consumed = 99;
        EXPECT_FALSE(Proto(c.index).Read(c.text, 0, c.input.data(),
                                         static_cast<int>(c.input.size()), consumed));
        EXPECT_EQ(consumed, 0);
    }
}

TEST_F(znOpDataTest, MalformedNumbersAndIdsAreFormatErrors) {
    const std::string cases[] = {
        "KEV    \t4\tx\t6\t3\t2\n",   // not a number
        "KEV    \t4\t-5\t6\t3\t2\n",  // a negative id
        "SETAT  \t-1\t33\tV$Colour       \n\t1\n\t5\n",
        "CHGAT  \t1\t33\t0\t-2147483648\tV$Colour       \n\t1\n\t5\n\t1\n\t6\n",
    };
    for (const std::string& input : cases) {
        SCOPED_TRACE(input);
        int consumed = 0;
        const int index = znOpIndexOfTag(input.c_str());
        EXPECT_THROW(
            Proto(index).Read(1, 0, input.data(), static_cast<int>(input.size()), consumed),
            znErrInvFormat);
    }
    // A negative value that is not an id reads.
    int consumed = 0;
    const std::string nop = "NOP    \t-1\n";
    EXPECT_TRUE(Proto(ZN_OP_NOP).Read(1, 0, nop.data(), static_cast<int>(nop.size()), consumed));
}

TEST_F(znOpDataTest, RelocatingReadAddsTheCountersOfTheIdKinds) {
    model_->SetIdCounter(ZN_KIND_HALF_EDGE, 100);
    model_->SetIdCounter(ZN_KIND_EDGE, 50);
    model_->SetIdCounter(ZN_KIND_VERTEX, 20);
    model_->SetIdCounter(ZN_KIND_FACE, 100);
    model_->SetIdCounter(ZN_KIND_LOOP, 200);
    model_->SetIdCounter(ZN_KIND_PT_DATA, 300);
    const znAtDataPtr value = Ints("V$Colour", {1});
    const struct Case {
        const char* label;
        znRefPtr rec;
        std::string relocated;  // its text form after a relocating read
    } cases[] = {
        {"MEV", znRefPtr(new znOpMev(4, 5, 6, 3, 2)), "MEV    \t104\t105\t106\t53\t22"},
        {"KFMRH", znRefPtr(new znOpKfmrh(3, 8, 4)), "KFMRH  \t103\t208\t104"},
        {"RINGMV flag stays", znRefPtr(new znOpRingmv(7, 3, 7, 4, 1)),
         "RINGMV \t207\t103\t207\t104\t1"},
        {"NOP value stays", znRefPtr(new znOpNop(5)), "NOP    \t5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        for (int text : {1, 0}) {
            const znRefPtr back = ReadBack(c.rec->Index(), text, Bytes(*c.rec, text, 0), 1);
            ASSERT_TRUE(back);
            EXPECT_EQ(Bytes(*back, 1, 0), c.relocated);
        }
    }
    // Attribute records move the element id by the recorded kind; the model (recorded
    // as id 0) and kinds without elements of their own stay as read.
    const struct AttrCase {
        int kind;
        int id;
        int relocated;
    } attrCases[] = {{ZN_KIND_VERTEX, 5, 25}, {ZN_KIND_MODEL, 0, 0}, {ZN_KIND_PT_DATA, 5, 5}};
    for (const AttrCase& c : attrCases) {
        SCOPED_TRACE(c.kind);
        const znRefPtr setat =
            ReadBack(ZN_OP_SETAT, 0, Bytes(znOpSetat(c.id, c.kind, value.Get()), 0, 0), 1);
        ASSERT_TRUE(setat);
        EXPECT_EQ(static_cast<const znOpSetat&>(*setat).ElemId(), c.relocated);
        const znRefPtr chgat = ReadBack(
            ZN_OP_CHGAT, 0,
            Bytes(znOpChgat(c.id, c.kind, "V$Colour", 0, 0, value.Get(), value.Get()), 0, 0), 1);
        ASSERT_TRUE(chgat);
        EXPECT_EQ(static_cast<const znOpChgat&>(*chgat).ElemId(), c.relocated);
    }
}

TEST_F(znOpDataTest, RelocationPastTheIntRangeOrWithoutAModelIsRefused) {
    model_->SetIdCounter(ZN_KIND_HALF_EDGE, 100);
    const std::string big = Bytes(znOpMev(INT_MAX - 50, 1, 2, 3, 4), 0, 0);
    EXPECT_THROW(ReadBack(ZN_OP_MEV, 0, big, 1), znErrInvFormat);
    EXPECT_TRUE(ReadBack(ZN_OP_MEV, 0, big, 0));
    zn_World->SetCurrentModel(nullptr);
    EXPECT_THROW(ReadBack(ZN_OP_MEV, 0, Bytes(znOpMev(1, 2, 3, 4, 5), 0, 0), 1), znErrInvModel);
    zn_World->SetCurrentModel(model_);
}

TEST_F(znOpDataTest, UnregisteredAttributeNameIsRefused) {
    const znAtDataPtr value = Ints("V$Colour", {1, 2});
    const struct Case {
        const char* label;
        znRefPtr rec;
        int line;
    } cases[] = {
        {"SETAT", znRefPtr(new znOpSetat(5, 33, value.Get())), 344},
        {"DELAT", znRefPtr(new znOpDelat(5, 33, value.Get())), 536},
        {"CHGAT", znRefPtr(new znOpChgat(5, 33, "V$Colour", 0, 1, value.Get(), value.Get())), 728},
    };
    std::vector<std::string> written[2];
    for (const Case& c : cases) {
        for (int text : {1, 0})
            written[text].push_back(Bytes(*c.rec, text, 0));
    }
    zn_World->UnregisterAttrType("V$Colour");
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        for (int text : {1, 0}) {
            SCOPED_TRACE(std::string(cases[i].label) + (text ? " text" : " binary"));
            try {
                ReadBack(cases[i].rec->Index(), text, written[text][i]);
                ADD_FAILURE() << "read an attribute of an unregistered type";
            } catch (const znErrFileInvAttr& e) {
                EXPECT_STREQ(e.File(), "znOpData");
                EXPECT_EQ(e.Line(), cases[i].line);
            }
        }
    }
}

TEST_F(znOpDataTest, AttributeRecordsKeepClonesOfTheirValues) {
    const znAtDataPtr value = Ints("V$Colour", {1, 2});
    const znOpSetat setat(5, 33, value.Get());
    EXPECT_NE(setat.Value(), value.Get());
    EXPECT_EQ(value.RefCnt(), 1u);
    EXPECT_EQ(setat.Value()->IsEqual(*value), 1);
    // A change that gave nothing back still undoes its count change.
    const znOpChgat grow(5, 33, "V$Colour", 2, 3, value.Get(), nullptr);
    ASSERT_NE(grow.ValueB(), nullptr);
    EXPECT_EQ(grow.ValueB()->Count(), 0);
    grow.Undo();
    EXPECT_EQ(TakeLog(), (Strings{"Chgat 5 33 V$Colour 2 -3 0/2"}));
    EXPECT_THROW(znOpChgat(5, 33, "V$Colour", 0, INT_MIN, value.Get(), value.Get()),
                 znErrInvNumber);
}

TEST(znOpDataNoExecutor, ReplayWithoutABasicModuleThatReplaysIsRefused) {
    fakes::LibraryProvider libs;  // its basic module replays nothing
    fakes::OperationProvider ops;
    ASSERT_EQ(znWorld::Initialize(&libs, &ops), 0);
    EXPECT_THROW(znOpMev(1, 2, 3, 4, 5).Undo(), znErrNoModule);
    znWorld::Release();
}

}  // namespace
