#include "znOpProto.h"

#include <gtest/gtest.h>

#include <map>
#include <new>
#include <string>
#include <vector>

#include "HistoryFixture.h"
#include "znError.h"
#include "znMemory.h"
#include "znOpAttr.h"
#include "znOpData.h"
#include "znOpTopo.h"
#include "znStr.h"

namespace {

using histtest::Ints;

TEST(znOpProtoHash, TagsHashAsTheirBytesDictate) {
    const std::pair<const char*, int> cases[] = {
        {"NOP    ", 33}, {"MEV    ", 29}, {"KEV    ", 29},  {"MVE    ", 29},  {"KVE    ", 29},
        {"MVFS   ", 81}, {"KVFS   ", 81}, {"MRKHFLP", 201}, {"Zentrac", 128}, {"TBND1  ", 71},
    };
    for (const auto& [tag, hash] : cases) {
        SCOPED_TRACE(tag);
        EXPECT_EQ(znOpProtoTable::HashTag(tag), hash);
    }
}

// Where each of the 83 tags lands when all are entered in table order. The colliding
// groups share one hash; every other tag sits in the slot of its own hash.
TEST(znOpProtoHash, PlacementOfAllOperations) {
    const struct Group {
        int hash;
        std::vector<std::pair<const char*, int>> slots;
    } groups[] = {
        {29, {{"MEV    ", 29}, {"KEV    ", 30}, {"MVE    ", 31}, {"KVE    ", 32}}},
        {27,
         {{"MSF    ", 27},
          {"KSF    ", 28},
          {"MCV    ", 34},
          {"KCV    ", 35},
          {"CSF    ", 36},
          {"USF    ", 37},
          {"CCV    ", 40},
          {"UCV    ", 41}}},
        {38, {{"MPT    ", 38}, {"KPT    ", 39}, {"CPT    ", 42}, {"UPT    ", 43}}},
        {40, {{"MSS    ", 44}, {"KSS    ", 45}, {"TSS    ", 50}, {"DSS    ", 51}}},
        {24, {{"MCS    ", 24}, {"KCS    ", 25}, {"TCS    ", 26}, {"DCS    ", 52}}},
        {46, {{"TSF3   ", 46}, {"DSF3   ", 47}, {"TCV3   ", 48}, {"DCV3   ", 49}}},
        {81, {{"MVFS   ", 81}, {"KVFS   ", 82}}},
        {13, {{"MEF    ", 13}, {"KEF    ", 14}}},
        {104, {{"DELAT  ", 104}, {"MRKFC  ", 105}, {"MRKED  ", 106}}},
        {102, {{"CHGAT  ", 102}, {"MRKCD  ", 103}}},
        {149, {{"TTYSS  ", 149}, {"DTYSS  ", 150}, {"NEGSHL ", 151}}},
        {133, {{"TTYCS  ", 133}, {"DTYCS  ", 134}, {"MRKSS  ", 135}}},
        {156, {{"DELGRP ", 156}, {"RELGRP ", 157}}},
        {158, {{"SEPSHL ", 158}, {"GENGRP ", 159}}},
        {120, {{"MRKSF  ", 120}, {"MRKCV  ", 121}}},
        {57, {{"TPT3   ", 57}, {"DPT3   ", 58}}},
    };
    std::map<std::string, int> expected = {
        {"NOP    ", 33},  {"SETAT  ", 112}, {"SVME   ", 74},  {"JVKE   ", 72},
        {"KEMR   ", 70},  {"MEKR   ", 68},  {"RINGMV ", 163}, {"XCHGHF ", 130},
        {"MVSHL  ", 127}, {"TRSGRP ", 176}, {"MRKHFLP", 201}, {"MRKHFVX", 219},
    };
    for (const Group& g : groups) {
        for (const auto& [tag, slot] : g.slots) {
            EXPECT_EQ(znOpProtoTable::HashTag(tag), g.hash) << tag;
            expected[tag] = slot;
        }
    }
    bool taken[znOpProtoTable::kSlots] = {};
    for (int i = 0; i < ZN_OP_COUNT; ++i) {
        const char* tag = znOpInfoAt(i).tag;
        int s = znOpProtoTable::HashTag(tag);
        while (taken[s])
            s = s == znOpProtoTable::kSlots - 1 ? 1 : s + 1;
        taken[s] = true;
        const auto it = expected.find(tag);
        EXPECT_EQ(s, it != expected.end() ? it->second : znOpProtoTable::HashTag(tag)) << tag;
    }
}

// The attribute, topology and mark records.
bool IsAlwaysThere(int index) {
    return index <= ZN_OP_XCHGHF || (index >= ZN_OP_MRKGRP && index <= ZN_OP_MRKPD);
}

class znOpProtoTest : public histtest::WorldTest {
  protected:
    void SetUp() override {
        WorldTest::SetUp();
        Register(new znAtInt("V$Colour"));
    }
    static std::string Bytes(const znOpData& rec, int text) {
        int length = 0;
        const std::unique_ptr<char[]> buf = rec.Write(text, 0, length);
        return std::string(buf.get(), static_cast<std::size_t>(length)) + (text ? "\n" : "");
    }

    znOpProtoTable table_;
};

TEST_F(znOpProtoTest, BuildsOnceAndFindsEveryTag) {
    EXPECT_FALSE(table_.IsBuilt());
    table_.Build();
    ASSERT_TRUE(table_.IsBuilt());
    EXPECT_EQ(table_.Slot(0), nullptr);
    EXPECT_EQ(table_.SlotOf(ZN_OP_KVFS), 82);
    EXPECT_EQ(table_.SlotOf(ZN_OP_KVE), 32);

    std::vector<const znOpData*> before;
    int prototypes = 0;
    for (int s = 0; s < znOpProtoTable::kSlots; ++s) {
        before.push_back(table_.Slot(s));
        if (table_.Slot(s) != nullptr) ++prototypes;
    }
    // The attribute, topology and mark records are always there; record families still
    // to come may be missing. Each slot holds one prototype of its own index.
    std::vector<int> implemented;
    for (int index = 0; index < ZN_OP_COUNT; ++index) {
        const int slot = table_.SlotOf(index);
        if (IsAlwaysThere(index)) {
            EXPECT_GE(slot, 1) << znOpInfoAt(index).tag;
        }
        if (slot < 0) continue;
        implemented.push_back(index);
        EXPECT_STREQ(table_.Slot(slot)->Name(0), znOpInfoAt(index).tag);
    }
    EXPECT_EQ(prototypes, static_cast<int>(implemented.size()));
    // The prototypes present sit where entering them in table order puts them.
    bool taken[znOpProtoTable::kSlots] = {};
    for (int index : implemented) {
        int s = znOpProtoTable::HashTag(znOpInfoAt(index).tag);
        while (taken[s])
            s = s == znOpProtoTable::kSlots - 1 ? 1 : s + 1;
        taken[s] = true;
        EXPECT_EQ(table_.SlotOf(index), s) << znOpInfoAt(index).tag;
    }
    table_.Build();  // a second build changes nothing
    for (int s = 0; s < znOpProtoTable::kSlots; ++s)
        EXPECT_EQ(table_.Slot(s), before[s]);

    // Every record of these families is found by the tag at the start of its record. (The
    // geometry records read their geometry through the world's libraries, which this
    // world lacks; their own tests read them.)
    const znAtDataPtr value = Ints("V$Colour", {4, 5});
    for (int index = 0; index < ZN_OP_COUNT; ++index) {
        if (!IsAlwaysThere(index)) continue;
        const int slot = table_.SlotOf(index);
        znRefPtr sample;
        if (index == ZN_OP_SETAT) sample = new znOpSetat(1, 33, value.Get());
        if (index == ZN_OP_DELAT) sample = new znOpDelat(1, 33, value.Get());
        if (index == ZN_OP_CHGAT) {
            sample = new znOpChgat(1, 33, "V$Colour", 0, 1, value.Get(), value.Get());
        }
        const znOpData& rec = sample ? *sample : *table_.Slot(slot);
        for (int text : {1, 0}) {
            SCOPED_TRACE(std::string(rec.Name(0)) + (text ? " text" : " binary"));
            const std::string bytes = Bytes(rec, text);
            int consumed = 0;
            const znRefPtr found =
                table_.Lookup(text, 0, bytes.data(), static_cast<int>(bytes.size()), consumed);
            ASSERT_TRUE(found);
            EXPECT_EQ(found->Index(), index);
            EXPECT_EQ(consumed, static_cast<int>(bytes.size()) - text);
        }
    }
}

TEST_F(znOpProtoTest, LookupOfWhatIsNoRecord) {
    table_.Build();
    const struct Case {
        const char* label;
        int text;
        std::string input;
        int consumed;
    } cases[] = {
        {"marker line", 1, "Zentrac Model File\n", -1},
        {"tag of no record class", 1, "TBND1  \t1\t2\n", -1},
        {"tag alone", 1, "KVE    ", 0},
        {"record cut short", 0, std::string("KVE    \0\1\0\0\0", 12), 0},
        {"nothing", 1, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        int consumed = 99;
        EXPECT_FALSE(
            table_.Lookup(c.text, 0, c.input.data(), static_cast<int>(c.input.size()), consumed));
        EXPECT_EQ(consumed, c.consumed);
    }
    // A record of a family whose classes are not in the kernel yet, while there is one.
    for (int index = 0; index < ZN_OP_COUNT; ++index) {
        if (table_.SlotOf(index) >= 0) continue;
        SCOPED_TRACE(znOpInfoAt(index).tag);
        const std::string input = std::string(znOpInfoAt(index).tag) + "\t7\t4\t1\n";
        int consumed = 99;
        EXPECT_FALSE(table_.Lookup(1, 0, input.data(), static_cast<int>(input.size()), consumed));
        EXPECT_EQ(consumed, -1);
        break;
    }
}

int allocationsLeft = 0;
void* FailingAlloc(std::size_t bytes) {
    if (allocationsLeft-- <= 0) return nullptr;
    return ::operator new(bytes, std::nothrow);
}

TEST_F(znOpProtoTest, FailedBuildLeavesTheTableUnbuilt) {
    allocationsLeft = 2;
    const znPoolHeapAllocFn previous = znSetPoolHeapAlloc(&FailingAlloc);
    EXPECT_THROW(table_.Build(), znErrNoMemory);
    znSetPoolHeapAlloc(previous);
    EXPECT_FALSE(table_.IsBuilt());
    for (int s = 1; s < znOpProtoTable::kSlots; ++s)
        EXPECT_EQ(table_.Slot(s), nullptr);
    // The next read builds it.
    table_.Build();
    EXPECT_TRUE(table_.IsBuilt());
    EXPECT_EQ(table_.SlotOf(ZN_OP_NOP), 33);
}

}  // namespace
