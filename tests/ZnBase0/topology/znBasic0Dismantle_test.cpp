// Taking shells and groups apart: every change is recorded, so undoing the step (which is
// what the native file's inverse records do) rebuilds the shell with its ids, its ring
// orders, its attributes and its geometry, and redoing it leaves nothing of the shell.
#include <functional>
#include <string>
#include <vector>

#include "FakeModules.h"
#include "GeomKit.h"
#include "HoledCube.h"
#include "TopologyKit.h"
#include "znAtData.h"
#include "znElHash.h"
#include "znError.h"
#include "znGroup.h"
#include "znGrpHash.h"
#include "znMatrix.h"
#include "znShape.h"

namespace {

using namespace topo;
using namespace topotest;

// Values of each attribute class: '@' and '$' are recorded, '^' is recorded and dropped
// when a step closes, the last is never recorded.
constexpr const char* kAtName = "F@Name";
constexpr const char* kDollar = "V$Colour";
constexpr const char* kCaret = "E^Pick";
constexpr const char* kPlain = "L#Note";

znAtDataPtr IntValue(const char* name, int value) {
    znAtDataPtr v(new znAtInt(name));
    v->SetValues(&value, 1);
    return v;
}

znBasic0& B() {
    return Basic0();
}

int Count(const Strings& tags, const std::string& tag) {
    int n = 0;
    for (const std::string& t : tags)
        n += t == tag ? 1 : 0;
    return n;
}

class DismantleTest : public PrimitiveTest {
  protected:
    void SetUp() override {
        PrimitiveTest::SetUp();
        for (const char* name : {kAtName, kDollar, kCaret}) {
            const znAtDataPtr type(new znAtInt(name));
            zn_World->RegisterAttrType(type.Get());
        }
    }

    // The model's destructor leaves groups alone: they go here, unrecorded.
    void TearDown() override {
        znHistory::Delete(model_);
        while (znGroup* g = model_->FirstGroup())
            B().DeleteWithLinks(g);
        PrimitiveTest::TearDown();
    }

    // Builds in one closed step of a new history and returns the shell to take apart.
    znShell* Built(const std::function<znShell*(znModel*)>& build) {
        znHistory::Create(model_);
        OpenStep(model_);
        znShell* shell = build(model_);
        CloseStep(model_);
        return shell;
    }
};

// ---- shells to take apart -------------------------------------------------------------------

struct Case {
    const char* name;
    std::function<znShell*(znModel*)> build;
    // Elements of the table that are not part of any shell once the shell is deleted.
    int kept = 0;
};

znShell* TwoShellsTheOlderGoes(znModel* m) {
    znShell* older = MakeShell(m)->Vertex()->Shell();
    MakeShell(m);
    return older;
}

znShell* Strut(znModel* m) {
    znHalfEdge* he = MakeShell(m);
    MakeEdgeVertex(he);
    return he->Vertex()->Shell();
}

znShell* Geometry(znModel* m) {
    const Cube c = MakeCube(m);
    const std::vector<znVertex*> vertices = VerticesOf(c.shell);
    std::vector<znPoint*> points;
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        znPoint* pt = geomtest::NewPoint(i != 1, 1.0 + static_cast<double>(i));
        B().Mpt(pt, m);
        points.push_back(pt);
    }
    // The second vertex's point shares the first one's data; a free point shares it too,
    // and outlives the shell.
    B().Mrkpd(points[0]);
    B().Cpt(points[0], points[1]);
    znPoint* freePoint = geomtest::NewPoint(false);
    B().Mpt(freePoint, m);
    B().Mrkpd(points[0]);
    B().Cpt(points[0], freePoint);
    for (std::size_t i = 0; i < vertices.size(); ++i)
        B().Tpt3(vertices[i], points[i]);

    const std::vector<znHalfEdge*> rim = HalfEdgesOf(c.top->OuterLoop());
    znCurve* a = geomtest::NewCurve(true);
    znCurve* b = geomtest::NewCurve(false);
    znCurve* owned = geomtest::NewCurve(false);
    B().Mcv(a, m);
    B().Mcv(b, m);
    B().Mrkcd(a);
    B().Ccv(a, b, 1);
    B().Mcv(owned, m);
    B().Tcv3(rim[0]->Edge(), a);
    B().Tcv3(rim[1]->Edge(), b);
    B().Tcv3(rim[2]->Edge(), owned);

    znSurface* s = geomtest::NewSurface(true);
    znSurface* t = geomtest::NewSurface(false);
    B().Msf(s, m);
    B().Msf(t, m);
    B().Mrksd(s);
    B().Csf(s, t, 0);
    B().Tsf3(c.top, s);
    B().Tsf3(c.bottom, t);
    return c.shell;
}

znShell* Attributes(znModel* m) {
    const HoledCube h = MakeHoledCube(m);
    B().Setat(m, IntValue("M$Name", 1).Get());  // the model's own, which stays
    B().Setat(h.shell, IntValue("S$Name", 2).Get());
    B().Setat(h.top, IntValue(kAtName, 3).Get());
    for (znVertex* v : VerticesOf(h.shell))
        B().Setat(v, IntValue(kDollar, v->Id()).Get());
    for (znEdge* e : EdgesOf(h.shell))
        B().Setat(e->SecondHalfEdge(), IntValue("H@Side", e->Id()).Get());
    B().Setat(EdgesOf(h.shell)[5], IntValue("E$Weight", 5).Get());
    return h.shell;
}

znShell* SurfaceShape(znModel* m) {
    const Cube c = MakeCube(m);
    znSs* ss = B().Mss(m);
    B().Ttyss(ss, 1);
    B().Tss(c.shell, ss);
    return c.shell;
}

znShell* CurveShape(znModel* m) {
    znHalfEdge* he = MakeShell(m);
    MakeEdgeVertex(MakeEdgeVertex(he).second);
    znCs* cs = B().Mcs(m);
    B().Ttycs(cs, 2);
    B().Tcs(he->Vertex()->Shell(), cs);
    return he->Vertex()->Shell();
}

znShell* Grouped(znModel* m) {
    const Cube c = MakeCube(m);
    znGroup* g = B().Gengrp(m);
    B().Addshl(g, c.shell);
    return c.shell;
}

const std::vector<Case> kShells = {
    {"a shell of one vertex, behind another", TwoShellsTheOlderGoes},
    {"a strut", Strut},
    {"a lamina", [](znModel* m) { return MakeLamina(m, 5).shell; }},
    {"a cube", [](znModel* m) { return MakeCube(m).shell; }},
    {"a lamina face with a ring", [](znModel* m) { return MakeRingFace(m).shell; }},
    {"a cube with a hole through it", [](znModel* m) { return MakeHoledCube(m).shell; }},
    {"a cube behind another",
     [](znModel* m) {
         znShell* s = MakeCube(m).shell;
         MakeHoledCube(m);
         return s;
     }},
    {"points, shared and owned curves, shared surfaces", Geometry, 2},  // a free point, its data
    {"attributes of every class on a holed cube", Attributes},
    {"a shell with a surface-shape element", SurfaceShape},
    {"a wire with a curve-shape element", CurveShape},
    {"a cube in a group", Grouped, 1},
};

// ---- round trips ----------------------------------------------------------------------------

TEST_F(DismantleTest, TheThreePassesLeaveOneVertexAndUndoToTheShell) {
    for (const Case& c : kShells) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        znShell* shell = Built(c.build);
        ASSERT_EQ(Check(), "");
        const std::string built = Dump();

        OpenStep(model_);
        if (shell->Group() != nullptr) B().Relshl(shell->Group(), shell);
        B().DismantleShellShape(shell);
        EXPECT_EQ(shell->Shape(), nullptr);
        for (znFace* f : FacesOf(shell))
            EXPECT_EQ(f->Surface(), nullptr);
        for (znVertex* v : VerticesOf(shell))
            EXPECT_EQ(v->Point(), nullptr);
        B().DismantleShellEdges(shell);
        EXPECT_TRUE(EdgesOf(shell).empty());
        EXPECT_EQ(Check(), "");
        B().DismantleShellVertices(shell);
        EXPECT_EQ(VerticesOf(shell).size(), 1u);
        ASSERT_EQ(FacesOf(shell).size(), 1u);
        EXPECT_EQ(LoopsOf(FacesOf(shell)[0]).size(), 1u);
        EXPECT_EQ(shell->AttrTable(), nullptr);
        EXPECT_EQ(Check(), "");
        CloseStep(model_);

        UndoStep(model_);
        EXPECT_EQ(Dump(), built);
        EXPECT_EQ(Check(), "");
    }
}

TEST_F(DismantleTest, DeleteShellLeavesNothingOfTheShellAndUndoesExactly) {
    for (const Case& c : kShells) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        znShell* shell = Built(c.build);
        const std::string built = Dump();
        const int shellId = shell->Id();
        const std::size_t shellsBefore = ShellsOf(model_).size();

        OpenStep(model_);
        B().DeleteShell(shell);
        CloseStep(model_);
        const std::string deleted = Dump();
        EXPECT_EQ(Check(), "");
        EXPECT_EQ(model_->FindShell(shellId), nullptr);
        EXPECT_EQ(ShellsOf(model_).size(), shellsBefore - 1);
        // Only the other shells, the free geometry and the groups are left in the table.
        int others = 0;
        for (znShell* s : ShellsOf(model_)) {
            others += 1 + static_cast<int>(VerticesOf(s).size() + EdgesOf(s).size());
            for (znFace* f : FacesOf(s)) {
                others += 1;
                for (znLoop* l : LoopsOf(f))
                    others += 1 + static_cast<int>(HalfEdgesOf(l).size());
            }
        }
        const int kept = model_->ElementTable()->LiveCount() - others;
        EXPECT_EQ(kept, c.kept);

        UndoStep(model_);
        EXPECT_EQ(Dump(), built);
        EXPECT_EQ(Check(), "");
        RedoStep(model_);
        EXPECT_EQ(Dump(), deleted);
        UndoStep(model_);
        EXPECT_EQ(Dump(), built);
    }
}

// ---- what is recorded -----------------------------------------------------------------------

TEST_F(DismantleTest, AVertexShellGoesByItsHeadMarkAndKvfs) {
    znShell* shell = Built(TwoShellsTheOlderGoes);
    OpenStep(model_);
    B().DeleteShell(shell);
    EXPECT_EQ(Tags(), (Strings{"MRKSHL", "KVFS"}));
    CloseStep(model_);
}

TEST_F(DismantleTest, AStrutGoesByKev) {
    znShell* shell = Built([](znModel* m) {
        znShell* s = Strut(m);
        MakeShell(m);
        return s;
    });
    OpenStep(model_);
    B().DismantleShellEdges(shell);
    const Strings tags = Tags();
    ASSERT_FALSE(tags.empty());
    EXPECT_EQ(tags.back(), "KEV");
    EXPECT_EQ(Count(tags, "KEV"), 1);
    CloseStep(model_);
}

TEST_F(DismantleTest, RecordedAttributesGoByDelatAndOthersDirectly) {
    znShell* shell = Built(Attributes);
    OpenStep(model_);
    // A temporary recorded attribute exists only inside its step.
    znEdge* edge = EdgesOf(shell)[0];
    B().Setat(edge, IntValue(kCaret, 9).Get());
    znLoop* ring = LoopsOf(FacesOf(shell)[6])[0];
    ring->SetAttr(IntValue(kPlain, 4).Get(), znElem::kAttrDirect);
    const int before = RecordCount();
    B().DismantleShellShape(shell);
    const Strings tags = Tags();
    int delat = 0;
    for (int i = before; i < RecordCount(); ++i)
        delat += tags[i] == "DELAT" ? 1 : 0;
    // One for the shell, the face, the caret, every vertex, every half-edge and an edge.
    EXPECT_EQ(delat, 1 + 1 + 1 + 16 + 24 + 1);
    EXPECT_EQ(Count(tags, "SETAT"), 1);
    EXPECT_EQ(ring->AttrTable(), nullptr);
    CloseStep(model_);
    EXPECT_TRUE(model_->GetAttr("M$Name"));
}

TEST_F(DismantleTest, AGroupedShellIsReleasedFirst) {
    znShell* shell = Built(Grouped);
    znGroup* group = shell->Group();
    ASSERT_NE(group, nullptr);
    OpenStep(model_);
    B().DeleteShell(shell);
    ASSERT_FALSE(Tags().empty());
    EXPECT_EQ(Tags().front(), "RELSHL");
    EXPECT_EQ(group->Shells() == nullptr || group->Shells()->Count() == 0, true);
    CloseStep(model_);
}

// ---- refusals -------------------------------------------------------------------------------

TEST_F(DismantleTest, AClosedHistoryRefusesBeforeAnythingGoes) {
    znShell* shell = Built(Attributes);
    const std::string built = Dump();
    const int records = RecordCount();
    const std::vector<std::function<void()>> calls = {
        [&] { B().DeleteShell(shell); },
        [&] { B().DismantleShellShape(shell); },
        [&] { B().DismantleShellEdges(shell); },
        [&] { B().DismantleShellVertices(shell); },
    };
    for (const auto& call : calls) {
        EXPECT_THROW(call(), znErrHstClosed);
        EXPECT_EQ(Dump(), built);
        EXPECT_EQ(RecordCount(), records);
    }
}

TEST_F(DismantleTest, WithoutAHistoryNothingIsRecordedAndAllGoes) {
    const HoledCube h = MakeHoledCube(model_);
    B().Setat(h.top, IntValue(kAtName, 1).Get());
    B().DeleteShell(h.shell);
    EXPECT_EQ(model_->FirstShell(), nullptr);
    EXPECT_EQ(model_->ElementTable()->LiveCount(), 0);
}

TEST_F(DismantleTest, NullIsRefused) {
    EXPECT_THROW(B().DeleteShell(nullptr), znErrInvBasic);
    EXPECT_THROW(B().DismantleShellShape(nullptr), znErrInvBasic);
    EXPECT_THROW(B().DeleteWithLinks(nullptr), znErrInvBasic);
    EXPECT_THROW(B().ClearRecordedAttributes(nullptr), znErrInvBasic);
}

// ---- groups and attribute clearing ----------------------------------------------------------

TEST_F(DismantleTest, DeleteWithLinksUnlinksEverythingAndUndoes) {
    znGroup* g = nullptr;
    Built([&](znModel* m) {
        znShell* s = MakeCube(m).shell;
        znGroup* parent = B().Gengrp(m);
        g = B().Gengrp(m);
        znGroup* child = B().Gengrp(m);
        B().Addgrp(parent, g);
        B().Addgrp(g, child);
        B().Addshl(g, s);
        znMatrix move;
        move.SetIdentity();
        move.Translate(znVector(1, 2, 3));
        B().Trsgrp(g, move);
        B().Setat(g, IntValue("G$Name", 7).Get());
        return s;
    });
    const std::string built = Dump();
    const int id = g->Id();
    OpenStep(model_);
    B().DeleteWithLinks(g);
    const Strings tags = Tags();
    CloseStep(model_);
    EXPECT_EQ(model_->ElementTable()->Find(ZN_KIND_GROUP, id), nullptr);
    EXPECT_EQ(Count(tags, "RELGRP"), 2);
    EXPECT_EQ(Count(tags, "RELSHL"), 1);
    EXPECT_EQ(Count(tags, "TRSGRP"), 1);
    EXPECT_EQ(Count(tags, "DELAT"), 1);
    EXPECT_EQ(tags.back(), "DELGRP");
    UndoStep(model_);
    EXPECT_EQ(Dump(), built);
}

TEST_F(DismantleTest, ClearRecordedAttributesKeepsOthersAndHandlersAndUndoes) {
    const znAtDataPtr handler(new fakes::HandlerType("F$Handler"));
    zn_World->RegisterAttrType(handler.Get());
    znFace* face = nullptr;
    Built([&](znModel* m) {
        const Cube c = MakeCube(m);
        face = c.top;
        B().Setat(face, IntValue(kAtName, 1).Get());
        B().Setat(face, IntValue("F$Size", 2).Get());
        B().Setat(face, IntValue(kPlain, 3).Get());
        B().Setat(face, IntValue("F$Handler", 4).Get());
        return c.shell;
    });
    const std::string built = Dump();
    OpenStep(model_);
    B().ClearRecordedAttributes(face);
    EXPECT_FALSE(face->GetAttr(kAtName));
    EXPECT_FALSE(face->GetAttr("F$Size"));
    EXPECT_TRUE(face->GetAttr(kPlain));
    EXPECT_TRUE(face->GetAttr("F$Handler"));
    EXPECT_EQ(Tags(), (Strings{"DELAT", "DELAT"}));
    CloseStep(model_);
    UndoStep(model_);
    EXPECT_EQ(Dump(), built);
}

}  // namespace
