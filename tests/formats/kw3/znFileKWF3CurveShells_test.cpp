// KWF3 curve shells: built from their Edge elements, each edge a run welded to the others
// at the vertices they share; a shell without edges is one vertex; and, in the
// polygon-mesh mode, a polyline shell read light as one polyline edge per Edges group,
// unless an edge has a name of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "ExchangeDump.h"
#include "Kwf3Kit.h"
#include "Kwf3ShellKit.h"
#include "RemeshMeshes.h"
#include "znAtData.h"
#include "znEdge.h"
#include "znFileKWF3.h"
#include "znModel.h"
#include "znPoint.h"
#include "znShape.h"
#include "znShell.h"
#include "znVertex.h"

namespace {

using remeshkit::Counts;
using remeshkit::CountsOf;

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
// one closed run. An edge with an Id needs a kernel edge of its own, and the shell goes to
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

}  // namespace
