#include "znModel.h"
#include "ModelFixture.h"

#include <gtest/gtest.h>

#include <vector>

#include "FakeModules.h"
#include "TopologyBuilder.h"
#include "znElHash.h"
#include "znGroup.h"
#include "znGrpHash.h"
#include "znMatrix.h"
#include "znShell.h"
#include "znWorld.h"

namespace {

class znModelTest : public ModelFixture {};

TEST_F(znModelTest, ConstructionLinksIntoTheWorldsRing) {
    EXPECT_EQ(zn_World->OwnedHead(), model_);
    EXPECT_EQ(model_->Parent(), zn_World);
    EXPECT_EQ(model_->Type(), ZN_KIND_MODEL);
    EXPECT_EQ(model_->Scale(), 1.0);
    EXPECT_EQ(model_->History(), nullptr);
    ASSERT_NE(model_->ElementTable(), nullptr);
    EXPECT_EQ(model_->ElementTable()->LiveCount(), 0);
    EXPECT_EQ(model_->FirstShell(), nullptr);
    EXPECT_EQ(model_->GetShells().Size(), 0);

    auto* second = new znModel(zn_World);
    EXPECT_EQ(zn_World->OwnedHead(), second);
    EXPECT_EQ(second->RingNext(), model_);
    delete second;  // the head leaves: its predecessor becomes the head
    EXPECT_EQ(zn_World->OwnedHead(), model_);
    EXPECT_EQ(model_->RingNext(), model_);
}

TEST_F(znModelTest, ListHeadsByKind) {
    znShell* shell = build_->Shell();
    znSs* ss = build_->Ss(shell);
    struct Kind : znElem {
        explicit Kind(int k) : k_(k) {}
        int Type() const override { return k_; }
        int k_;
    };
    Kind curve(ZN_KIND_CURVE), surface(ZN_KIND_SURFACE), cs(ZN_KIND_CS), point(ZN_KIND_POINT),
        vertex(ZN_KIND_VERTEX);
    znRingNode** heads[] = {model_->ListHead(&curve), model_->ListHead(&surface),
                            model_->ListHead(&cs), model_->ListHead(ss)};
    for (int i = 0; i < 4; ++i) {
        for (int j = i + 1; j < 4; ++j)
            EXPECT_NE(heads[i], heads[j]);
        EXPECT_NE(heads[i], model_->ListHead(&point));
    }
    EXPECT_EQ(model_->ListHead(&point), model_->ListHead(&vertex));
    EXPECT_EQ(static_cast<void*>(model_->ListHead(ss)),
              static_cast<void*>(model_->RingHeadForKind(ZN_KIND_SS)));
    EXPECT_EQ(*model_->RingHeadForKind(ZN_KIND_SS), ss);
}

TEST_F(znModelTest, ShellsIdsAndLookup) {
    znShell* s1 = build_->Shell();
    znShell* s2 = build_->Shell();
    znShell* s3 = build_->Shell();
    EXPECT_EQ(s1->Id(), 1);
    EXPECT_EQ(s3->Id(), 3);
    EXPECT_EQ(model_->IdCounter(ZN_KIND_SHELL), 3);
    EXPECT_EQ(model_->NextId(ZN_KIND_FACE), 1);
    EXPECT_EQ(model_->NextId(ZN_KIND_FACE), 2);
    EXPECT_EQ(model_->IdCounter(ZN_KIND_FACE), 2);
    EXPECT_EQ(znModel::CounterIndex(ZN_KIND_WORLD), -1);

    const znArray<znShell*> shells = model_->GetShells();
    ASSERT_EQ(shells.Size(), 3);
    EXPECT_EQ(shells[0], s3);
    EXPECT_EQ(shells[1], s1);
    EXPECT_EQ(shells[2], s2);
    EXPECT_EQ(model_->FirstShell(), s3);
    EXPECT_EQ(model_->FindShell(2), s2);
    EXPECT_EQ(model_->FindShell(4), nullptr);
}

// Groups by index; each pair makes the first a parent of the second.
TEST_F(znModelTest, NumberGroupsFindsCycles) {
    const struct {
        const char* name;
        int groups;
        std::vector<std::pair<int, int>> links;
        int result;
    } cases[] = {
        {"no groups", 0, {}, 0},
        {"single", 1, {}, 0},
        {"chain", 4, {{0, 1}, {1, 2}, {2, 3}}, 0},
        {"diamond", 4, {{0, 1}, {0, 2}, {1, 3}, {2, 3}}, 0},
        {"own child", 2, {{0, 1}, {1, 1}}, 0},
        {"two-cycle", 2, {{0, 1}, {1, 0}}, -1},
        {"cycle below a root", 4, {{0, 1}, {1, 2}, {2, 3}, {3, 1}}, -1},
        {"cycle entered twice", 4, {{0, 1}, {0, 2}, {1, 2}, {2, 1}}, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<znGroup*> g;
        for (int i = 0; i < c.groups; ++i)
            g.push_back(build_->Group());
        for (const auto& [p, q] : c.links)
            build_->AddChild(g[p], g[q]);
        EXPECT_EQ(model_->NumberGroups(), c.result);
        // No visit number is left behind, also when a cycle ends the check early.
        for (znGroup* x : g)
            EXPECT_EQ(x->AttrTable(), nullptr);
        for (znGroup* x : g)
            build_->Destroy(x);
    }
}

// The walk keeps its own stack: a hierarchy far deeper than the machine stack would
// allow for a recursive walk.
TEST_F(znModelTest, NumberGroupsOnADeepChain) {
    constexpr int kDepth = 200000;
    std::vector<znGroup*> g;
    for (int i = 0; i < kDepth; ++i) {
        g.push_back(build_->Group());
        if (i > 0) build_->AddChild(g[static_cast<std::size_t>(i - 1)], g.back());
    }
    EXPECT_EQ(model_->NumberGroups(), 0);
    build_->AddChild(g.back(), g.front());
    EXPECT_EQ(model_->NumberGroups(), -1);
}

}  // namespace

// A model deleted with groups still in it takes them along, sets and transforms included;
// the sanitizer build reports anything left behind.
TEST(znModelLifetime, DeletingAModelFreesItsGroups) {
    ASSERT_EQ(znWorld::Open(nullptr), 0);
    fakes::OperationProvider ops;
    ASSERT_EQ(zn_World->InstallOperationProvider(&ops), 1);
    auto* model = new znModel(zn_World);
    auto* parent = new znGroup(model);
    auto* child = new znGroup(model);
    parent->SetChildren(new znGrpHash);
    parent->Children()->Insert(child);
    child->SetParents(new znGrpHash);
    child->Parents()->Insert(parent);
    znMatrix shift;
    shift.Translate({1, 2, 3});
    znMatrix back;
    back.Translate({-1, -2, -3});
    child->SetTransform(shift, back);
    ASSERT_NE(model->FirstGroup(), nullptr);
    delete model;
    znWorld::Release();
}
