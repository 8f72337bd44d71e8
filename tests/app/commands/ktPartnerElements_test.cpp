// Elements of rounded partners in the selections of the editing commands. A rounded shell
// is remade from its polygon shell, so no command may change it on its own: each leaves
// such elements alone, the pairs stay linkable and every model stays saveable. And a
// command that removes partners must not use the selected elements it removed with them.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "CommandKit.h"
#include "CommandSteps.h"
#include "Invariants.h"
#include "MeshProbe.h"
#include "ModelDump.h"
#include "ktDivideCommands.h"
#include "ktFileCommands.h"
#include "ktFrameCommands.h"
#include "ktPrimitiveCommands.h"
#include "ktRoundCommands.h"
#include "ktTopologyCommands.h"
#include "znCurve.h"
#include "znEdge.h"
#include "znEuler.h"
#include "znFace.h"
#include "znHalfEdge.h"
#include "znHistory.h"
#include "znLoop.h"
#include "znModel.h"
#include "znPoint.h"
#include "znPtLib.h"
#include "znShell.h"
#include "znVertex.h"
#include "znWorld.h"

namespace {

using cmdkit::CommandTest;

using Pick = std::function<ktElemList(znShell* polygon, znShell* rounded)>;
using Runner = std::function<int(const ktElemList&)>;

template <class Command>
Runner Plain() {
    return [](const ktElemList& s) { return cmdsteps::Run<Command>(s); };
}

class PartnerElementsTest : public CommandTest {
  protected:
    static int Nodes() { return cmdkit::NodeCount(Model()->History()); }
    static znShell* PartnerOf(const znShell* polygon) {
        return Model()->FindShell(cmdkit::PairOf(polygon)[1]);
    }
    // A prism made, sharpened and rounded through the commands: its rounded partner has
    // straight edges, which the edge division takes.
    static znShell* SharpRoundedPrism() {
        hcMCmdPrimitive prism;
        EXPECT_EQ(
            cmdsteps::RunWith(prism, std::nullopt, [](hcMCmdPrimitive& c) { c.SetParams(2.0, 4); }),
            0);
        znShell* shell = cmdkit::Shells(Model()).back();
        ktMCmdRoundEdge sharp;
        EXPECT_EQ(
            cmdsteps::RunWith(sharp, ktElemList{shell}, [](ktMCmdRoundEdge& c) { c.SetLevel(0); }),
            0);
        EXPECT_EQ(cmdsteps::Run<hcMCmdRoundShell>(ktElemList{shell}), 0);
        EXPECT_NE(PartnerOf(shell), nullptr);
        return shell;
    }
    // The model is sound, its pairs linkable, and Save writes a file that reads back.
    void ExpectSaveable() {
        EXPECT_EQ(topo::CheckInvariants(*Model()), "");
        EXPECT_EQ(cmdsteps::PairFaults(*Model()), "");
        EXPECT_EQ(cmdsteps::SaveFaults(dir_.File("model.dmd")), "");
    }
    void Fresh() {
        TearDown();
        SetUp();
    }

    cmdkit::TempDir dir_;
};

// ---- edits of a rounded partner ---------------------------------------------------------

TEST_F(PartnerElementsTest, DividingAnEdgeOfARoundedPartnerIsRefusedAndTheModelStaysSaveable) {
    znShell* polygon = SharpRoundedPrism();
    znEdge* edge = PartnerOf(polygon)->EdgeRing();
    ASSERT_EQ(edge->Curve()->DataClass(), 1);  // straight: the kernel would divide it
    const std::string before = topo::DumpModel(*Model());
    const int nodes = Nodes();

    miMCmdDivideEdge divide;
    EXPECT_EQ(cmdsteps::Run(divide, ktElemList{edge}), 40);
    EXPECT_FALSE(divide.GetSelection().has_value());
    EXPECT_EQ(topo::DumpModel(*Model()), before);
    EXPECT_EQ(Nodes(), nodes);
    ExpectSaveable();
}

TEST_F(PartnerElementsTest, EveryEditingCommandLeavesAPartnersElementsAlone) {
    const Pick edge = [](znShell*, znShell* r) { return ktElemList{r->EdgeRing()}; };
    const Pick face = [](znShell*, znShell* r) { return ktElemList{r->FaceRing()}; };
    const Pick vertex = [](znShell*, znShell* r) { return ktElemList{r->VertexRing()}; };
    const Pick shell = [](znShell*, znShell* r) { return ktElemList{r}; };
    const Pick faceCorners = [](znShell*, znShell* r) {
        const znHalfEdge* h = r->FaceRing()->OuterLoop()->FirstHalfEdge();
        return ktElemList{h->Vertex(), h->Next()->Next()->Vertex()};
    };
    const struct {
        const char* name;
        Pick pick;
        Runner run;
    } cases[] = {
        {"edge division", edge, Plain<miMCmdDivideEdge>()},
        {"face division", face,
         [](const ktElemList& s) {
             hcMCmdDivideFace c;
             return cmdsteps::RunWith(c, s, [](hcMCmdDivideFace& d) { d.SetMode(2); });
         }},
        {"join", faceCorners, Plain<miMCmdCreateEdge>()},
        {"corner fill", edge, Plain<miMCmdFillEdge>()},
        {"corner cut", vertex, Plain<miMCmdFillEdge>()},
        {"edge removal", edge, Plain<miMCmdDeleteEdge>()},
        {"vertex removal", vertex, Plain<miMCmdDeleteVertex>()},
        {"rounding level", edge,
         [](const ktElemList& s) {
             ktMCmdRoundEdge c;
             return cmdsteps::RunWith(c, s, [](ktMCmdRoundEdge& r) { r.SetLevel(1); });
         }},
        {"unround", shell, Plain<hcMCmdUnRoundShell>()},
        {"align", face, Plain<hcMCmdAlignShell>()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        znShell* polygon = SharpRoundedPrism();
        const std::string before = topo::DumpModel(*Model());
        c.run(c.pick(polygon, PartnerOf(polygon)));
        EXPECT_EQ(topo::DumpModel(*Model()), before);
        ExpectSaveable();
    }
}

// A pair whose shells no longer match (left so by an earlier fault) is not linked; the
// commands and Save go on without it, and the file gives the polygon shell a new partner.
TEST_F(PartnerElementsTest, APairThatCannotBeLinkedBlocksNeitherSaveNorCommands) {
    znShell* polygon = SharpRoundedPrism();
    znShell* rounded = PartnerOf(polygon);
    InStep([&] {
        znEdge* edge = rounded->EdgeRing();
        const znVector middle = (edge->FirstHalfEdge()->Vertex()->Position() +
                                 edge->SecondHalfEdge()->Vertex()->Position()) *
                                0.5;
        const znPoint p =
            zn_World->PointLibrary()->MakePoint3(middle.GetX(), middle.GetY(), middle.GetZ(), 0.0);
        zn_World->Euler()->Mve(edge->FirstHalfEdge(), &p);
    });
    ASSERT_NE(cmdsteps::PairFaults(*Model()), "");
    const std::string before = topo::DumpModel(*Model());

    EXPECT_EQ(cmdsteps::Save(dir_.File("kept.dmd")), 0);
    EXPECT_EQ(topo::DumpModel(*Model()), before);
    EXPECT_EQ(cmdsteps::ReloadFaults(dir_.File("kept.dmd")), "");
    ktMCmdReadModel open;
    const std::string kept = dir_.File("kept.dmd");
    ASSERT_EQ(cmdsteps::RunWith(open, std::nullopt,
                                [&](ktMCmdReadModel& r) { r.SetFileName(kept.c_str()); }),
              0);
    EXPECT_EQ(cmdkit::Shells(Model()).size(), 2u);
    ExpectSaveable();
    cmdsteps::Undo();

    // Another shell's command runs while the broken pair is there.
    hcMCmdPrimitive prism;
    EXPECT_EQ(cmdsteps::Run(prism), 0);
    znShell* other = cmdkit::Shells(Model()).back();
    EXPECT_EQ(cmdsteps::Run<hcMCmdRoundShell>(ktElemList{other}), 0);
    EXPECT_EQ(cmdsteps::SaveFaults(dir_.File("more.dmd")), "");
}

// ---- partners removed under the selection ----------------------------------------------

// The selection names elements of a polygon shell and of its rounded partner, which the
// command removes before it edits the polygon shell and makes anew after.
TEST_F(PartnerElementsTest, SelectedElementsOfARemovedPartnerAreNeverUsed) {
    using PairPick =
        std::function<std::pair<znElem*, znElem*>(znShell * polygon, znShell * rounded)>;
    const PairPick edges = [](znShell* p, znShell* r) {
        return std::pair<znElem*, znElem*>{p->EdgeRing(), r->EdgeRing()};
    };
    const PairPick middles = [](znShell* p, znShell* r) {
        return std::pair<znElem*, znElem*>{probe::VertexAt(p, {1, 1, 0}), r->VertexRing()};
    };
    const PairPick shells = [](znShell* p, znShell* r) {
        return std::pair<znElem*, znElem*>{p, r};
    };
    const PairPick edgeAndFace = [](znShell* p, znShell* r) {
        return std::pair<znElem*, znElem*>{p->EdgeRing(), r->FaceRing()};
    };
    const struct {
        const char* name;
        roundtest::Mesh mesh;
        PairPick pick;
        Runner run;
    } cases[] = {
        {"corner fill", roundtest::Cube(), edges, Plain<miMCmdFillEdge>()},
        {"edge removal", roundtest::Cube(), edges, Plain<miMCmdDeleteEdge>()},
        {"vertex removal", roundtest::CubeWithSplitEdge(1), middles, Plain<miMCmdDeleteVertex>()},
        {"unround", roundtest::Cube(), shells, Plain<hcMCmdUnRoundShell>()},
        {"edge division", roundtest::Cube(), edgeAndFace, Plain<miMCmdDivideEdge>()},
    };
    for (const auto& c : cases) {
        for (const bool partnerFirst : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (partnerFirst ? ", partner first" : ""));
            Fresh();
            znShell* polygon = RoundedCube(c.mesh);
            const auto [own, partners] = c.pick(polygon, PartnerOf(polygon));
            const std::string before = topo::DumpModel(*Model());
            EXPECT_EQ(c.run(partnerFirst ? ktElemList{partners, own} : ktElemList{own, partners}),
                      0);
            ExpectSaveable();
            EXPECT_EQ(cmdsteps::Undo(), 0);
            EXPECT_EQ(topo::DumpModel(*Model()), before);
        }
    }
}

}  // namespace
