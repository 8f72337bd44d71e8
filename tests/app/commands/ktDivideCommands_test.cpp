// Face and edge division: the patterns round a centre on squares and hexagons, corners
// along straight sides, refusals that leave the model as it was, the selection handed on,
// and edge pieces of equal length.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "CommandKit.h"
#include "EulerSteps.h"
#include "Invariants.h"
#include "MeshProbe.h"
#include "ModelDump.h"
#include "ktDivideCommands.h"
#include "znCurve.h"
#include "znEdge.h"
#include "znEuler.h"
#include "znFace.h"
#include "znHalfEdge.h"
#include "znHstOp.h"
#include "znModel.h"
#include "znShape.h"
#include "znShell.h"
#include "znSsOp.h"
#include "znVertex.h"
#include "znWorld.h"

namespace {

using cmdkit::CommandTest;
using roundtest::Mesh;

const std::vector<znVector> kSquare = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};

Mesh Hexagon() {
    Mesh m;
    m.faces.emplace_back();
    for (int k = 0; k < 6; ++k) {
        const double a = k * std::numbers::pi / 3.0;
        m.points.emplace_back(std::cos(a), std::sin(a), 0.0);
        m.faces[0].push_back(k);
    }
    return m;
}

// The corners of the mesh's first face, in order.
std::vector<znVector> FirstFace(const Mesh& m) {
    std::vector<znVector> cycle;
    for (int i : m.faces[0])
        cycle.push_back(m.points[static_cast<std::size_t>(i)]);
    return cycle;
}

class DivideTest : public CommandTest {
  protected:
    // Runs the initialised command on the selection; what it hands on goes to result.
    static int Run(ktModelingCommand& c, const ktElemList& selection, ktElemList* result) {
        c.SetSelection(&selection);
        const int status = c.Execute();
        EXPECT_FALSE(cmdkit::AnyLinked(Model()));
        if (result != nullptr) *result = c.GetSelection().value_or(ktElemList{});
        return status;
    }
    static int DivideFaces(const ktElemList& selection, int mode, ktElemList* result = nullptr) {
        hcMCmdDivideFace c;
        c.Init();
        c.SetMode(mode);
        const int status = Run(c, selection, result);
        EXPECT_EQ(c.GetStatus(), status);
        return status;
    }
    static int DivideEdges(const ktElemList& selection, int n, ktElemList* result = nullptr) {
        miMCmdDivideEdge c;
        c.Init();
        c.SetDivisions(n);
        const int status = Run(c, selection, result);
        // Edge division keeps its ready status and leaves the changed flag alone.
        EXPECT_EQ(c.GetStatus(), status == 0 ? 5 : status);
        EXPECT_EQ(c.IsChanged(), 0);
        return status;
    }
    // The rounded partner of a cube: its edges are free-form curves.
    static znShell* RoundedPartner() {
        znShell* cube = RoundedCube();
        return Model()->FindShell(cmdkit::PairOf(cube)[1]);
    }
    // A new world and model for the next case of a table.
    void Fresh() {
        TearDown();
        SetUp();
    }
    static void ExpectSound() { EXPECT_EQ(topo::CheckInvariants(*Model()), ""); }
};

std::vector<int> LoopSizesOf(const ktElemList& faces) {
    std::vector<int> sizes;
    for (znElem* f : faces)
        sizes.push_back(
            static_cast<int>(topo::HalfEdgesOf(static_cast<znFace*>(f)->OuterLoop()).size()));
    std::sort(sizes.begin(), sizes.end());
    return sizes;
}

TEST_F(DivideTest, PatternsRoundTheCentre) {
    const struct {
        const char* name;
        Mesh mesh;
        int mode;
        int vertices;  // of the whole shell afterwards
        std::vector<int> pieces;
        int centreDegree;      // 0: no vertex at the centre (mode 3)
        int sideVertexDegree;  // of the vertex at (0.5, 0, 0), when there is one
    } cases[] = {
        {"square spokes", roundtest::Grid(1, 1), 1, 5, {3, 3, 3, 3}, 4, 0},
        {"square midpoints", roundtest::Grid(1, 1), 2, 9, {4, 4, 4, 4}, 4, 3},
        {"square inset", roundtest::Grid(1, 1), 3, 8, {4, 4, 4, 4, 4}, 0, 0},
        {"hexagon spokes", Hexagon(), 1, 7, {3, 3, 3, 3, 3, 3}, 6, 0},
        {"hexagon midpoints", Hexagon(), 2, 13, {4, 4, 4, 4, 4, 4}, 6, 0},
        {"hexagon inset", Hexagon(), 3, 12, {4, 4, 4, 4, 4, 4, 6}, 0, 0},
        // The vertex in the middle of a side is no corner: it gets no spoke, and it is
        // the side's midpoint vertex in mode 2.
        {"side vertex spokes", cmdkit::SquareWithSideVertex(), 1, 6, {3, 3, 3, 4}, 4, 2},
        {"side vertex midpoints", cmdkit::SquareWithSideVertex(), 2, 9, {4, 4, 4, 4}, 4, 3},
        {"side vertex inset", cmdkit::SquareWithSideVertex(), 3, 9, {4, 4, 4, 4, 5}, 0, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        znShell* shell = Build(c.mesh);
        const std::vector<znVector> outline = FirstFace(c.mesh);
        znFace* face = probe::FaceThrough(shell, outline);
        ASSERT_NE(face, nullptr);
        const int facesBefore = probe::FaceCount(shell);
        const std::string before = topo::DumpModel(*Model());

        ktElemList result;
        // A selected edge is no face and is passed over.
        ASSERT_EQ(DivideFaces({shell->EdgeRing(), face}, c.mode, &result), 0);
        ExpectSound();
        EXPECT_EQ(probe::VertexCount(shell), c.vertices);
        EXPECT_EQ(LoopSizesOf(result), c.pieces);
        // The divided face comes first, then the faces split off it, each once.
        ASSERT_FALSE(result.empty());
        EXPECT_EQ(result[0], face);
        EXPECT_EQ(std::set<znElem*>(result.begin(), result.end()).size(), result.size());
        EXPECT_EQ(probe::FaceCount(shell), facesBefore + static_cast<int>(result.size()) - 1);

        // The centre is the mean of the corners, not of every vertex of the outline.
        std::vector<znVector> corners;
        for (const znVector& p : outline) {
            if (!(p - znVector(0.5, 0, 0)).IsZero()) corners.push_back(p);
        }
        znVector centre;
        for (const znVector& p : corners)
            centre += p;
        centre = centre / static_cast<double>(corners.size());
        if (c.centreDegree != 0) {
            const znVertex* middle = probe::VertexAt(shell, centre);
            ASSERT_NE(middle, nullptr);
            EXPECT_EQ(probe::DegreeOf(middle), c.centreDegree);
        } else {
            std::vector<znVector> inner;
            for (const znVector& p : corners)
                inner.push_back((p + centre) * 0.5);
            EXPECT_NE(probe::FaceThrough(shell, inner), nullptr);
        }
        if (c.sideVertexDegree != 0) {
            const znVertex* side = probe::VertexAt(shell, znVector(0.5, 0, 0));
            ASSERT_NE(side, nullptr);
            EXPECT_EQ(probe::DegreeOf(side), c.sideVertexDegree);
        }

        zn_World->HistoryOps()->Undo(Model());
        EXPECT_EQ(topo::DumpModel(*Model()), before);
    }
}

TEST_F(DivideTest, MidpointsCutBothFacesOfASide) {
    znShell* shell = Build(roundtest::Grid(2, 1));
    znFace* left = probe::FaceThrough(shell, kSquare);
    ASSERT_EQ(DivideFaces({left}, 2), 0);
    ExpectSound();
    // The shared side's midpoint splits the right-hand square's side as well.
    znFace* right =
        probe::FaceThrough(shell, {{1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1, 0.5, 0}});
    EXPECT_NE(right, nullptr);
    // Divided in its turn, it takes that vertex as its side's midpoint.
    ASSERT_EQ(DivideFaces({right}, 2), 0);
    ExpectSound();
    EXPECT_EQ(probe::DegreeOf(probe::VertexAt(shell, {1, 0.5, 0})), 4);
    EXPECT_EQ(probe::VertexCount(shell), 6 + 5 + 4);
}

// The shortest edge of the shell.
double ShortestEdge(const znShell* shell) {
    double shortest = HUGE_VAL;
    for (const znEdge* e = shell->EdgeRing(); e != nullptr; e = e->Next()) {
        const znVector& a = e->FirstHalfEdge()->Vertex()->Position();
        const znVector& b = e->SecondHalfEdge()->Vertex()->Position();
        shortest = std::min(shortest, (a - b).Length());
    }
    return shortest;
}

// Two squares side by side, the left one divided at its side midpoints, the whole shell
// moved, then the right one divided: its side shared with the left square already has a
// vertex at its midpoint, though after the move rarely at the midpoint of the moved
// corners to the last bit. The division takes that vertex, and makes no side of no length
// beside it.
TEST_F(DivideTest, MidpointsOfASideAMoveLeftOffTheLastBitAreTaken) {
    const struct {
        const char* name;
        double scale;
        double turn;  // about z, in degrees
        znVector at;
        znVector move;
    } cases[] = {
        {"not moved", 1, 0, {}, {}},
        {"a tenth along y", 1, 0, {}, {0, 0.1, 0}},
        {"a thousandth along x and y", 1, 0, {}, {0.001, 0.001, 0}},
        {"a thousandth across, a hundredth along y", 1e-3, 0, {}, {0, 0.01, 0}},
        {"a million out", 1, 0, {1e6, 1e6, 0}, {0.1, 0.1, 0}},
        {"turned", 1, 30, {}, {0.03, 0.03, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        const double turn = c.turn * std::numbers::pi / 180.0;
        const auto place = [&](const znVector& p) {
            const znVector q = p * c.scale;
            return c.at + znVector(q[0] * std::cos(turn) - q[1] * std::sin(turn),
                                   q[0] * std::sin(turn) + q[1] * std::cos(turn), q[2]);
        };
        Mesh grid = roundtest::Grid(2, 1);
        for (znVector& p : grid.points)
            p = place(p);
        znShell* shell = Build(grid);
        znFace* left =
            probe::FaceThrough(shell, {place({0, 0, 0}), place({1, 0, 0}), place({1, 1, 0}), place({0, 1, 0})});
        znFace* right =
            probe::FaceThrough(shell, {place({1, 0, 0}), place({2, 0, 0}), place({2, 1, 0}), place({1, 1, 0})});
        ASSERT_NE(left, nullptr);
        ASSERT_NE(right, nullptr);
        ASSERT_EQ(DivideFaces({left}, 2), 0);
        InStep([&] { zn_World->SurfaceShapeOps()->MoveShell(shell->SurfaceSet(), c.move); });
        ASSERT_EQ(DivideFaces({right}, 2), 0);
        ExpectSound();
        EXPECT_EQ(probe::VertexCount(shell), 6 + 5 + 4);
        EXPECT_GT(ShortestEdge(shell), 0.25 * c.scale);
    }
}

TEST_F(DivideTest, RefusalsChangeNothing) {
    znShell* square = Build(roundtest::Grid(1, 1));
    znShell* ell = Build(roundtest::Moved(cmdkit::LShape(), znVector(3, 0, 0)));
    znFace* convex = probe::FaceThrough(square, kSquare);
    znFace* reflex =
        probe::FaceThrough(ell, FirstFace(roundtest::Moved(cmdkit::LShape(), znVector(3, 0, 0))));
    ASSERT_NE(reflex, nullptr);
    const struct {
        const char* name;
        ktElemList selection;
        int mode;
    } cases[] = {
        {"no mode", {convex}, 0},
        {"L shape", {reflex}, 1},
        {"L shape after a convex face", {convex, reflex}, 2},
        {"L shape before a convex face", {reflex, convex}, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string before = topo::DumpModel(*Model());
        const int nodes = cmdkit::NodeCount(Model()->History());
        ktElemList result;
        EXPECT_EQ(DivideFaces(c.selection, c.mode, &result), 49);
        EXPECT_TRUE(result.empty());
        EXPECT_EQ(topo::DumpModel(*Model()), before);
        EXPECT_EQ(cmdkit::NodeCount(Model()->History()), nodes);
    }
}

TEST_F(DivideTest, CurvedFacesAreLeftAlone) {
    znShell* shell = RoundedPartner();
    znFace* face = shell->FaceRing();
    const int faces = probe::FaceCount(shell);
    const int nodes = cmdkit::NodeCount(Model()->History());
    hcMCmdDivideFace c;
    c.Init();
    c.SetMode(1);
    const ktElemList selection{face};
    c.SetSelection(&selection);
    // Nothing qualifies: the step is still run, and nothing is divided.
    EXPECT_EQ(c.Execute(), 0);
    EXPECT_TRUE(c.Faces().empty());
    EXPECT_FALSE(c.GetSelection().has_value());
    EXPECT_EQ(probe::FaceCount(shell), faces);
    EXPECT_EQ(cmdkit::NodeCount(Model()->History()), nodes + 1);
}

TEST_F(DivideTest, ConvexityOfFaces) {
    const struct {
        const char* name;
        Mesh mesh;
        int convex;
    } cases[] = {
        {"square", roundtest::Grid(1, 1), 1},
        {"straight corner", cmdkit::SquareWithSideVertex(), 1},
        {"hexagon", Hexagon(), 1},
        {"L shape", cmdkit::LShape(), 0},
        {"zero-length side",
         {{{0, 0, 0}, {1, 0, 0}, {1, 0, 1e-9}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2, 3, 4}}},
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        znShell* shell = Build(c.mesh);
        znFace* face = probe::FaceThrough(shell, FirstFace(c.mesh));
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(ktModelingCommand::IsConvexFace(face), c.convex);
    }
    EXPECT_EQ(ktModelingCommand::IsConvexFace(nullptr), 0);
}

TEST_F(DivideTest, EdgeDivisionsGiveEqualPieces) {
    const struct {
        int asked;
        int pieces;
    } cases[] = {{0, 2}, {1, 2}, {2, 2}, {3, 3}, {5, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked);
        Fresh();
        znShell* shell = Build({{{0, 0, 0}, {5, 0, 0}, {5, 1, 0}, {0, 1, 0}}, {{0, 1, 2, 3}}});
        znEdge* edge = probe::EdgeBetween(shell, {0, 0, 0}, {5, 0, 0});
        const znVector a = edge->FirstHalfEdge()->Vertex()->Position();
        const znVector b = edge->SecondHalfEdge()->Vertex()->Position();
        const std::string before = topo::DumpModel(*Model());

        ktElemList result;
        // Elements of other kinds are skipped.
        ASSERT_EQ(DivideEdges({shell->VertexRing(), edge, shell->FaceRing()}, c.asked, &result), 0);
        ExpectSound();
        EXPECT_EQ(probe::VertexCount(shell), 4 + c.pieces - 1);
        // The edge, then its pieces from its first end; the edge itself is the last piece.
        ASSERT_EQ(result.size(), static_cast<std::size_t>(c.pieces));
        EXPECT_EQ(result[0], edge);
        for (int k = 1; k <= c.pieces; ++k) {
            const znVector from = a + (b - a) * (static_cast<double>(k - 1) / c.pieces);
            const znVector to = a + (b - a) * (static_cast<double>(k) / c.pieces);
            const znElem* piece = k < c.pieces ? result[static_cast<std::size_t>(k)] : edge;
            EXPECT_EQ(probe::EdgeBetween(shell, from, to), piece) << k;
        }
        zn_World->HistoryOps()->Undo(Model());
        EXPECT_EQ(topo::DumpModel(*Model()), before);
    }
}

TEST_F(DivideTest, FiveDivisionsOfAnEdgeAlongX) {
    znShell* shell = Build({{{0, 0, 0}, {5, 0, 0}, {5, 1, 0}, {0, 1, 0}}, {{0, 1, 2, 3}}});
    ASSERT_EQ(DivideEdges({probe::EdgeBetween(shell, {0, 0, 0}, {5, 0, 0})}, 5), 0);
    for (double x : {1.0, 2.0, 3.0, 4.0}) {
        const znVertex* v = probe::VertexAt(shell, {x, 0, 0});
        ASSERT_NE(v, nullptr) << x;
        EXPECT_NEAR(v->Position().GetX(), x, 1e-12);
        EXPECT_EQ(probe::DegreeOf(v), 2);
    }
}

TEST_F(DivideTest, ACurvedEdgeRefusesItsChordPoints) {
    znEdge* edge = RoundedPartner()->EdgeRing();
    const std::string before = topo::DumpModel(*Model());
    const int nodes = cmdkit::NodeCount(Model()->History());
    ktElemList result{edge};
    EXPECT_EQ(DivideEdges({edge}, 2, &result), 40);
    EXPECT_TRUE(result.empty());
    EXPECT_EQ(topo::DumpModel(*Model()), before);
    EXPECT_EQ(cmdkit::NodeCount(Model()->History()), nodes);
}

TEST_F(DivideTest, DebugTextsNameTheCommand) {
    hcMCmdDivideFace face;
    miMCmdDivideEdge edge;
    EXPECT_EQ(std::string(face.DebugString()).rfind("hcMCmdDivideFace : scene = 0x", 0), 0u);
    EXPECT_EQ(std::string(edge.DebugString()).rfind("miMCmdDivideEdge : scene = 0x", 0), 0u);
}

}  // namespace
