// KWF3 curve shells: built from their Edge elements, each edge a run welded to the others
// at the vertices they share; a shell without edges is one vertex; and, in the
// polygon-mesh mode, a polyline shell read light as one polyline edge per Edges group,
// unless an edge has a name of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "ExchangeDump.h"
#include "Kwf3Kit.h"
#include "Kwf3ShellKit.h"
#include "WireKit.h"
#include "RemeshMeshes.h"
#include "znAtData.h"
#include "znBasic.h"
#include "znHstOp.h"
#include "znEdge.h"
#include "znFace.h"
#include "znFileKWF3.h"
#include "znHalfEdge.h"
#include "znLoop.h"
#include "znModel.h"
#include "znPoint.h"
#include "znSceneAttrModule.h"
#include "znSceneRecord.h"
#include "znShape.h"
#include "znShell.h"
#include "znVertex.h"
#include "znWorld.h"

namespace {

using remeshkit::Counts;
using remeshkit::CountsOf;
using wirekit::CurvePicture;

// The world's mode bit of polygon-mesh editing; nothing in the program sets it.
constexpr std::uint32_t kPolygonMeshMode = 0x8000;

class KWF3CurveShellsTest : public kw3kit::Kwf3FileTest {
  protected:
    void TearDown() override {
        zn_World->SetMode(kPolygonMeshMode, 0);
        kw3kit::Kwf3FileTest::TearDown();
    }
};

// A Shell element of the type with the points and the children.
std::string CurveDocument(const char* type, const std::vector<znVector>& points,
                          const std::string& children) {
    return kw3kit::DocumentText(std::string("<Shell Type=\"") + type + "\">" +
                                (points.empty() ? "" : kw3kit::XyzText(points)) + children +
                                "</Shell>");
}

// The square (0, 0, 0), (1, 0, 0), (1, 1, 0), (0, 1, 0).
const std::vector<znVector> kSquare = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};

std::string Runs(const znEdge* edge) {
    const znAtDataPtr runs = edge->GetAttr("E@PlmIdx");
    if (!runs) return "none";
    std::string out;
    for (int i = 0; i < runs->Count(); ++i)
        out += (i ? " " : "") + std::to_string(static_cast<const std::int32_t*>(runs->Data())[i]);
    return out;
}

TEST_F(KWF3CurveShellsTest, EdgesMakeTheShellAndAShellWithoutEdgesIsOneVertex) {
    struct Case {
        const char* name;
        std::string text;
        int shells;
        Counts counts;
    };
    const std::string square =
        "<Edges><Edge ix=\"0 1\"/><Edge ix=\"1 2\"/><Edge ix=\"2 3\"/>"
        "<Edge ix=\"3 0\"/></Edges>";
    const Case cases[] = {
        {"a closed chain", CurveDocument("CS_POLYLN", kSquare, square), 1, {4, 4, 2}},
        {"an open chain",
         CurveDocument("CS_BEZIER", kSquare,
                       "<Edges><Edge ix=\"2 1\"/></Edges><Edges><Edge ix=\"2 3\"/></Edges>"),
         1,
         {3, 2, 1}},
        {"no edge", CurveDocument("CS_POLYLN", {{1, 2, 3}, {4, 5, 6}}, "<Edges/>"), 1, {1, 0, 1}},
        {"no edge and no point",
         CurveDocument("CS_COMPO", {}, "<Vertices><Vtx ix=\"0\"/></Vertices>"),
         0,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        znModel* model = ReadText(c.text);
        ASSERT_EQ(static_cast<int>(cmdkit::Shells(model).size()), c.shells);
        if (c.shells == 0) continue;
        EXPECT_NE(model->FirstShell()->GetCs(), nullptr);
        EXPECT_EQ(CountsOf(model->FirstShell()), c.counts);
        EXPECT_EQ(topo::CheckStructure(*model), "");
    }
    // The one vertex stands at the first point; the others are extra points.
    int extra = -1;
    znFileKWF3Read::SetPassHook([&](znFileKWF3Read& reader, std::string_view pass) {
        if (pass == "ResolveGroupRefs") extra = reader.shellState.extraPoints.Size();
    });
    znModel* model = ReadText(cases[2].text);
    EXPECT_EQ(extra, 1);
    const znVector& at = model->FirstShell()->VertexRing()->Position();
    EXPECT_EQ(kw3kit::Number(at[0]) + " " + kw3kit::Number(at[1]) + " " + kw3kit::Number(at[2]),
              "1 2 3");
}

// In the polygon-mesh mode a polyline shell becomes one polyline edge per Edges group,
// its edges joined into runs where one starts at the end of the last: a closed chain is
// one closed run. An edge with an Id, or with references of its own (as a curve shell of
// several materials writes them), needs a kernel edge of its own, and the shell goes to
// the ordinary builder with nothing of the light reading left.
TEST_F(KWF3CurveShellsTest, ThePolygonMeshModeReadsPolylinesLightUnlessAnEdgeIsNamed) {
    zn_World->SetMode(kPolygonMeshMode, 1);
    const std::string closed =
        "<Edges><Edge ix=\"0 1\"/><Edge ix=\"1 2\"/><Edge ix=\"2 3\"/>"
        "<Edge ix=\"3 0\"/></Edges>";
    struct Case {
        const char* name;
        std::string children;
        std::vector<std::string> runs;  // per polyline edge; empty: an ordinary shell
    };
    const Case cases[] = {
        {"a closed chain", closed, {"1 2 3 0 1 -1"}},
        {"an open chain and a stray edge",
         "<Edges><Edge ix=\"0 1\"/><Edge ix=\"1 2\"/><Edge ix=\"3 0\"/><Edge ix=\"2 3\"/></Edges>",
         {"1 2 -1 3 0 -1 2 3 -1 0 1 -1"}},
        {"two groups", closed + "<Edges><Edge ix=\"0 2\"/></Edges>", {"1 2 3 0 1 -1", "0 2 -1"}},
        {"a named edge in the second group",
         closed + "<Edges><Edge ix=\"0 2\" Id=\"diagonal\"/></Edges>",
         {}},
        {"an edge with a material of its own",
         closed + "<Edges><Edge ix=\"0 2\"><Material Ref=\"red\"/></Edge></Edges>",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        znModel* model = ReadText(CurveDocument("CS_POLYLN", kSquare, c.children));
        ASSERT_EQ(cmdkit::Shells(model).size(), 1u);
        const znShell* shell = model->FirstShell();
        std::vector<std::string> runs;
        for (const znEdge* e = shell->EdgeRing(); e != nullptr; e = e->Next())
            runs.push_back(Runs(e));
        if (!c.runs.empty()) {
            std::sort(runs.begin(), runs.end());
            std::vector<std::string> expected = c.runs;
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(runs, expected);
            EXPECT_TRUE(static_cast<bool>(shell->GetAttr("S@PgmPlm")));
            continue;
        }
        EXPECT_FALSE(static_cast<bool>(shell->GetAttr("S@PgmPlm")));
        EXPECT_EQ(CountsOf(shell), (Counts{4, 5, 1}));
        EXPECT_EQ(runs, std::vector<std::string>(5, "none"));
        EXPECT_EQ(topo::CheckStructure(*model), "");
        zn_World->SetMode(kPolygonMeshMode, 0);
        EXPECT_EQ(exchange::Dump(*model),
                  exchange::Dump(*ReadText(CurveDocument("CS_POLYLN", kSquare, c.children))));
        zn_World->SetMode(kPolygonMeshMode, 1);
    }
}

// A curve shell comes back from its file with every face it had: a wire's faces are the
// loops that the order of the edges round each vertex closes, which the file keeps in the
// order of its edges whatever their materials and however often it is saved. The edges
// keep their materials too. Line sets of a cube's six loops, with a material, without,
// with materials on some loops, with two materials; a cube's twelve edges, whose turns
// the writer must split some edges to list; and a wire that closes no loop.
TEST_F(KWF3CurveShellsTest, ACurveShellKeepsItsFacesAndMaterialsThroughEverySave) {
    const std::string corners =
        "coord Coordinate { point [ 0 0 0, 1 0 0, 0 1 0, 1 1 0, 0 0 1, 1 0 1, 0 1 1, 1 1 1 ] }";
    const auto lines = [&](const std::string& colour, const std::string& runs) {
        const std::string look =
            colour.empty()
                ? ""
                : "appearance Appearance { material Material { diffuseColor " + colour + " } } ";
        return "Shape { " + look + "geometry IndexedLineSet { " + corners + " coordIndex [ " +
               runs + " ] } }\n";
    };
    const std::string sixLoops =
        "0 2 3 1 0 -1 4 5 7 6 4 -1 0 1 5 4 0 -1 2 6 7 3 2 -1 0 4 6 2 0 -1 1 3 7 5 1 -1";
    const std::string topAndBottom = "0 2 3 1 0 -1 4 5 7 6 4 -1";
    const std::string sides = "0 1 5 4 0 -1 2 6 7 3 2 -1 0 4 6 2 0 -1 1 3 7 5 1 -1";
    struct Case {
        const char* name;
        std::string scene;
        int faces;
    };
    const Case cases[] = {
        {"six loops with a material", lines("1 0 0", sixLoops), 4},
        {"six loops", lines("", sixLoops), 4},
        {"materials on some loops", lines("1 0 0", topAndBottom) + lines("", sides), 4},
        {"two materials", lines("1 0 0", topAndBottom) + lines("0 0 1", sides), 4},
        {"twelve edges", lines("1 0 0", "0 1 3 2 0 4 5 7 6 4 -1 1 5 -1 3 7 -1 2 6 -1"), 2},
        {"a wire that closes no loop", lines("0 1 0", "0 1 -1 0 2 -1 0 4 -1 1 3 7 -1"), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = File("lines.wrl");
        testfiles::Spit(path, "#VRML V2.0 utf8\n" + c.scene);
        std::string reason;
        ASSERT_EQ(cmdkit::OpenModel(path, &reason), 0) << reason;
        const std::string opened = CurvePicture(*zn_World->CurrentModel());
        ASSERT_EQ(opened.substr(0, opened.find(',')),
                  "shell: " + std::to_string(c.faces) + " faces");
        for (int save = 1; save <= 2; ++save) {
            SCOPED_TRACE("save " + std::to_string(save));
            const std::string saved = File("lines" + std::to_string(save) + ".kw3");
            ASSERT_EQ(cmdkit::SaveModel(saved, &reason), 0) << reason;
            ASSERT_EQ(cmdkit::OpenModel(saved, &reason), 0) << reason;
            EXPECT_EQ(CurvePicture(*zn_World->CurrentModel()), opened);
            EXPECT_EQ(topo::CheckStructure(*zn_World->CurrentModel()), "");
        }
    }
}

// Shuffles the edge ring of the model's first shell by marks, in a step of its own.
void ShuffleEdges(znModel& model, std::mt19937& random) {
    znShell* shell = model.FirstShell();
    std::vector<znEdge*> edges;
    for (znEdge* e = shell->EdgeRing(); e != nullptr; e = e->Next())
        edges.push_back(e);
    const bool step = model.History() != nullptr;
    if (step) zn_World->HistoryOps()->Open(&model, 0);
    for (std::size_t i = 0; i < edges.size(); ++i)
        zn_World->Basic()->Mrked(edges[random() % edges.size()], 1);
    if (step) zn_World->HistoryOps()->Close(&model);
}

// However a document orders a wire's edges (every order gives each vertex its turns), the
// shell read comes back from its own file, and from that file's, with the same loops, and
// its file opened and saved again is the same file: small wires, one with every edge
// twice, which the writer lists as pieces, and a lattice, whose edges come in shuffled
// orders and either way round, and, half of them, with their edge ring shuffled after the
// read, among them rings in which the writer must split an edge because the turns of
// three vertices ask for each other's edges first.
TEST_F(KWF3CurveShellsTest, EveryOrderOfTurnsComesBackThroughTheWriter) {
    std::mt19937 random(20261215);
    int split = 0;
    std::vector<wirekit::Wire> wires = wirekit::SmallWires();
    wires.push_back({"a triangle with every side twice",
                     {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
                     {{0, 1}, {1, 2}, {2, 0}, {1, 0}, {2, 1}, {0, 2}}});
    wires.push_back(wirekit::Lattice());
    for (const wirekit::Wire& wire : wires) {
        for (int order = 0; order < 12; ++order) {
            SCOPED_TRACE(std::string(wire.name) + ", order " + std::to_string(order));
            std::vector<std::pair<int, int>> edges = wire.edges;
            for (std::size_t i = edges.size(); i > 1; --i)
                std::swap(edges[i - 1], edges[random() % i]);
            std::string children = "<Edges>";
            for (auto& [a, b] : edges) {
                if (random() % 2 != 0) std::swap(a, b);
                children += "<Edge ix=\"" + std::to_string(a) + " " + std::to_string(b) + "\"/>";
            }
            znModel* model =
                ReadText(CurveDocument("CS_POLYLN", wire.points, children + "</Edges>"));
            // The read gives the edge ring the document's order, which gives every vertex
            // its turns; shuffled, it may ask the writer for edges the turns of other
            // vertices want first.
            if (order % 2 == 1) ShuffleEdges(*model, random);
            const std::string read = CurvePicture(*model);
            std::string first;
            for (int save = 1; save <= 2; ++save) {
                const std::string text = WriteText(model);
                split += text.find("Tmp=\"1\"") != std::string::npos ? 1 : 0;
                if (save == 1) first = text;
                else EXPECT_EQ(text, first) << "the file opened saves to other bytes";
                model = ReadText(text);
                EXPECT_EQ(CurvePicture(*model), read) << "save " << save << ":\n" << text;
                EXPECT_EQ(topo::CheckStructure(*model), "");
            }
        }
    }
    EXPECT_GT(split, 0) << "no order made the writer split an edge";
}

}  // namespace
