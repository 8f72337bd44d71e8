// The hooks of the group entries: which hooks run, in which order over the handler types,
// that refused entries run none, and the default rule of a group kill end to end.
#include <string>
#include <vector>

#include "GroupKit.h"
#include "znAtValues.h"
#include "znError.h"

namespace {

using topotest::Strings;

Strings& Log() {
    static Strings log;
    return log;
}

// A handler type that notes its hook calls and otherwise keeps the default rules.
class Handler : public znAtInt {
  public:
    explicit Handler(const char* name) : znAtInt(name) {}
    int ValueType() const override { return -1; }

    void AfterMakeGroup(znGroup*) override { Note("AfterMakeGroup"); }
    void BeforeKillGroup(znGroup* group) override {
        const bool had = static_cast<bool>(group->GetAttr(Name()));
        znAtInt::BeforeKillGroup(group);
        const bool has = static_cast<bool>(group->GetAttr(Name()));
        Note(std::string("BeforeKillGroup ") + (had ? "had" : "-") + (has ? " kept" : ""));
    }
    void BeforeAddGroup(znGroup*, znGroup*) override { Note("BeforeAddGroup"); }
    void AfterAddGroup(znGroup* g, znGroup* c) override {
        Note(std::string("AfterAddGroup ") + (g->TestSetB(c) ? "linked" : "unlinked"));
    }
    void BeforeReleaseGroup(znGroup*, znGroup*) override { Note("BeforeReleaseGroup"); }
    void AfterReleaseGroup(znGroup*, znGroup*) override { Note("AfterReleaseGroup"); }
    void BeforeAddShellToGroup(znGroup*, znShell*) override { Note("BeforeAddShell"); }
    void AfterAddShellToGroup(znGroup*, znShell*) override { Note("AfterAddShell"); }
    void BeforeReleaseShellFromGroup(znGroup*, znShell*) override { Note("BeforeReleaseShell"); }
    void AfterReleaseShellFromGroup(znGroup*, znShell*) override { Note("AfterReleaseShell"); }
    void BeforeTransformGroup(znGroup* g, const znMatrix&) override {
        Note(std::string("BeforeTransform ") + (g->Transform() ? "placed" : "none"));
    }
    void AfterTransformGroup(znGroup* g, const znMatrix&) override {
        Note(std::string("AfterTransform ") + (g->Transform() ? "placed" : "none"));
    }

  private:
    void Note(const std::string& what) const {
        Log().push_back(std::string(Name(), 5) + " " + what);
    }
};

class GroupHookTest : public shapetest::EulerTest {
  protected:
    void SetUp() override {
        EulerTest::SetUp();
        for (const char* name : {"G@One", "G@Two"}) {
            const znAtDataPtr type(new Handler(name));
            zn_World->RegisterAttrType(type.Get());
        }
        const znAtDataPtr tag(new znAtInt("G@Tag"));
        zn_World->RegisterAttrType(tag.Get());
        StartRecording();
        Log().clear();
    }
    void TearDown() override {
        grouptest::DropGroups(model_);
        EulerTest::TearDown();
    }
    static Strings Take() {
        Strings log = Log();
        Log().clear();
        return log;
    }
    static void Put(znElem* e, const char* name, int x) {
        znAtDataPtr v(new znAtInt(name));
        v->SetValues(&x, 1);
        e->SetAttr(v.Get());
    }
};

TEST_F(GroupHookTest, BeforeHooksRunInRegistrationOrderAndAfterHooksReversed) {
    znGroup* a = E().MakeGroup();
    EXPECT_EQ(Take(), (Strings{"G@Two AfterMakeGroup", "G@One AfterMakeGroup"}));
    znGroup* b = E().MakeGroup();
    Take();
    znShell* s = topo::MakeShell(model_)->Vertex()->Shell();

    E().AddGroup(a, b);
    EXPECT_EQ(Take(), (Strings{"G@One BeforeAddGroup", "G@Two BeforeAddGroup",
                               "G@Two AfterAddGroup linked", "G@One AfterAddGroup linked"}));
    E().AddShellToGroup(a, s);
    E().ReleaseShellFromGroup(a, s);
    E().ReleaseGroup(a, b);
    EXPECT_EQ(Take(), (Strings{"G@One BeforeAddShell", "G@Two BeforeAddShell",
                               "G@Two AfterAddShell", "G@One AfterAddShell",
                               "G@One BeforeReleaseShell", "G@Two BeforeReleaseShell",
                               "G@Two AfterReleaseShell", "G@One AfterReleaseShell",
                               "G@One BeforeReleaseGroup", "G@Two BeforeReleaseGroup",
                               "G@Two AfterReleaseGroup", "G@One AfterReleaseGroup"}));
    E().TransformGroup(a, grouptest::Moved(1, 0, 0));
    EXPECT_EQ(Take(), (Strings{"G@One BeforeTransform none", "G@Two BeforeTransform none",
                               "G@Two AfterTransform placed", "G@One AfterTransform placed"}));

    // Refused entries run no hook, the cycle test included.
    E().AddGroup(a, b);
    Take();
    EXPECT_THROW(E().AddGroup(b, a), znErrInvEuler);
    EXPECT_THROW(E().KillGroup(a), znErrInvEuler);
    EXPECT_THROW(E().TransformGroup(a, grouptest::Singular()), znErrInvEuler);
    EXPECT_EQ(Take(), Strings{});

    // So do entries that a closed history would refuse part-way.
    topo::CloseStep(model_);
    const std::string closed = Dump();
    EXPECT_THROW(E().ReleaseGroup(a, b), znErrHstClosed);
    EXPECT_THROW(E().TransformGroup(b, grouptest::Moved(0, 1, 0)), znErrHstClosed);
    EXPECT_THROW(E().AddShellToGroup(b, s), znErrHstClosed);
    EXPECT_EQ(Take(), Strings{});
    EXPECT_EQ(Dump(), closed);
}

TEST_F(GroupHookTest, KillGroupRemovesTheValuesRecordedSoUndoBringsThemBack) {
    znGroup* g = E().MakeGroup();
    Put(g, "G@One", 1);
    Put(g, "G@Tag", 2);
    topo::CloseStep(model_);
    const std::string unlinked = Dump();
    topo::OpenStep(model_);
    const int id = g->Id();
    Take();
    const int start = RecordCount();

    E().KillGroup(g);
    // The handler's rule removed its own value while the group was still there; the other
    // handler found none to remove.
    EXPECT_EQ(Take(), (Strings{"G@One BeforeKillGroup had", "G@Two BeforeKillGroup -"}));
    // The rule's removal and the clearing of the other recorded value both land in the
    // step before the group goes.
    ASSERT_EQ(RecordCount(), start + 3);
    ASSERT_EQ(Tags(), (Strings{"DELAT", "DELAT", "DELGRP"}));
    EXPECT_NE(Fields(0).find("G@One"), std::string::npos);
    EXPECT_NE(Fields(1).find("G@Tag"), std::string::npos);
    EXPECT_EQ(model_->FirstGroup(), nullptr);
    topo::CloseStep(model_);
    const std::string killed = Dump();

    topo::UndoStep(model_);
    auto* back = static_cast<znGroup*>(model_->ElementTable()->Find(ZN_KIND_GROUP, id));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(Dump(), unlinked);
    topo::RedoStep(model_);
    EXPECT_EQ(Dump(), killed);
}

}  // namespace
