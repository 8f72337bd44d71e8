// Joining vertices, corner fill and cut, edge and vertex removal: what each leaves of the
// mesh, the refusals and passes that leave the model as it was with nothing to redo, and
// the rounded partners remade after every command of this family.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "CommandKit.h"
#include "EulerSteps.h"
#include "Invariants.h"
#include "MeshProbe.h"
#include "ModelDump.h"
#include "ktDivideCommands.h"
#include "ktTopologyCommands.h"
#include "znEdge.h"
#include "znEuler.h"
#include "znFace.h"
#include "znHalfEdge.h"
#include "znHistory.h"
#include "znHstOp.h"
#include "znLoop.h"
#include "znModel.h"
#include "znPoint.h"
#include "znShell.h"
#include "znVertex.h"
#include "znWorld.h"

namespace {

using cmdkit::CommandTest;
using roundtest::Mesh;

// Two unit squares in z = 0 and two in y = 0, folded along the x axis from 0 to 2; the
// fold's middle vertex (1, 0, 0) has four edges.
Mesh BentSheet() {
    return {{{0, 0, 0},
             {1, 0, 0},
             {2, 0, 0},
             {0, 1, 0},
             {1, 1, 0},
             {2, 1, 0},
             {0, 0, 1},
             {1, 0, 1},
             {2, 0, 1}},
            {{0, 1, 4, 3}, {1, 2, 5, 4}, {1, 0, 6, 7}, {2, 1, 7, 8}}};
}

Mesh Triangle() {
    return {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}};
}

class TopologyTest : public CommandTest {
  protected:
    // Runs a command of the family on the selection; the elements it hands on go to next.
    template <class Command>
    static int Run(const ktElemList& selection, ktElemList* next = nullptr) {
        Command c;
        c.Init();
        c.SetSelection(&selection);
        const int status = c.Execute();
        EXPECT_EQ(c.GetStatus(), status == 0 ? 5 : status);
        EXPECT_EQ(c.IsChanged(), status == 0 ? 1 : 0);
        EXPECT_FALSE(cmdkit::AnyLinked(Model()));
        if (next != nullptr) *next = c.GetSelection().value_or(ktElemList{});
        return status;
    }
    // The work leaves the model, its history and the place in it exactly as they were.
    static void ExpectNothingChanged(const std::function<void()>& work) {
        const std::string before = topo::DumpModel(*Model());
        const int nodes = cmdkit::NodeCount(Model()->History());
        const int current = cmdkit::CurrentIndex(Model()->History());
        work();
        EXPECT_EQ(topo::DumpModel(*Model()), before);
        EXPECT_EQ(cmdkit::NodeCount(Model()->History()), nodes);
        EXPECT_EQ(cmdkit::CurrentIndex(Model()->History()), current);
    }
    // One undo brings the model back to the dump.
    static void ExpectUndoneTo(const std::string& before) {
        EXPECT_EQ(topo::CheckInvariants(*Model()), "");
        zn_World->HistoryOps()->Undo(Model());
        EXPECT_EQ(topo::DumpModel(*Model()), before);
    }
    void Fresh() {
        TearDown();
        SetUp();
    }
};

// ---- joining ---------------------------------------------------------------------------

TEST_F(TopologyTest, JoiningOppositeCornersSplitsTheSquare) {
    znShell* shell = Build(roundtest::Grid(1, 1));
    znVertex* a = probe::VertexAt(shell, {0, 0, 0});
    znVertex* b = probe::VertexAt(shell, {1, 1, 0});
    const std::string before = topo::DumpModel(*Model());
    ktElemList next;
    ASSERT_EQ(Run<miMCmdCreateEdge>({a, b}, &next), 0);
    EXPECT_EQ(next, (ktElemList{a, b}));
    EXPECT_EQ(probe::LoopSizes(shell), (std::vector<int>{3, 3, 4}));
    EXPECT_NE(probe::FaceThrough(shell, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, false), nullptr);
    EXPECT_NE(probe::FaceThrough(shell, {{0, 0, 0}, {1, 1, 0}, {0, 1, 0}}, false), nullptr);
    ExpectUndoneTo(before);
}

TEST_F(TopologyTest, JoiningRefusals) {
    znShell* shell = Build(roundtest::Grid(1, 1));
    znShell* other = Build(roundtest::Moved(roundtest::Grid(1, 1), {3, 0, 0}));
    znVertex* a = probe::VertexAt(shell, {0, 0, 0});
    znVertex* b = probe::VertexAt(shell, {1, 0, 0});
    znVertex* c = probe::VertexAt(shell, {1, 1, 0});
    znVertex* far = probe::VertexAt(other, {4, 1, 0});
    const struct {
        const char* name;
        ktElemList selection;
    } cases[] = {
        {"neighbours in every face", {a, b}},
        {"no common face", {a, far}},
        {"one vertex", {a}},
        {"three vertices", {a, b, c}},
        {"a vertex and an edge", {a, shell->EdgeRing()}},
        {"a face and a vertex", {shell->FaceRing(), c}},
        {"the same vertex twice", {a, a}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        ExpectNothingChanged([&] { EXPECT_EQ(Run<miMCmdCreateEdge>(k.selection), 38); });
    }
}

// ---- corner fill and cut ---------------------------------------------------------------

TEST_F(TopologyTest, FillingTheCreaseOfTwoPerpendicularQuads) {
    znShell* shell = Build(cmdkit::PerpendicularQuads());
    const std::string before = topo::DumpModel(*Model());
    ktElemList next{shell};
    ASSERT_EQ(Run<miMCmdFillEdge>({probe::EdgeBetween(shell, {0, 0, 0}, {1, 0, 0})}, &next), 0);
    EXPECT_TRUE(next.empty());
    // Both ends lie on the border, so both go: one slanted quad from far side to far side.
    EXPECT_EQ(probe::VertexCount(shell), 4);
    EXPECT_EQ(probe::FaceCount(shell), 2);
    EXPECT_NE(probe::FaceThrough(shell, {{1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}}, false),
              nullptr);
    ExpectUndoneTo(before);
}

TEST_F(TopologyTest, FillEndsFollowTheirClass) {
    const std::vector<znVector> firstSlant = {{0, 1, 0}, {1, 1, 0}, {1, 0, 1}, {0, 0, 1}};
    const std::vector<znVector> secondSlant = {{1, 1, 0}, {2, 1, 0}, {2, 0, 1}, {1, 0, 1}};
    const std::vector<znVector> cornerTriangle = {{1, 0, 0}, {1, 1, 0}, {1, 0, 1}};

    // The middle of the fold keeps other edges: its corner triangle stays, while the
    // border end goes.
    znShell* shell = Build(BentSheet());
    ASSERT_EQ(Run<miMCmdFillEdge>({probe::EdgeBetween(shell, {0, 0, 0}, {1, 0, 0})}), 0);
    EXPECT_EQ(topo::CheckInvariants(*Model()), "");
    EXPECT_EQ(probe::VertexAt(shell, {0, 0, 0}), nullptr);
    EXPECT_NE(probe::VertexAt(shell, {1, 0, 0}), nullptr);
    EXPECT_NE(probe::FaceThrough(shell, firstSlant, false), nullptr);
    EXPECT_NE(probe::FaceThrough(shell, cornerTriangle, false), nullptr);

    // Filled next, the second half finds that triangle across its end: the middle vertex
    // and the triangle go, the triangle's far side stays.
    ASSERT_EQ(Run<miMCmdFillEdge>({probe::EdgeBetween(shell, {1, 0, 0}, {2, 0, 0})}), 0);
    EXPECT_EQ(topo::CheckInvariants(*Model()), "");
    EXPECT_EQ(probe::VertexCount(shell), 6);
    EXPECT_EQ(probe::VertexAt(shell, {1, 0, 0}), nullptr);
    EXPECT_NE(probe::FaceThrough(shell, firstSlant, false), nullptr);
    EXPECT_NE(probe::FaceThrough(shell, secondSlant, false), nullptr);
    EXPECT_NE(probe::EdgeBetween(shell, {1, 1, 0}, {1, 0, 1}), nullptr);

    // Both creases in one run give the same.
    Fresh();
    shell = Build(BentSheet());
    ASSERT_EQ(Run<miMCmdFillEdge>({probe::EdgeBetween(shell, {0, 0, 0}, {1, 0, 0}),
                                   probe::EdgeBetween(shell, {1, 0, 0}, {2, 0, 0})}),
              0);
    EXPECT_EQ(topo::CheckInvariants(*Model()), "");
    EXPECT_EQ(probe::VertexCount(shell), 6);
    EXPECT_NE(probe::FaceThrough(shell, firstSlant, false), nullptr);
    EXPECT_NE(probe::FaceThrough(shell, secondSlant, false), nullptr);
}

TEST_F(TopologyTest, FillPassStopsAtAFaceThatIsNoQuad) {
    znShell* first = Build(cmdkit::PerpendicularQuads());
    znShell* triangle = Build(roundtest::Moved(Triangle(), {3, 0, 0}));
    znShell* last = Build(roundtest::Moved(cmdkit::PerpendicularQuads(), {6, 0, 0}));
    znEdge* firstCrease = probe::EdgeBetween(first, {0, 0, 0}, {1, 0, 0});
    znEdge* lastCrease = probe::EdgeBetween(last, {6, 0, 0}, {7, 0, 0});

    // Nothing before the triangle's edge: nothing done.
    ExpectNothingChanged([&] {
        EXPECT_EQ(Run<miMCmdFillEdge>({triangle->EdgeRing(), firstCrease}), 42);
    });
    // What came before it stays done; what comes after is not reached.
    ASSERT_EQ(Run<miMCmdFillEdge>({firstCrease, triangle->EdgeRing(), lastCrease}), 0);
    EXPECT_EQ(probe::VertexCount(first), 4);
    EXPECT_EQ(probe::VertexCount(last), 6);
}

TEST_F(TopologyTest, CoplanarQuadsAloneFailWithNothingToRedo) {
    znShell* shell = Build(cmdkit::CoplanarStrip());
    ExpectNothingChanged([&] {
        EXPECT_EQ(Run<miMCmdFillEdge>({probe::EdgeBetween(shell, {1, 0, 0}, {1, 1, 0})}), 42);
    });
    EXPECT_EQ(cmdkit::CurrentIndex(Model()->History()), cmdkit::NodeCount(Model()->History()) - 1);
}

// A refusal after an Undo takes only its own step away: the step the user could redo is
// still there, as it was before the command.
TEST_F(TopologyTest, ARefusalKeepsTheStepsToRedo) {
    znShell* cube = Build(roundtest::Cube());
    ASSERT_EQ(Run<miMCmdDeleteEdge>({cube->EdgeRing()}), 0);
    zn_World->HistoryOps()->Undo(Model());
    znVertex* corner = probe::VertexAt(cube, {1, 1, 1});
    ExpectNothingChanged([&] { EXPECT_EQ(Run<miMCmdDeleteVertex>({corner}), 41); });
    EXPECT_NE(Model()->History()->Current()->Next(), nullptr);
    zn_World->HistoryOps()->Redo(Model());
    EXPECT_EQ(probe::FaceCount(cube), 5);
}

TEST_F(TopologyTest, CuttingACubeCorner) {
    znShell* cube = Build(roundtest::Cube());
    const std::string before = topo::DumpModel(*Model());
    ASSERT_EQ(Run<miMCmdFillEdge>({probe::VertexAt(cube, {1, 1, 1})}), 0);
    EXPECT_EQ(probe::VertexCount(cube), 7);
    EXPECT_EQ(probe::LoopSizes(cube), (std::vector<int>{3, 3, 3, 3, 4, 4, 4}));
    EXPECT_NE(probe::FaceThrough(cube, {{-1, 1, 1}, {1, -1, 1}, {1, 1, -1}}, false), nullptr);
    ExpectUndoneTo(before);
}

TEST_F(TopologyTest, CornerCutSkipsAVertexOfTwoEdges) {
    znShell* cube = Build(roundtest::CubeWithSplitEdge(1));
    znVertex* middle = probe::VertexAt(cube, {1, 1, 0});
    ASSERT_EQ(probe::DegreeOf(middle), 2);
    ExpectNothingChanged([&] { EXPECT_EQ(Run<miMCmdFillEdge>({middle}), 42); });
    ASSERT_EQ(Run<miMCmdFillEdge>({middle, probe::VertexAt(cube, {-1, -1, -1})}), 0);
    EXPECT_EQ(probe::VertexCount(cube), 8);
    EXPECT_EQ(probe::DegreeOf(middle), 2);
}

TEST_F(TopologyTest, ElementsAnEarlierEditRemovedArePassedOver) {
    // Filling the crease takes its end vertices away before the pass reaches them.
    znShell* shell = Build(cmdkit::PerpendicularQuads());
    znEdge* crease = probe::EdgeBetween(shell, {0, 0, 0}, {1, 0, 0});
    ASSERT_EQ(Run<miMCmdFillEdge>({crease, probe::VertexAt(shell, {0, 0, 0}), crease}), 0);
    EXPECT_EQ(probe::VertexCount(shell), 4);
    EXPECT_EQ(topo::CheckInvariants(*Model()), "");

    Fresh();
    shell = Build(roundtest::Grid(2, 1));
    znEdge* inner = probe::EdgeBetween(shell, {1, 0, 0}, {1, 1, 0});
    ktElemList next{shell};
    ASSERT_EQ(Run<miMCmdDeleteEdge>({inner, inner}, &next), 0);
    EXPECT_TRUE(next.empty());

    Fresh();
    shell = Build(roundtest::CubeWithSplitEdge(1));
    znVertex* middle = probe::VertexAt(shell, {1, 1, 0});
    ASSERT_EQ(Run<miMCmdDeleteVertex>({middle, middle}, &next), 0);
    EXPECT_TRUE(next.empty());
    EXPECT_EQ(probe::VertexCount(shell), 8);
}

// ---- removal ---------------------------------------------------------------------------

TEST_F(TopologyTest, EdgeRemoval) {
    const struct {
        const char* name;
        Mesh mesh;
        znVector a, b;
        bool removed;
    } cases[] = {
        {"inner edge of a strip", roundtest::Grid(2, 1), {1, 0, 0}, {1, 1, 0}, true},
        {"cube edge", roundtest::Cube(), {1, 1, -1}, {1, 1, 1}, true},
        {"faces share another edge", roundtest::Grid(3, 1), {1, 0, 0}, {2, 0, 0}, false},
        {"end of two edges", roundtest::CubeWithSplitEdge(1), {1, 1, -1}, {1, 1, 0}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        znShell* shell = Build(c.mesh);
        znEdge* edge = probe::EdgeBetween(shell, c.a, c.b);
        ASSERT_NE(edge, nullptr);
        const int faces = probe::FaceCount(shell);
        const std::string before = topo::DumpModel(*Model());
        ktElemList next;
        if (!c.removed) {
            ExpectNothingChanged([&] { EXPECT_EQ(Run<miMCmdDeleteEdge>({edge}, &next), 39); });
            EXPECT_EQ(next, ktElemList{edge});
            continue;
        }
        ASSERT_EQ(Run<miMCmdDeleteEdge>({edge, shell->VertexRing()}, &next), 0);
        EXPECT_TRUE(next.empty());
        EXPECT_EQ(probe::FaceCount(shell), faces - 1);
        EXPECT_EQ(probe::EdgeBetween(shell, c.a, c.b), nullptr);
        ExpectUndoneTo(before);
    }
}

TEST_F(TopologyTest, EdgesThatCannotGoStaySelected) {
    znShell* shell = Build(roundtest::Grid(3, 1));
    znEdge* inner = probe::EdgeBetween(shell, {1, 0, 0}, {1, 1, 0});
    znEdge* shared = probe::EdgeBetween(shell, {1, 0, 0}, {2, 0, 0});
    ktElemList next;
    ASSERT_EQ(Run<miMCmdDeleteEdge>({shared, inner}, &next), 0);
    EXPECT_EQ(next, ktElemList{shared});
    // The merged face is a 2 x 1 rectangle with its side vertices.
    EXPECT_NE(probe::FaceThrough(
                  shell, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {0, 1, 0}}),
              nullptr);
}

TEST_F(TopologyTest, VertexRemoval) {
    znShell* cube = Build(roundtest::CubeWithSplitEdge(1));
    znVertex* middle = probe::VertexAt(cube, {1, 1, 0});
    znVertex* corner = probe::VertexAt(cube, {1, 1, 1});
    // A strut into the top face: its tip has a single edge.
    InStep([&] {
        znHalfEdge* h = topo::HalfEdgesOf(
            probe::FaceThrough(cube, {{-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}})
                ->OuterLoop())[0];
        const znPoint p = zn_World->PointLibrary()->MakePoint3(0, 0, 1, 0);
        zn_World->Euler()->Mev(h, &p, nullptr);
    });
    znVertex* tip = probe::VertexAt(cube, {0, 0, 1});
    ASSERT_EQ(probe::DegreeOf(tip), 1);

    ktElemList next;
    for (znVertex* v : {corner, tip}) {
        ExpectNothingChanged([&] { EXPECT_EQ(Run<miMCmdDeleteVertex>({v}, &next), 41); });
        EXPECT_EQ(next, ktElemList{v});
    }
    const std::string before = topo::DumpModel(*Model());
    // The tip stays selected without spoiling the removal beside it.
    ASSERT_EQ(Run<miMCmdDeleteVertex>({tip, middle, cube->EdgeRing()}, &next), 0);
    EXPECT_EQ(next, ktElemList{tip});
    EXPECT_EQ(probe::VertexCount(cube), 9);
    EXPECT_NE(probe::EdgeBetween(cube, {1, 1, -1}, {1, 1, 1}), nullptr);
    ExpectUndoneTo(before);
}

// ---- rounded pairs ---------------------------------------------------------------------

TEST_F(TopologyTest, RoundedPartnersAreRemade) {
    using Pick = std::function<ktElemList(znShell*)>;
    using Runner = std::function<int(const ktElemList&)>;
    const Pick face = [](znShell* s) { return ktElemList{s->FaceRing()}; };
    const Pick edge = [](znShell* s) { return ktElemList{s->EdgeRing()}; };
    const Pick corner = [](znShell* s) { return ktElemList{probe::VertexAt(s, {1, 1, 1})}; };
    const struct {
        const char* name;
        Mesh mesh;
        Pick pick;
        Runner run;
        int status;
    } cases[] = {
        {"face spokes", roundtest::Cube(), face,
         [](const ktElemList& s) {
             hcMCmdDivideFace c;
             c.Init();
             c.SetMode(1);
             c.SetSelection(&s);
             return c.Execute();
         },
         0},
        {"edge halves", roundtest::Cube(), edge,
         [](const ktElemList& s) {
             miMCmdDivideEdge c;
             c.Init();
             c.SetSelection(&s);
             return c.Execute();
         },
         0},
        {"join", roundtest::Cube(),
         [](znShell* s) {
             const znHalfEdge* h = s->FaceRing()->OuterLoop()->FirstHalfEdge();
             return ktElemList{h->Vertex(), h->Next()->Next()->Vertex()};
         },
         [](const ktElemList& s) { return TopologyTest::Run<miMCmdCreateEdge>(s); }, 0},
        {"fill", roundtest::Cube(), edge,
         [](const ktElemList& s) { return TopologyTest::Run<miMCmdFillEdge>(s); }, 0},
        {"cut", roundtest::Cube(), corner,
         [](const ktElemList& s) { return TopologyTest::Run<miMCmdFillEdge>(s); }, 0},
        {"edge removal", roundtest::Cube(), edge,
         [](const ktElemList& s) { return TopologyTest::Run<miMCmdDeleteEdge>(s); }, 0},
        {"vertex removal", roundtest::CubeWithSplitEdge(1),
         [](znShell* s) {
             return ktElemList{probe::VertexAt(s, {1, 1, 0})};
         },
         [](const ktElemList& s) { return TopologyTest::Run<miMCmdDeleteVertex>(s); }, 0},
        {"vertex removal refused", roundtest::Cube(), corner,
         [](const ktElemList& s) { return TopologyTest::Run<miMCmdDeleteVertex>(s); }, 41},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        znShell* polygon = RoundedCube(c.mesh);
        const int partner = cmdkit::PairOf(polygon)[1];
        const std::string before = topo::DumpModel(*Model());
        ASSERT_EQ(c.run(c.pick(polygon)), c.status);
        EXPECT_FALSE(cmdkit::AnyLinked(Model()));
        if (c.status != 0) {
            EXPECT_EQ(topo::DumpModel(*Model()), before);
            continue;
        }
        const std::vector<int> pair = cmdkit::PairOf(polygon);
        ASSERT_EQ(pair.size(), 2u);
        EXPECT_NE(pair[1], partner);
        EXPECT_EQ(Model()->FindShell(partner), nullptr);
        const znShell* remade = Model()->FindShell(pair[1]);
        ASSERT_NE(remade, nullptr);
        EXPECT_EQ(cmdkit::PairOf(remade), (std::vector<int>{1, polygon->Id()}));
        ExpectUndoneTo(before);
    }
}

TEST_F(TopologyTest, DebugTextsNameTheCommand) {
    miMCmdCreateEdge join;
    miMCmdFillEdge fill;
    miMCmdDeleteEdge edges;
    miMCmdDeleteVertex vertices;
    const struct {
        ktCommand* command;
        std::string prefix;
    } cases[] = {
        {&join, "miMCmdCreateEdge : scene = 0x"},
        {&fill, "miMCmdFillEdge : scene = 0x"},
        {&edges, "miMCmdDeleteEdge : scene = 0x"},
        {&vertices, "miMCmdDeleteVertex : scene = 0x"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(std::string(c.command->DebugString()).rfind(c.prefix, 0), 0u) << c.prefix;
        EXPECT_EQ(std::string(c.command->GetName()), "ktModelingCommand");
    }
}

}  // namespace
