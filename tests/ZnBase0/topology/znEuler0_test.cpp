// The validating Euler module: its attribute entries and one-vertex shells, the order in
// which it runs the hooks of the registered types, and the default hook rules carrying
// values through real topology changes with the arguments the module hands them.
#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "ShapeKit.h"
#include "znAtValues.h"
#include "znError.h"

namespace {

using shapetest::EulerTest;
using topotest::Strings;

znAtDataPtr IntValue(const char* name, int x) {
    znAtDataPtr v(new znAtInt(name));
    v->SetValues(&x, 1);
    return v;
}

// A registered type that logs the hooks it is given and then runs the default rules.
class Spy : public znAtInt {
  public:
    Spy(const char* name, int valueType, Strings* log)
        : znAtInt(name), valueType_(valueType), log_(log) {}
    int ValueType() const override { return valueType_; }

    void AfterMakeSs(znHalfEdge* h) override {
        Log("AfterMakeSs");
        znAtInt::AfterMakeSs(h);
    }
    void BeforeKillSs(znHalfEdge* h) override {
        Log("BeforeKillSs");
        znAtInt::BeforeKillSs(h);
    }
    void AfterMve(znHalfEdge* h, int b, int c) override {
        Log("AfterMve");
        mveArgs = {h, b, c};
        znAtInt::AfterMve(h, b, c);
    }
    void BeforeKve(znHalfEdge* e, int b, int c) override {
        Log("BeforeKve");
        znAtInt::BeforeKve(e, b, c);
    }
    void AfterMef(znHalfEdge* d, znHalfEdge* m, int c1, int c2) override {
        mefArgs = {d, m, c1, c2};
        znAtInt::AfterMef(d, m, c1, c2);
    }

    struct MveArgs {
        znHalfEdge* h = nullptr;
        int b = -1, c = -1;
    } mveArgs;
    struct MefArgs {
        znHalfEdge* d = nullptr;
        znHalfEdge* m = nullptr;
        int c1 = -1, c2 = -1;
    } mefArgs;

  private:
    void Log(const char* hook) const { log_->push_back(std::string(Name()) + " " + hook); }
    int valueType_;
    Strings* log_;
};

class EulerEntryTest : public EulerTest {
  protected:
    znAtDataPtr Register(znAtData* type) {
        znAtDataPtr held(type);
        zn_World->RegisterAttrType(type);
        return held;
    }
    znAtDataPtr Register(const char* name) { return Register(new znAtInt(name)); }
    Spy* RegisterSpy(const char* name, int valueType) {
        auto* spy = new Spy(name, valueType, &hooks_);
        spies_.push_back(Register(spy));
        return spy;
    }
    Strings hooks_;
    std::vector<znAtDataPtr> spies_;
};

// ---- attribute entries ------------------------------------------------------------------

TEST_F(EulerEntryTest, SetAttributeRefusesBeforeAnyChange) {
    Register("E@Rnd");
    Register("_$Tag");
    StartRecording();
    znHalfEdge* he = topo::MakeShell(model_);
    znSs* registered = B().Mss(model_);
    auto* unnumbered = new znSs(model_);
    znModel other(zn_World);
    znHalfEdge* foreign = B().Mvfs(&other);
    struct Refusal {
        const char* name;
        znElem* elem;
        const char* attr;
    };
    const Refusal refusals[] = {
        {"id 0", unnumbered, "_$Tag"},
        {"shape element", registered, "_$Tag"},
        {"the history", History(), "_$Tag"},
        {"another model", foreign->Vertex(), "_$Tag"},
        {"unrecorded class", he->Vertex(), "_#Tag"},
        {"unregistered name", he->Vertex(), "_$None"},
        {"kind not admitted", he->Face(), "E@Rnd"},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.name);
        const std::string before = Dump();
        const int records = RecordCount();
        const znAtDataPtr v = IntValue(r.attr, 1);
        EXPECT_THROW(E().SetAttribute(r.elem, v.Get()), znErrInvEuler);
        EXPECT_EQ(Dump(), before);
        EXPECT_EQ(RecordCount(), records);
        EXPECT_FALSE(r.elem->GetAttr(r.attr));
    }
    topo::DeleteShells(&other);
}

TEST_F(EulerEntryTest, SetAttributeRecordsRemovalThenValue) {
    Register("_$Tag");
    StartRecording();
    znVertex* v = topo::MakeShell(model_)->Vertex();
    const int start = RecordCount();
    const znAtDataPtr first = IntValue("_$Tag", 1);
    EXPECT_FALSE(E().SetAttribute(v, first.Get()));
    const znAtDataPtr second = IntValue("_$Tag", 2);
    EXPECT_EQ(E().SetAttribute(v, second.Get()).Get(), first.Get());
    Strings tags = Tags();
    tags.erase(tags.begin(), tags.begin() + start);
    // The removal runs for both; taking away a value that is not there records nothing,
    // so the first call leaves the setting alone, which its undo takes back.
    EXPECT_EQ(tags, (Strings{"SETAT", "DELAT", "SETAT"}));
    EXPECT_EQ(v->GetAttr("_$Tag").Get(), second.Get());
    EXPECT_EQ(E().DeleteAttribute(v, "_$Tag").Get(), second.Get());
    EXPECT_THROW(E().Nop(0), znErrInvEuler);
}

TEST_F(EulerEntryTest, HooksRunInRegistrationOrderBeforeAndReverseAfter) {
    RegisterSpy("M@H1", -1);
    RegisterSpy("M@P1", 1);
    RegisterSpy("M@H2", -1);
    RegisterSpy("M@P2", 1);
    StartRecording();
    const topo::Lamina lamina = topo::MakeLamina(model_, 3);
    znEdge* edge = topo::EdgesOf(lamina.shell).front();
    znHalfEdge* g = edge->FirstHalfEdge();
    znEuler0::RunMve(g, [&] { topo::SplitEdge(edge); });
    EXPECT_EQ(hooks_,
              (Strings{"M@P2 AfterMve", "M@P1 AfterMve", "M@H2 AfterMve", "M@H1 AfterMve"}));
    hooks_.clear();
    znHalfEdge* e = g->Prev()->Mate();
    znEuler0::RunKve(e, [&] { topo::KillVertexEdge(e); });
    EXPECT_EQ(hooks_,
              (Strings{"M@H1 BeforeKve", "M@H2 BeforeKve", "M@P1 BeforeKve", "M@P2 BeforeKve"}));
    hooks_.clear();
    // The shell entries run their hooks on the handler types only.
    znHalfEdge* he = E().MakeSs(1, nullptr, nullptr);
    E().KillSs(he, nullptr, nullptr, nullptr);
    EXPECT_EQ(hooks_, (Strings{"M@H2 AfterMakeSs", "M@H1 AfterMakeSs", "M@H1 BeforeKillSs",
                               "M@H2 BeforeKillSs"}));
}

// ---- one-vertex shells ------------------------------------------------------------------

// Only kinds 0 to 2 are provided here. The kind bits hold three bits, so a wider value
// would be cut to one of them (99 to 3, -1 to 7) and give a shell that no file reader
// takes back: every kind outside the three is refused like kind 3.
TEST_F(EulerEntryTest, ShapeKindsNotProvidedMakeNothing) {
    StartRecording();
    const std::string before = Dump();
    for (const int kind : {3, 4, 7, 8, 11, 99, -1, -5, INT_MIN, INT_MAX}) {
        SCOPED_TRACE(kind);
        try {
            E().MakeSs(kind, nullptr, nullptr);
            ADD_FAILURE() << "surface shape accepted";
        } catch (const znErrNoModule& e) {
            EXPECT_EQ(e.Line(), 1492);
        }
        try {
            E().MakeCs(kind, nullptr);
            ADD_FAILURE() << "curve shape accepted";
        } catch (const znErrNoModule& e) {
            EXPECT_EQ(e.Line(), 1583);
        }
    }
    EXPECT_THROW(E().Reserved5(), znErrNoModule);
    EXPECT_EQ(Dump(), before);
    EXPECT_EQ(RecordCount(), 0);
    int reserved = 0;
    EXPECT_THROW(E().MakeSs(1, nullptr, &reserved), znErrInvEuler);
    EXPECT_EQ(RecordCount(), 0);
    for (int kind = 0; kind < 3; ++kind) {
        EXPECT_EQ(E().MakeSs(kind, nullptr, nullptr)->Vertex()->Shell()->Shape()->ShapeKind(),
                  kind);
        EXPECT_EQ(E().MakeCs(kind, nullptr)->Vertex()->Shell()->Shape()->ShapeKind(), kind);
    }
}

TEST_F(EulerEntryTest, OneVertexShellsMakeKillUndoAndRedo) {
    Register("S@Val");
    Register("_@Hnd");
    const znAtDataPtr handler = Register(new Spy("_@Hnd2", -1, &hooks_));
    StartRecording();
    topo::CloseStep(model_);
    const std::string start = Dump();

    topo::OpenStep(model_);
    znHalfEdge* ss = E().MakeSs(2, nullptr, nullptr);
    znHalfEdge* cs = E().MakeCs(1, nullptr);
    EXPECT_EQ(Tags(), (Strings{"MVFS", "MSS", "TTYSS", "TSS", "MVFS", "MCS", "TTYCS", "TCS"}));
    znShell* shell = ss->Vertex()->Shell();
    ASSERT_NE(shell->Shape(), nullptr);
    EXPECT_EQ(shell->Shape()->Type(), ZN_KIND_SS);
    EXPECT_EQ(shell->Shape()->ShapeKind(), 2);
    shell->SetAttr(IntValue("S@Val", 4).Get());
    ss->Face()->SetAttr(IntValue("_@Hnd2", 5).Get());
    topo::CloseStep(model_);
    const std::string made = Dump();

    topo::OpenStep(model_);
    EXPECT_THROW(E().KillCs(ss, nullptr, nullptr), znErrInvEuler) << "not a curve shape";
    EXPECT_THROW(E().KillSs(cs, nullptr, nullptr, nullptr), znErrInvEuler) << "not a surface shape";
    EXPECT_EQ(RecordCount(), 0);
    int kind = -1;
    znSurface out;
    E().KillSs(ss, &kind, nullptr, &out);
    EXPECT_EQ(kind, 2);
    E().KillCs(cs, &kind, nullptr);
    EXPECT_EQ(kind, 1);
    EXPECT_EQ(model_->FirstShell(), nullptr);
    EXPECT_EQ(*model_->RingHeadForKind(ZN_KIND_SS), nullptr);
    EXPECT_EQ(*model_->RingHeadForKind(ZN_KIND_CS), nullptr);
    EXPECT_EQ(model_->ElementTable()->LiveCount(), 0);
    topo::CloseStep(model_);
    const std::string killed = Dump();

    topo::UndoStep(model_);
    EXPECT_EQ(Dump(), made) << "undo brings the values back";
    topo::UndoStep(model_);
    EXPECT_EQ(Dump(), start);
    topo::RedoStep(model_);
    EXPECT_EQ(Dump(), made);
    topo::RedoStep(model_);
    EXPECT_EQ(Dump(), killed);
}

TEST_F(EulerEntryTest, KillSsRefusesShellsOfMoreThanOneVertex) {
    StartRecording();
    znHalfEdge* he = E().MakeSs(0, nullptr, nullptr);
    topo::MakeEdgeVertex(he);
    const std::string before = Dump();
    const int records = RecordCount();
    EXPECT_THROW(E().KillSs(he, nullptr, nullptr, nullptr), znErrInvEuler);
    EXPECT_EQ(Dump(), before);
    EXPECT_EQ(RecordCount(), records);
}

}  // namespace
