#include "znElem.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "FakeModules.h"
#include "znAtHash.h"
#include "znAtValues.h"
#include "znError.h"
#include "znWorld.h"

namespace {

using fakes::Log;

std::vector<znRingNode*> Walk(znRingNode* head) {
    std::vector<znRingNode*> order;
    if (head == nullptr) return order;
    znRingNode* e = head;
    do {
        order.push_back(e);
        e = e->RingNext();
    } while (e != head);
    return order;
}

TEST(znRingNode, HeadRules) {
    znElem owner;
    znRingNode a, b, c;
    znRingNode* head = nullptr;
    a.Link(&head, &owner);
    EXPECT_EQ(Walk(head), (std::vector<znRingNode*>{&a}));
    b.Link(&head, &owner);
    c.Link(&head, &owner);
    // The newest member is the head; from it the others follow in linking order.
    EXPECT_EQ(Walk(head), (std::vector<znRingNode*>{&c, &a, &b}));
    EXPECT_EQ(c.Parent(), &owner);

    struct Step {
        znRingNode* removed;
        znRingNode* newHead;
        std::vector<znRingNode*> after;
    } steps[] = {
        {&a, &c, {&c, &b}},  // a non-head member: its predecessor c becomes the head
        {&c, &b, {&b}},      // the head: its predecessor b becomes the head
        {&b, nullptr, {}},   // the last member empties the ring
    };
    for (const Step& s : steps) {
        s.removed->UnlinkFrom(&head);
        EXPECT_EQ(head, s.newHead);
        EXPECT_EQ(Walk(head), s.after);
        EXPECT_EQ(s.removed->Parent(), nullptr);
        EXPECT_EQ(s.removed->RingNext(), nullptr);
    }
}

class znElemAttrTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(znWorld::Open(nullptr), 0);
        ASSERT_EQ(zn_World->InstallOperationProvider(&ops_), 1);
        Log().clear();
    }
    void TearDown() override {
        delete elem_;
        znWorld::Release();
    }
    static znAtDataPtr Int(const char* name, std::vector<int> values) {
        znAtDataPtr p(new fakes::HookedInt(name));
        p->SetValues(values.data(), static_cast<int>(values.size()));
        return p;
    }
    static std::vector<int> Values(const znAtDataPtr& p) {
        const int* d = static_cast<const int*>(p->Data());
        return d ? std::vector<int>(d, d + p->Count()) : std::vector<int>{};
    }

    fakes::OperationProvider ops_;
    znElem* elem_ = new znElem;
};

TEST_F(znElemAttrTest, TableIsCreatedByTheFirstValueAndFreedWithTheLast) {
    EXPECT_EQ(elem_->AttrTable(), nullptr);
    elem_->SetAttr(Int("F!Cache", {1}).Get());
    ASSERT_NE(elem_->AttrTable(), nullptr);
    EXPECT_EQ(elem_->GetAttrList().Size(), 1);
    EXPECT_TRUE(elem_->RemoveAttr("F!Cache"));
    EXPECT_EQ(elem_->AttrTable(), nullptr);
    EXPECT_EQ(elem_->GetAttrList().Size(), 0);
    EXPECT_FALSE(elem_->GetAttr("F!Cache"));
    EXPECT_FALSE(elem_->RemoveAttr("F!Cache"));
}

// The tables live beside the elements, keyed by element: many elements with tables, some
// of them renumbered (up to the largest id), emptied in a scattered order or destroyed
// while holding values, each still finds exactly its own values and keeps its id.
TEST_F(znElemAttrTest, ManyElementsKeepTheirOwnTablesAndIds) {
    constexpr int kCount = 3000;
    std::vector<std::unique_ptr<znElem>> elems;
    for (int i = 0; i < kCount; ++i) {
        elems.push_back(std::make_unique<znElem>());
        elems.back()->SetId(i % 7 == 0 ? INT_MAX - i : i);
        if (i % 3 != 2) elems.back()->SetAttr(Int("F!Cache", {i}).Get());
    }
    // Renumbering keeps the table; a table arriving keeps the id.
    for (int i = 0; i < kCount; i += 5)
        elems[static_cast<std::size_t>(i)]->SetId(i % 2 == 0 ? INT_MAX : i + 1);
    auto idOf = [](int i) {
        if (i % 5 == 0) return i % 2 == 0 ? INT_MAX : i + 1;
        return i % 7 == 0 ? INT_MAX - i : i;
    };
    std::vector<bool> held(kCount);
    for (int i = 0; i < kCount; ++i)
        held[static_cast<std::size_t>(i)] = i % 3 != 2;
    for (int i = 0; i < kCount; i += 4) {
        elems[static_cast<std::size_t>((i * 7919) % kCount)].reset();
    }
    for (int i = 1; i < kCount; i += 4) {
        const auto k = static_cast<std::size_t>((i * 7919) % kCount);
        if (elems[k] && held[k]) {
            EXPECT_TRUE(elems[k]->RemoveAttr("F!Cache"));
            held[k] = false;
        }
    }
    for (int i = 0; i < kCount; ++i) {
        const auto k = static_cast<std::size_t>(i);
        if (!elems[k]) continue;
        SCOPED_TRACE(i);
        ASSERT_EQ(elems[k]->Id(), idOf(i));
        ASSERT_EQ(elems[k]->AttrTable() != nullptr, held[k]);
        const znAtDataPtr value = elems[k]->GetAttr("F!Cache");
        ASSERT_EQ(static_cast<bool>(value), held[k]);
        if (value) {
            EXPECT_EQ(Values(value), std::vector<int>{i});
        }
    }
}

// Recorded classes go through the Euler module unless applied directly; their hooks run
// unless suppressed. Unrecorded classes are stored directly without hooks.
TEST_F(znElemAttrTest, RoutingByNameClassAndOptions) {
    const struct {
        const char* name;
        int flags;
        std::vector<std::string> setLog, removeLog;
    } cases[] = {
        {"F$Colour", 0,
         {"SetAttribute F$Colour", "OnAttach F$Colour"},
         {"DeleteAttribute F$Colour", "MarkOwner F$Colour"}},
        {"F@RndFact", 0,
         {"SetAttribute F@RndFact", "OnAttach F@RndFact"},
         {"DeleteAttribute F@RndFact", "MarkOwner F@RndFact"}},
        {"F^Scrtch", 0,
         {"SetAttribute F^Scrtch", "OnAttach F^Scrtch"},
         {"DeleteAttribute F^Scrtch", "MarkOwner F^Scrtch"}},
        {"F@RndFact", znElem::kAttrDirect, {"OnAttach F@RndFact"}, {"MarkOwner F@RndFact"}},
        {"F@RndFact", znElem::kAttrDirect | znElem::kAttrNoHook, {}, {}},
        {"F#Colour", 0, {}, {}},
        {"F!Cache", 0, {}, {}},
        {"F%Mark", 0, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Log().clear();
        elem_->SetAttr(Int(c.name, {7}).Get(), c.flags);
        EXPECT_EQ(Log(), c.setLog);
        ASSERT_TRUE(elem_->GetAttr(c.name));
        Log().clear();
        EXPECT_TRUE(elem_->RemoveAttr(c.name, c.flags));
        EXPECT_EQ(Log(), c.removeLog);
        EXPECT_FALSE(elem_->GetAttr(c.name));
    }
}

TEST_F(znElemAttrTest, TemporaryNamesMarkTheTable) {
    elem_->SetAttr(Int("F!Cache", {1}).Get());
    EXPECT_FALSE(elem_->AttrTable()->HasTemporaries());
    elem_->SetAttr(Int("F^Scrtch", {1}).Get());
    EXPECT_TRUE(elem_->AttrTable()->HasTemporaries());
}

TEST_F(znElemAttrTest, ReplaceChangesInPlaceWhenUnshared) {
    znAtDataPtr stored = Int("E$Weights", {1, 2, 3, 4});
    elem_->SetAttr(stored.Get(), znElem::kAttrDirect);
    const znAtData* before = stored.Get();
    stored.Reset();  // only the table holds it now

    Log().clear();
    znAtDataPtr replaced = elem_->ReplaceAttr(Int("E$Weights", {8, 9}).Get(), 1, 0);
    EXPECT_EQ(Log(), (std::vector<std::string>{"ChangeAttribute E$Weights", "OnChange E$Weights"}));
    ASSERT_TRUE(replaced);
    EXPECT_EQ(Values(replaced), (std::vector<int>{2, 3}));
    znAtDataPtr now = elem_->GetAttr("E$Weights");
    EXPECT_EQ(now.Get(), before);
    EXPECT_EQ(Values(now), (std::vector<int>{1, 8, 9, 4}));

    // extra grows the count before the items are written.
    elem_->ReplaceAttr(Int("E$Weights", {5}).Get(), 4, 1, znElem::kAttrDirect);
    EXPECT_EQ(Values(elem_->GetAttr("E$Weights")), (std::vector<int>{1, 8, 9, 4, 5}));
}

// A value shared with another element is cloned, so the other element keeps its values.
TEST_F(znElemAttrTest, ReplaceClonesASharedValue) {
    znElem other;
    znAtDataPtr shared = Int("E#Weights", {1, 2, 3});
    elem_->SetAttr(shared.Get());
    other.SetAttr(shared.Get());
    const znAtData* original = shared.Get();
    shared.Reset();

    znAtDataPtr replaced = elem_->ReplaceAttr(Int("E#Weights", {7}).Get(), 0, 0);
    EXPECT_EQ(Values(replaced), (std::vector<int>{1}));
    EXPECT_NE(elem_->GetAttr("E#Weights").Get(), original);
    EXPECT_EQ(Values(elem_->GetAttr("E#Weights")), (std::vector<int>{7, 2, 3}));
    EXPECT_EQ(other.GetAttr("E#Weights").Get(), original);
    EXPECT_EQ(Values(other.GetAttr("E#Weights")), (std::vector<int>{1, 2, 3}));
}

TEST_F(znElemAttrTest, ReplaceWithoutAStoredValueIsRefusedBeforeAnythingIsRecorded) {
    EXPECT_THROW(elem_->ReplaceAttr(Int("E$Missing", {1}).Get(), 0, 0), znErrInvAttr);
    EXPECT_TRUE(Log().empty());

    // Nothing to write and no count change: the value comes back and nothing happens.
    znAtDataPtr empty(new znAtInt("E$Missing"));
    EXPECT_EQ(elem_->ReplaceAttr(empty.Get(), 0, 0).Get(), empty.Get());
}

TEST_F(znElemAttrTest, StampTakesTheWorldsChangeStampAndActiveMarks) {
    const std::uint32_t mark = zn_World->AllocMark(1);  // 0x100: element flag bit 24
    zn_World->SetMode(0x100, 1);                      // change stamp: element flag bit 17
    elem_->Stamp();
    EXPECT_EQ(elem_->Flags(), (mark << 16) | 0x20000u);
    EXPECT_EQ(elem_->MarkBits(0xFF), 0);
}

}  // namespace
