// The group entries of the validating Euler module and the group-tree operations on top of
// them: refusals that change nothing, transformations that cancel, deletion and copying of
// trees whose groups are shared (also when a copy is refused part of the way), and undo and
// redo of every operation.
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "GroupKit.h"
#include "znAtValues.h"
#include "znError.h"
#include "znGrpOp.h"
#include "znHstOp.h"

namespace {

using grouptest::Moved;
using grouptest::Turned;
using topotest::Strings;

class GroupEulerTest : public shapetest::EulerTest {
  protected:
    void SetUp() override {
        EulerTest::SetUp();
        StartRecording();
    }
    void TearDown() override {
        grouptest::DropGroups(model_);
        EulerTest::TearDown();
    }
    znShell* NewShell() { return topo::MakeShell(model_)->Vertex()->Shell(); }
    // The records of the open step from index start on.
    Strings TagsFrom(int start) const {
        Strings tags = Tags();
        tags.erase(tags.begin(), tags.begin() + start);
        return tags;
    }
    // Closes the open step and opens the next; returns the model as the step left it.
    std::string NextStep() {
        topo::CloseStep(model_);
        const std::string dump = Dump();
        topo::OpenStep(model_);
        return dump;
    }
    static std::set<int> Ids(const znArray<znGroup*>& groups) {
        std::set<int> ids;
        for (int i = 0; i < groups.Size(); ++i)
            ids.insert(groups[i]->Id());
        return ids;
    }
    static std::set<int> ParentIds(const znGroup* g) {
        return g->Parents() != nullptr ? Ids(g->Parents()->ToArray<znGroup>()) : std::set<int>();
    }
    int GroupCount() const {
        int n = 0;
        znGroup* head = model_->FirstGroup();
        for (znGroup* g = head; g != nullptr; g = g->Next() == head ? nullptr : g->Next())
            ++n;
        return n;
    }
    // Undoes the steps back to the first dump and redoes them again, comparing each model
    // with the dump taken when its step closed.
    void ExpectReplay(const std::vector<std::string>& dumps) {
        // The step NextStep left open is empty.
        if (History()->State() == znHistory::kOpen) History()->Cancel();
        for (int i = static_cast<int>(dumps.size()) - 2; i >= 0; --i) {
            topo::UndoStep(model_);
            EXPECT_EQ(Dump(), dumps[i]) << "undo to step " << i;
        }
        for (std::size_t i = 1; i < dumps.size(); ++i) {
            topo::RedoStep(model_);
            EXPECT_EQ(Dump(), dumps[i]) << "redo of step " << i;
        }
    }

    znGrpOp0 ops_;
};

struct Refusal {
    const char* name;
    int line;
    std::function<void()> op;
};

// Runs each refused call on the same model: none may change it or record anything.
void ExpectRefusals(GroupEulerTest& t, const std::vector<Refusal>& cases,
                    const std::function<std::string()>& dump, const std::function<int()>& records) {
    (void)t;
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string before = dump();
        const int count = records();
        try {
            c.op();
            ADD_FAILURE() << "not refused";
        } catch (const znErrInvEuler& e) {
            EXPECT_EQ(e.Line(), c.line);
        }
        EXPECT_EQ(dump(), before);
        EXPECT_EQ(records(), count);
    }
}

TEST_F(GroupEulerTest, AddGroupRefusesLinksThatExistOrCloseACycle) {
    znGroup* a = E().MakeGroup();
    znGroup* b = E().MakeGroup();
    znGroup* c = E().MakeGroup();
    E().AddGroup(a, b);
    E().AddGroup(b, c);
    ExpectRefusals(
        *this,
        {
            {"child not current", 157, [&] { E().AddGroup(a, nullptr); }},
            {"itself", 162, [&] { E().AddGroup(a, a); }},
            {"already a child", 168, [&] { E().AddGroup(a, b); }},
            {"child of the child", 175, [&] { E().AddGroup(b, a); }},
        },
        [&] { return Dump(); }, [&] { return RecordCount(); });

    // The cycle test tries the link and takes it back; both steps stay recorded.
    const std::string before = Dump();
    const int start = RecordCount();
    try {
        E().AddGroup(c, a);
        ADD_FAILURE() << "cycle accepted";
    } catch (const znErrInvEuler& e) {
        EXPECT_EQ(e.Line(), 184);
    }
    // The numbering leaves no visit number on any group, whichever it stopped at.
    EXPECT_EQ(Dump(), before);
    EXPECT_EQ(TagsFrom(start), (Strings{"ADDGRP", "RELGRP"}));
    EXPECT_EQ(Fields(start), std::to_string(c->Id()) + " " + std::to_string(a->Id()));

    // An accepted link passes the same test first.
    const int before2 = RecordCount();
    E().AddGroup(a, c);
    EXPECT_EQ(TagsFrom(before2), (Strings{"ADDGRP", "RELGRP", "ADDGRP"}));
}

// The cycle test of a new link walks the groups below the new child, each once, however
// many groups the model holds: a read that links each of its many groups as it makes them
// would pay for the whole hierarchy at every link with a walk of every group.
TEST_F(GroupEulerTest, LinkTestWalksOnlyTheGroupsBelowTheChild) {
    // Two hundred groups beside the links: a hundred parents, each with a child.
    std::vector<znGroup*> parents;
    for (int i = 0; i < 100; ++i) {
        parents.push_back(E().MakeGroup());
        E().AddGroup(parents.back(), E().MakeGroup());
    }
    znGroup* lone = E().MakeGroup();
    // A chain of three.
    znGroup* c1 = E().MakeGroup();
    znGroup* c2 = E().MakeGroup();
    znGroup* c3 = E().MakeGroup();
    E().AddGroup(c2, c3);
    E().AddGroup(c1, c2);
    // A diamond: d holds x and y, both of which hold z.
    znGroup* d = E().MakeGroup();
    znGroup* x = E().MakeGroup();
    znGroup* y = E().MakeGroup();
    znGroup* z = E().MakeGroup();
    E().AddGroup(x, z);
    E().AddGroup(y, z);
    E().AddGroup(d, x);
    E().AddGroup(d, y);
    const struct {
        const char* label;
        znGroup* child;
        std::uint64_t walked;
    } cases[] = {
        {"a lone group", lone, 1},
        {"the head of a chain of three", c1, 3},
        {"the top of a diamond, its shared group once", d, 4},
        // Linked under a second parent, the chain is walked again, and only it.
        {"the chain again", c1, 3},
    };
    int parent = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::uint64_t before = model_->GroupsWalked();
        E().AddGroup(parents[static_cast<std::size_t>(parent++)], c.child);
        EXPECT_EQ(model_->GroupsWalked() - before, c.walked);
    }
}

TEST_F(GroupEulerTest, EntriesRefuseBeforeAnyChange) {
    znGroup* a = E().MakeGroup();
    znGroup* b = E().MakeGroup();
    znGroup* lone = E().MakeGroup();
    znShell* s = NewShell();
    znShell* free = NewShell();
    E().AddGroup(a, b);
    E().AddShellToGroup(a, s);
    znModel other(zn_World);
    znGroup* foreign = B().Gengrp(&other);
    ExpectRefusals(
        *this,
        {
            {"kill, not current", 131, [&] { E().KillGroup(foreign); }},
            {"kill, null", 131, [&] { E().KillGroup(nullptr); }},
            {"kill, member shell and child", 136, [&] { E().KillGroup(a); }},
            {"kill, parent", 136, [&] { E().KillGroup(b); }},
            {"release, not current", 208, [&] { E().ReleaseGroup(a, foreign); }},
            {"release, not a child", 214, [&] { E().ReleaseGroup(b, a); }},
            {"release, unlinked", 214, [&] { E().ReleaseGroup(lone, b); }},
            {"add shell, null", 239, [&] { E().AddShellToGroup(a, nullptr); }},
            {"add shell, not current", 239, [&] { E().AddShellToGroup(foreign, free); }},
            {"add shell, grouped", 244, [&] { E().AddShellToGroup(b, s); }},
            {"release shell, null", 269, [&] { E().ReleaseShellFromGroup(nullptr, s); }},
            {"release shell, other group", 274, [&] { E().ReleaseShellFromGroup(b, s); }},
            {"release shell, in none", 274, [&] { E().ReleaseShellFromGroup(a, free); }},
            {"transform, not current", 299, [&] { E().TransformGroup(foreign, Moved(1, 0, 0)); }},
            {"transform, singular", 309, [&] { E().TransformGroup(a, grouptest::Singular()); }},
        },
        [&] { return Dump(); }, [&] { return RecordCount(); });
    grouptest::DropGroups(&other);
}

TEST_F(GroupEulerTest, TransformAndItsInverseLeaveNoTransform) {
    znGroup* g = E().MakeGroup();
    const int start = RecordCount();
    znMatrix back = Turned(0.7);
    back.Inverse();
    E().TransformGroup(g, Turned(0.7));
    ASSERT_NE(g->Transform(), nullptr);
    E().TransformGroup(g, back);
    EXPECT_EQ(g->Transform(), nullptr);
    EXPECT_EQ(g->Inverse(), nullptr);
    E().TransformGroup(g, znMatrix());
    EXPECT_EQ(TagsFrom(start), (Strings{"TRSGRP", "TRSGRP"}));
}

TEST_F(GroupEulerTest, EveryOperationUndoesAndRedoesToEqualModels) {
    znShell* s = NewShell();
    std::vector<std::string> dumps{NextStep()};
    znGroup* a = E().MakeGroup();
    znGroup* b = E().MakeGroup();
    dumps.push_back(NextStep());
    E().AddGroup(a, b);
    dumps.push_back(NextStep());
    E().AddShellToGroup(b, s);
    dumps.push_back(NextStep());
    E().TransformGroup(b, Turned(0.2));
    E().TransformGroup(a, Moved(0, 3, 0));
    dumps.push_back(NextStep());
    E().ReleaseShellFromGroup(b, s);
    dumps.push_back(NextStep());
    E().ReleaseGroup(a, b);
    dumps.push_back(NextStep());
    // A transformed group is killed through its inverse, which the undo takes back.
    E().KillGroup(b);
    E().KillGroup(a);
    EXPECT_EQ(model_->FirstGroup(), nullptr);
    dumps.push_back(NextStep());
    ExpectReplay(dumps);
}

TEST_F(GroupEulerTest, DeleteWithoutRecursionReleasesWhatKillRefuses) {
    znGroup* top = E().MakeGroup();
    znGroup* g = E().MakeGroup();
    znGroup* child = E().MakeGroup();
    znShell* s = NewShell();
    E().AddGroup(top, g);
    E().AddGroup(g, child);
    E().AddShellToGroup(g, s);
    E().TransformGroup(g, Moved(1, 1, 1));
    EXPECT_THROW(E().KillGroup(g), znErrInvEuler);
    std::vector<std::string> dumps{NextStep()};

    ops_.DeleteGroup(g, 0);
    EXPECT_EQ(GroupCount(), 2);
    EXPECT_EQ(s->Group(), nullptr);
    EXPECT_EQ(top->Children(), nullptr);
    EXPECT_EQ(child->Parents(), nullptr);
    dumps.push_back(NextStep());
    ExpectReplay(dumps);
}

TEST_F(GroupEulerTest, RecursiveDeleteKeepsWhatAnOutsideGroupHolds) {
    // a holds b and d; b is also held by x and holds c; d is a's alone.
    znGroup* a = E().MakeGroup();
    znGroup* b = E().MakeGroup();
    znGroup* c = E().MakeGroup();
    znGroup* d = E().MakeGroup();
    znGroup* x = E().MakeGroup();
    znShell* sa = NewShell();
    znShell* sc = NewShell();
    znShell* sd = NewShell();
    E().AddGroup(a, b);
    E().AddGroup(a, d);
    E().AddGroup(x, b);
    E().AddGroup(b, c);
    E().AddShellToGroup(a, sa);
    E().AddShellToGroup(c, sc);
    E().AddShellToGroup(d, sd);
    const int saId = sa->Id(), sdId = sd->Id();
    std::vector<std::string> dumps{NextStep()};

    ops_.DeleteGroup(a, 1);
    EXPECT_EQ(GroupCount(), 3);
    EXPECT_EQ(ParentIds(b), std::set<int>{x->Id()});
    EXPECT_EQ(ParentIds(c), std::set<int>{b->Id()});
    EXPECT_EQ(sc->Group(), c);
    EXPECT_EQ(model_->ElementTable()->Find(ZN_KIND_SHELL, saId), nullptr);
    EXPECT_EQ(model_->ElementTable()->Find(ZN_KIND_SHELL, sdId), nullptr);
    for (znGroup* g : {b, c, x})
        EXPECT_EQ(g->Flags() & znGroup::kVisitMark, 0u);
    EXPECT_EQ(Check(), "");
    dumps.push_back(NextStep());
    ExpectReplay(dumps);
}

TEST_F(GroupEulerTest, RecursiveCopyOfADiamondCopiesTheSharedGroupOnce) {
    // a holds b and c, which both hold d.
    znGroup* a = E().MakeGroup();
    znGroup* b = E().MakeGroup();
    znGroup* c = E().MakeGroup();
    znGroup* d = E().MakeGroup();
    znShell* sd = NewShell();
    E().AddGroup(a, b);
    E().AddGroup(a, c);
    E().AddGroup(b, d);
    E().AddGroup(c, d);
    E().AddShellToGroup(d, sd);
    E().TransformGroup(d, Turned(0.4));
    E().TransformGroup(a, Moved(2, 0, 0));
    std::vector<std::string> dumps{NextStep()};

    znGroup* copy = ops_.CopyGroups(a, 1);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(GroupCount(), 8);
    ASSERT_NE(copy->Transform(), nullptr);
    EXPECT_TRUE(copy->Transform()->IsEqual(*a->Transform()));
    const znArray<znGroup*> kids = copy->GetChildGroups();
    ASSERT_EQ(kids.Size(), 2);
    std::set<znGroup*> grandchildren;
    for (int i = 0; i < kids.Size(); ++i) {
        EXPECT_NE(kids[i], b);
        EXPECT_NE(kids[i], c);
        const znArray<znGroup*> below = kids[i]->GetChildGroups();
        ASSERT_EQ(below.Size(), 1);
        grandchildren.insert(below[0]);
    }
    ASSERT_EQ(grandchildren.size(), 1u) << "the shared group is copied once";
    znGroup* dCopy = *grandchildren.begin();
    EXPECT_NE(dCopy, d);
    EXPECT_EQ(ParentIds(dCopy), Ids(kids));
    ASSERT_NE(dCopy->Transform(), nullptr);
    EXPECT_TRUE(dCopy->Transform()->IsEqual(Turned(0.4)));
    // The shell is copied into the copy; the original stays where it was.
    const znArray<znShell*> shells = dCopy->GetShells();
    ASSERT_EQ(shells.Size(), 1);
    EXPECT_NE(shells[0], sd);
    EXPECT_EQ(shells[0]->Group(), dCopy);
    EXPECT_EQ(sd->Group(), d);
    EXPECT_EQ(d->GetShells().Size(), 1);
    for (znGroup* g : {a, b, c, d})
        EXPECT_EQ(g->Flags() & znGroup::kVisitMark, 0u);
    EXPECT_EQ(Check(), "");
    dumps.push_back(NextStep());

    // Without recursion only the group and its transformation are copied.
    znGroup* single = ops_.CopyGroups(d, 0);
    EXPECT_EQ(single->Children(), nullptr);
    EXPECT_EQ(single->Shells(), nullptr);
    EXPECT_TRUE(single->Transform()->IsEqual(*d->Transform()));
    dumps.push_back(NextStep());
    ExpectReplay(dumps);
}

// A handler type whose hook refuses every group made after the first once it is armed.
class RefusesSecondGroup : public znAtInt {
  public:
    explicit RefusesSecondGroup(const char* name) : znAtInt(name) {}
    int ValueType() const override { return -1; }
    void AfterMakeGroup(znGroup*) override {
        if (++made_ > 1) throw znErrInvEuler("RefusesSecondGroup", 1);
    }

  private:
    int made_ = 0;
};

TEST_F(GroupEulerTest, RecursiveCopyRefusedPartWayLeavesTheOriginalsAsTheyWere) {
    // a holds b: the copy of a is made and noted on a before the copy of b is refused.
    znGroup* a = E().MakeGroup();
    znGroup* b = E().MakeGroup();
    E().AddGroup(a, b);
    topo::CloseStep(model_);
    const znAtDataPtr hook(new RefusesSecondGroup("G@Stop"));
    ASSERT_EQ(zn_World->RegisterAttrType(hook.Get()), 1);
    const std::string dump = Dump();
    const std::string words = topotest::ElementWords(*model_);

    zn_World->HistoryOps()->Open(model_, 1);
    EXPECT_THROW(ops_.CopyGroups(a, 1), znErrInvEuler);
    // The note is not recorded: the cancel could not take it off a.
    zn_World->HistoryOps()->Cancel(model_);
    EXPECT_EQ(Dump(), dump);
    EXPECT_EQ(topotest::ElementWords(*model_), words);
    EXPECT_EQ(GroupCount(), 2);
}

}  // namespace
