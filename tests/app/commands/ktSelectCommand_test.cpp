// Selection commands: the click record, the refusals of a pick, and the selection
// operations over the four kinds, on real shells of the current model.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "CommandKit.h"
#include "ktScene.h"
#include "ktSelectCommand.h"
#include "znEdge.h"
#include "znElHash.h"
#include "znEuler.h"
#include "znFace.h"
#include "znHalfEdge.h"
#include "znModel.h"
#include "znShell.h"
#include "znVertex.h"
#include "znWorld.h"

namespace {

using cmdkit::CommandTest;

struct Kind {
    const char* name;
    std::function<std::unique_ptr<ktSelectCommand>()> make;
    int kind, ready, pickSize;
};

const Kind kKinds[] = {
    {"ktSCmdShell", [] { return std::make_unique<ktSCmdShell>(); }, 40, 28, 8},
    {"ktSCmdFace", [] { return std::make_unique<ktSCmdFace>(); }, 38, 29, 8},
    {"ktSCmdEdge", [] { return std::make_unique<ktSCmdEdge>(); }, 36, 30, 10},
    {"ktSCmdVertex", [] { return std::make_unique<ktSCmdVertex>(); }, 33, 31, 12},
};

// The elements of a kind in one shell, in ring order.
ktElemList ElementsOf(int kind, znShell* shell) {
    ktElemList out;
    if (kind == 40) out.push_back(shell);
    if (kind == 38)
        for (znFace* f = shell->FaceRing(); f != nullptr; f = f->Next()) out.push_back(f);
    if (kind == 36)
        for (znEdge* e = shell->EdgeRing(); e != nullptr; e = e->Next()) out.push_back(e);
    if (kind == 33)
        for (znVertex* v = shell->VertexRing(); v != nullptr; v = v->Next()) out.push_back(v);
    return out;
}

// The selection as a list; empty for none.
ktElemList Held(const ktSelectCommand& c) { return c.GetSelection().value_or(ktElemList{}); }

TEST(SelectCommandStateTest, ClickRecordAndStatuses) {
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(k.name);
        auto c = k.make();
        EXPECT_EQ(std::string(c->GetName()), "ktSelectCommand");
        EXPECT_EQ(c->ElementKind(), k.kind);
        EXPECT_EQ(c->GetStatus(), k.ready);
        EXPECT_EQ(c->DragState(), 0);
        EXPECT_EQ(std::string(c->DebugString()), std::string(k.name) + " : dragStat = 0");
        EXPECT_EQ(c->Init(), 0);
        EXPECT_EQ(c->GetStatus(), k.ready);
        EXPECT_EQ(c->DragState(), 1);
        c->ButtonDown(40, 50, 0);
        c->Drag(41, 52, 0x1);
        EXPECT_EQ(c->IsDragging(), 1);
        EXPECT_EQ(c->PickWidth(), -1);
        EXPECT_EQ(c->ButtonUp(42, 53, 0), 0);
        EXPECT_EQ(c->DragState(), 4);
        EXPECT_EQ(c->PickX(), 42);
        EXPECT_EQ(c->PickY(), 53);
        EXPECT_EQ(c->PickWidth(), k.pickSize);
        EXPECT_EQ(c->PickHeight(), k.pickSize);
        EXPECT_EQ(std::string(c->DebugString()), std::string(k.name) + " : dragStat = 4");
        c->Start();
        EXPECT_EQ(c->DragState(), 1);
        EXPECT_EQ(c->PickX(), -1);
        EXPECT_EQ(c->PickHeight(), -1);
        c->Cancel();
        EXPECT_EQ(c->IsDragging(), 0);
        EXPECT_EQ(c->GetStatus(), k.ready);
    }
}

TEST(SelectCommandStateTest, PickRefusals) {
    ktScene scene;  // never given a context
    const struct {
        const char* what;
        ktScene* scene;
        bool click;
        int status;
    } cases[] = {
        {"no scene", nullptr, true, 12},
        {"no click since Start", &scene, false, 10},
        {"no context", &scene, true, 74},
    };
    for (const Kind& k : kKinds)
        for (const auto& t : cases) {
            SCOPED_TRACE(::testing::Message() << k.name << ": " << t.what);
            auto c = k.make();
            c->SetScene(t.scene);
            c->Init();
            if (t.click) c->ButtonUp(10, 10, 0);
            c->Start();
            if (t.click) c->ButtonUp(10, 10, 0);
            EXPECT_FALSE(c->Pick(1).has_value());
            EXPECT_EQ(c->GetStatus(), t.status);
        }
}

class SelectCommandTest : public CommandTest {
  protected:
    // Four plain cubes apart from each other: at least four elements of every kind.
    void BuildCubes() {
        for (int i = 0; i < 4; ++i) shells_.push_back(Build(roundtest::Moved(roundtest::Cube(), znVector(3.0 * i, 0, 0))));
    }
    // The first four elements of the kind, taken from different cubes where they can be.
    ktElemList Four(int kind) const {
        ktElemList out;
        for (znShell* s : shells_) {
            const ktElemList all = ElementsOf(kind, s);
            out.insert(out.end(), all.begin(), all.begin() + (kind == 40 ? 1 : 2));
        }
        out.resize(4);
        return out;
    }
    // An element of some other kind.
    znElem* Other(int kind) const { return ElementsOf(kind == 38 ? 36 : 38, shells_[0])[0]; }

    std::vector<znShell*> shells_;
};

TEST_F(SelectCommandTest, SetKeepsOnlyItsOwnKind) {
    BuildCubes();
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(k.name);
        auto c = k.make();
        c->Init();
        const ktElemList e = Four(k.kind);
        znElem* other = Other(k.kind);
        EXPECT_EQ(c->Set(&e), 0);
        EXPECT_EQ(Held(*c), e);
        EXPECT_EQ(c->Count(), 4);

        // Nothing of the kind: an empty selection, seen as none.
        const ktElemList foreign{other, nullptr};
        EXPECT_EQ(c->Set(&foreign), 0);
        EXPECT_FALSE(c->GetSelection().has_value());
        EXPECT_EQ(c->Count(), 0);

        const ktElemList mixed{e[2], other, nullptr, e[0]};
        c->Set(&mixed);
        EXPECT_EQ(Held(*c), (ktElemList{e[2], e[0]}));
        c->Set(nullptr);
        EXPECT_EQ(c->Count(), 0);
        EXPECT_FALSE(c->GetSelection().has_value());
    }
}

TEST_F(SelectCommandTest, ToggleAndAdd) {
    BuildCubes();
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(k.name);
        const ktElemList e = Four(k.kind);
        znElem* other = Other(k.kind);
        const struct {
            const char* what;
            ktElemList before;
            bool add;  // Add, else Toggle
            ktElemList list;
            ktElemList after;
        } steps[] = {
            {"toggle takes a selected one out", {e[0], e[1], e[2]}, false, {e[1]}, {e[0], e[2]}},
            {"toggle appends an unselected one", {e[0], e[2]}, false, {e[3]}, {e[0], e[2], e[3]}},
            {"toggle ignores other kinds", {e[0]}, false, {other, nullptr}, {e[0]}},
            {"toggle of nothing", {e[0]}, false, {}, {e[0]}},
            {"toggle emptying, then another kind", {e[0]}, false, {e[0], other, e[1]}, {e[1]}},
            {"toggle on an empty selection sets", {}, false, {other, e[2], e[1]}, {e[2], e[1]}},
            {"toggle both ways at once", {e[0], e[1]}, false, {e[1], e[2], e[0]}, {e[2]}},
            {"add appends new ones only", {e[0], e[1]}, true, {e[1], e[2], other, e[0], e[3], e[2]},
             {e[0], e[1], e[2], e[3]}},
            {"add of nothing", {e[0]}, true, {}, {e[0]}},
            {"add on an empty selection sets", {}, true, {other, e[3], e[0]}, {e[3], e[0]}},
        };
        for (const auto& s : steps) {
            SCOPED_TRACE(s.what);
            auto c = k.make();
            c->Init();
            c->Set(&s.before);
            EXPECT_EQ(s.add ? c->Add(&s.list) : c->Toggle(&s.list), 0);
            EXPECT_EQ(Held(*c), s.after);
            EXPECT_EQ(c->Count(), static_cast<int>(s.after.size()));
        }
        auto c = k.make();
        c->Set(&e);
        c->Toggle(nullptr);
        c->Add(nullptr);
        EXPECT_EQ(Held(*c), e);
    }
}

TEST_F(SelectCommandTest, SelectAllTakesThePolygonShellsInRingOrder) {
    Build(roundtest::Cube());
    znShell* paired = RoundedCube(roundtest::Moved(roundtest::Cube(), znVector(4, 0, 0)));
    Build(roundtest::Moved(roundtest::Cube(), znVector(-4, 0, 0)));
    const int rounded = cmdkit::PairOf(paired)[1];
    ASSERT_NE(Model()->FindShell(rounded), nullptr);
    ASSERT_EQ(cmdkit::Shells(Model()).size(), 4u);
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(k.name);
        ktElemList expected;
        for (znShell* s : cmdkit::Shells(Model())) {
            if (s->Id() == rounded) continue;
            const ktElemList part = ElementsOf(k.kind, s);
            expected.insert(expected.end(), part.begin(), part.end());
        }
        auto c = k.make();
        c->Init();
        EXPECT_EQ(c->SelectAll(), 0);
        EXPECT_EQ(c->IsAll(), 1);
        EXPECT_EQ(Held(*c), expected);
        EXPECT_EQ(c->Count(), static_cast<int>(expected.size()));
    }
}

TEST_F(SelectCommandTest, IsAllLastsUntilTheSelectionChanges) {
    BuildCubes();
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(k.name);
        const ktElemList e = Four(k.kind);
        const ktElemList none;
        const std::function<void(ktSelectCommand&)> changes[] = {
            [&](ktSelectCommand& c) { c.Toggle(&e); },   [&](ktSelectCommand& c) { c.Toggle(&none); },
            [&](ktSelectCommand& c) { c.Set(&e); },      [&](ktSelectCommand& c) { c.Set(nullptr); },
            [&](ktSelectCommand& c) { c.Add(&e); },      [&](ktSelectCommand& c) { c.Add(nullptr); },
            [&](ktSelectCommand& c) { c.Clear(); },      [&](ktSelectCommand& c) { c.Init(); },
        };
        int i = 0;
        for (const auto& change : changes) {
            SCOPED_TRACE(i++);
            auto c = k.make();
            c->SelectAll();
            c->Count();
            c->GetSelection();
            EXPECT_EQ(c->IsAll(), 1);
            change(*c);
            EXPECT_EQ(c->IsAll(), 0);
        }
    }
}

TEST_F(SelectCommandTest, SelectAllWithoutAModel) {
    BuildCubes();
    znModel* model = Model();
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(k.name);
        auto c = k.make();
        const ktElemList e = Four(k.kind);
        c->Set(&e);
        zn_World->SetCurrentModel(nullptr);
        EXPECT_EQ(c->SelectAll(), 0);
        EXPECT_EQ(c->IsAll(), 0);
        EXPECT_EQ(c->Count(), 0);
        EXPECT_FALSE(c->GetSelection().has_value());
        // Without a model nothing can be held either.
        c->Set(&e);
        EXPECT_EQ(c->Count(), 0);
        zn_World->SetCurrentModel(model);
    }
}

TEST_F(SelectCommandTest, RemovedElementsDropOutOfTheSelection) {
    znShell* strip = Build(roundtest::Grid(3, 1));
    const ktElemList faces = ElementsOf(38, strip);
    const ktElemList edges = ElementsOf(36, strip);
    // An edge between two quads (not the opening): killing it kills one of them.
    znHalfEdge* he = nullptr;
    for (znElem* x : edges) {
        auto* edge = static_cast<znEdge*>(x);
        znHalfEdge* a = edge->FirstHalfEdge();
        znHalfEdge* b = edge->SecondHalfEdge();
        if (he == nullptr && a != nullptr && b != nullptr && a->Face() != b->Face() &&
            a->Face()->Surface() != nullptr && b->Face()->Surface() != nullptr)
            he = a;
    }
    ASSERT_NE(he, nullptr);
    const int edgeId = he->Edge()->Id();

    ktSCmdFace faceCmd;
    ktSCmdEdge edgeCmd;
    faceCmd.Set(&faces);
    edgeCmd.Set(&edges);
    std::vector<int> faceIds;
    for (znElem* f : faces) faceIds.push_back(f->Id());

    InStep([&] { zn_World->Euler()->Kef(he, he->Mate(), nullptr); });

    ktElemList live;
    for (int id : faceIds)
        if (znElem* f = Model()->ElementTable()->Find(38, id)) live.push_back(f);
    ASSERT_EQ(live.size(), faces.size() - 1);
    EXPECT_EQ(Held(faceCmd), live);
    EXPECT_EQ(faceCmd.Count(), static_cast<int>(live.size()));
    EXPECT_EQ(edgeCmd.Count(), static_cast<int>(edges.size()) - 1);
    for (znElem* x : Held(edgeCmd)) EXPECT_NE(x->Id(), edgeId);

    // The survivors still toggle out, one by one, down to no selection at all.
    for (std::size_t i = 0; i < live.size(); ++i) {
        const ktElemList one{live[i]};
        faceCmd.Toggle(&one);
        EXPECT_EQ(Held(faceCmd), ktElemList(live.begin() + static_cast<long>(i) + 1, live.end()));
    }
    EXPECT_FALSE(faceCmd.GetSelection().has_value());
}

}  // namespace
