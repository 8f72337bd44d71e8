// The group records: their encodings and sizes, what their inverse forms write, round trips
// through the prototype table in both modes, relocation and incomplete input.
#include "znOpGroup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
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

znMatrix Placement() {
    znMatrix m;
    m.Rotate(znVector(0, 0, 1), 0.3);
    m.Translate(znVector(1.5, -2, 70000.25));
    return m;
}

class GroupRecordTest : public histtest::WorldTest {
  protected:
    void SetUp() override {
        WorldTest::SetUp();
        table_.Build();
    }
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

struct PairCase {
    const char* tag;
    const char* partner;
    int code;
    int partnerCode;
    int binaryBytes;
    std::function<znRefPtr()> make;
};

std::vector<PairCase> Pairs() {
    return {
        {"GENGRP ", "DELGRP ", 0x5100, 0x5200, 12, [] { return znRefPtr(new znOpGengrp(70001)); }},
        {"DELGRP ", "GENGRP ", 0x5200, 0x5100, 12, [] { return znRefPtr(new znOpDelgrp(3)); }},
        {"ADDGRP ", "RELGRP ", 0x5101, 0x5201, 16,
         [] { return znRefPtr(new znOpAddgrp(3, 70001)); }},
        {"RELGRP ", "ADDGRP ", 0x5201, 0x5101, 16, [] { return znRefPtr(new znOpRelgrp(3, 4)); }},
        {"ADDSHL ", "RELSHL ", 0x5102, 0x5202, 16, [] { return znRefPtr(new znOpAddshl(3, 9)); }},
        {"RELSHL ", "ADDSHL ", 0x5202, 0x5102, 16, [] { return znRefPtr(new znOpRelshl(3, 9)); }},
    };
}

TEST_F(GroupRecordTest, PrototypesSitInTheirTableSlots) {
    // DELGRP and RELGRP share a home slot, as do SEPSHL and GENGRP; the later index moves on.
    EXPECT_EQ(table_.SlotOf(ZN_OP_DELGRP), 156);
    EXPECT_EQ(table_.SlotOf(ZN_OP_RELGRP), 157);
    EXPECT_EQ(table_.SlotOf(ZN_OP_GENGRP), 159);
    EXPECT_EQ(table_.SlotOf(ZN_OP_TRSGRP), 176);
    for (int index = ZN_OP_GENGRP; index <= ZN_OP_TRSGRP; ++index) {
        const int slot = table_.SlotOf(index);
        ASSERT_GT(slot, 0);
        EXPECT_EQ(table_.Slot(slot)->Index(), index);
    }
}

TEST_F(GroupRecordTest, PairsRoundTripAndSwapTagsWhenInverse) {
    for (const PairCase& c : Pairs()) {
        SCOPED_TRACE(c.tag);
        const znRefPtr rec = c.make();
        EXPECT_EQ(rec->Code(0), c.code);
        EXPECT_EQ(rec->Code(1), c.partnerCode);
        EXPECT_EQ(std::string(rec->Name(1)), c.partner);
        EXPECT_EQ(static_cast<int>(Text(*rec, 0, 0).size()), c.binaryBytes);
        for (int text : {0, 1}) {
            const znRefPtr same = ReadBack(Text(*rec, text, 0), text);
            ASSERT_TRUE(same);
            EXPECT_EQ(same->Index(), rec->Index());
            EXPECT_EQ(Text(*same, 1, 0), Text(*rec, 1, 0));
            // The inverse form is the partner with the same fields.
            const znRefPtr inverse = ReadBack(Text(*rec, text, 1), text);
            ASSERT_TRUE(inverse);
            EXPECT_EQ(std::string(inverse->Name(0)), c.partner);
            EXPECT_EQ(Text(*inverse, 1, 0).substr(7), Text(*rec, 1, 0).substr(7));
        }
    }
}

TEST_F(GroupRecordTest, TransformRecordCarriesItsMatrixAndInverse) {
    const znOpTrsgrp rec(5, Placement());
    EXPECT_EQ(rec.Code(0), 0x5003);
    EXPECT_EQ(rec.Code(1), 0x5003);
    EXPECT_EQ(Text(rec, 0, 0).size(), 144u);
    const std::string text = Text(rec, 1, 0);
    EXPECT_EQ(text.substr(0, 7), "TRSGRP ");
    // One line feed between the id and the rows, then the rows' own.
    const std::size_t firstFeed = text.find('\n');
    ASSERT_NE(firstFeed, std::string::npos);
    EXPECT_EQ(text.substr(7, firstFeed - 7).find_first_not_of("\t5"), std::string::npos);

    for (int mode : {0, 1}) {
        const znRefPtr same = ReadBack(Text(rec, mode, 0), mode);
        ASSERT_TRUE(same);
        const auto& back = static_cast<const znOpTrsgrp&>(*same);
        EXPECT_EQ(back.GroupId(), 5);
        EXPECT_TRUE(back.Matrix().IsEqual(Placement(), 1e-14));
        const znRefPtr inverse = ReadBack(Text(rec, mode, 1), mode);
        ASSERT_TRUE(inverse);
        EXPECT_TRUE(
            (Placement() * static_cast<const znOpTrsgrp&>(*inverse).Matrix()).IsIdentity(1e-12));
    }
}

TEST_F(GroupRecordTest, SingularMatrixHasNoInverseForm) {
    znMatrix flat;
    flat.Element(0, 0) = 0;
    flat.SetFlags(0, flat.Kind());
    const znOpTrsgrp rec(5, flat);
    int length = 0;
    EXPECT_THROW(rec.Write(1, 1, length), znErrInvMatrix);
    EXPECT_THROW(rec.Undo(), znErrInvMatrix);
}

TEST_F(GroupRecordTest, RelocationAddsGroupAndShellCounters) {
    model_->SetIdCounter(ZN_KIND_GROUP, 100);
    model_->SetIdCounter(ZN_KIND_SHELL, 1000);
    for (int mode : {0, 1}) {
        const znRefPtr shl = ReadBack(Text(znOpAddshl(3, 9), mode, 0), mode, 1);
        ASSERT_TRUE(shl);
        EXPECT_EQ(static_cast<const znOpAddshl&>(*shl).Field(0), 103);
        EXPECT_EQ(static_cast<const znOpAddshl&>(*shl).Field(1), 1009);
        const znRefPtr grp = ReadBack(Text(znOpRelgrp(3, 4), mode, 0), mode, 1);
        ASSERT_TRUE(grp);
        EXPECT_EQ(static_cast<const znOpRelgrp&>(*grp).Field(1), 104);
        const znRefPtr trs = ReadBack(Text(znOpTrsgrp(5, Placement()), mode, 0), mode, 1);
        ASSERT_TRUE(trs);
        EXPECT_EQ(static_cast<const znOpTrsgrp&>(*trs).GroupId(), 105);
        EXPECT_TRUE(static_cast<const znOpTrsgrp&>(*trs).Matrix().IsEqual(Placement(), 1e-14));
    }
}

TEST_F(GroupRecordTest, IncompleteRecordsGiveNothing) {
    const std::string samples[] = {Text(znOpAddgrp(3, 4), 0, 0),
                                   Text(znOpTrsgrp(5, Placement()), 0, 0),
                                   Text(znOpTrsgrp(5, Placement()), 1, 0)};
    for (const std::string& bytes : samples) {
        const int text = bytes[7] == '\t' ? 1 : 0;
        for (std::size_t cut : {std::size_t{8}, std::size_t{12}, bytes.size() - 9}) {
            int consumed = -5;
            const znRefPtr r =
                table_.Lookup(text, 0, bytes.data(), static_cast<int>(cut), consumed);
            EXPECT_FALSE(r);
            EXPECT_EQ(consumed, 0);
        }
    }
}

}  // namespace
