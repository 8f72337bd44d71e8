// Setting and resetting the round factors on a linked pair: what is stored, what the
// call answers, and which polygon vertices it marks for re-rounding; then the bulk
// operations on Gregory shells that recover crease factors and clear them.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "ModelDump.h"
#include "ShapeOpsKit.h"
#include "RoundFixture.h"
#include "TopologyWorld.h"
#include "znAtData.h"
#include "znBasic.h"
#include "znCurve.h"
#include "znEdge.h"
#include "znError.h"
#include "znFace.h"
#include "znHalfEdge.h"
#include "znPoint.h"
#include "znPolyline.h"
#include "znShape.h"
#include "znShell.h"
#include "znVertex.h"
#include "znWorld.h"

namespace {

using roundtest::RoundFixture;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// A triangular prism: bottom corners 0 to 2, top corners 3 to 5.
roundtest::Mesh Prism() {
    return {{{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {0, 0, 2}, {2, 0, 2}, {0, 2, 2}},
            {{0, 2, 1}, {3, 4, 5}, {0, 1, 4, 3}, {1, 2, 5, 4}, {2, 0, 3, 5}}};
}

// Whether a vertex of a linked shell is on its shell's marked list.
bool IsMarked(const znVertex* v) {
    const znAtDataPtr link = v->GetAttr("V!RndLst");
    if (!link || link->Count() < 2) return false;
    return static_cast<const int*>(link->Data())[1] != 0;
}

class LinkedPair : public RoundFixture {
  protected:
    // The polygon cube linked to its rounded copy; the copy's vertices in copy order.
    void MakePair(const roundtest::Mesh& mesh) {
        polygon_ = Build(mesh);
        InStep([&] { gregory_ = Ops().CopyShell(polygon_); });
        Round(gregory_);
        InStep([&] { Ops().LinkRoundShell(polygon_, gregory_); });
    }
    // The corners of the polygon shell that are marked.
    std::set<int> MarkedCorners(int count) const {
        std::set<int> marked;
        for (int i = 0; i < count; ++i)
            if (IsMarked(Vertex(i))) marked.insert(i);
        return marked;
    }

    znSs* polygon_ = nullptr;
    znSs* gregory_ = nullptr;
};

enum class Target { kShellSingle, kShellPair, kEdge, kVertex, kSide1, kSideOther };
enum class Op { kSet, kReset };

struct FactorCase;
void PrintTo(const FactorCase& c, std::ostream* os);

struct FactorCase {
    const char* name;
    Target target;
    Op op;
    // Stored before, in a step of its own; empty for none (a scalar in x).
    std::vector<double> before;
    znVector value;  // the value set
    // After the call: the read-back value and whether a factor is present; for a reset
    // also what the call answered and its present output.
    znVector after;
    int presentAfter;
    znVector answered;
    int presentAnswered;
    // Corners marked by the call: none, the ends of edge (0, 1), or corner 0.
    std::set<int> marked;
};

void PrintTo(const FactorCase& c, std::ostream* os) {
    *os << c.name;
}

class FactorCases : public LinkedPair, public ::testing::WithParamInterface<FactorCase> {
  protected:
    void Store(const FactorCase& c, znEdge* e) {
        const std::vector<double>& b = c.before;
        if (c.target == Target::kSide1 || c.target == Target::kSideOther) {
            znHalfEdge* he = c.target == Target::kSide1 ? e->FirstHalfEdge() : e->SecondHalfEdge();
            SetVector(he, "H@RndFact", znVector(b[0], b[1], b[2]));
        } else if (c.target == Target::kEdge) {
            SetReal(e, "E@RndFact", b);
        } else if (c.target == Target::kVertex) {
            SetReal(Vertex(0), "V@RndFact", b);
        } else {
            SetReal(polygon_->Shell(), "S@RndFact", b);
        }
    }
    // Runs the case's call; the answer of a reset goes to answered and present.
    void Call(const FactorCase& c, znCurve* curve, znVector& answered, int& present) {
        const int side = c.target == Target::kSide1 ? 1 : 7;
        znPoint* point = Vertex(0)->Point();
        int single = -1;
        if (c.op == Op::kSet) {
            switch (c.target) {
                case Target::kShellSingle:
                case Target::kShellPair:
                    Ops().SetShellRoundFactor(polygon_, c.value.GetX(),
                                              c.target == Target::kShellSingle ? 1 : 0);
                    break;
                case Target::kEdge:
                    Ops().SetEdgeRoundFactor(curve, c.value.GetX());
                    break;
                case Target::kVertex:
                    Ops().SetVertexRoundFactor(point, c.value.GetX());
                    break;
                case Target::kSide1:
                case Target::kSideOther:
                    Ops().SetHalfEdgeRoundFactor(curve, side, c.value);
                    break;
            }
            return;
        }
        switch (c.target) {
            case Target::kShellSingle:
            case Target::kShellPair:
                answered = znVector(Ops().ResetShellRoundFactor(polygon_, &present, &single), 0, 0);
                break;
            case Target::kEdge:
                answered = znVector(Ops().ResetEdgeRoundFactor(curve, &present), 0, 0);
                break;
            case Target::kVertex:
                answered = znVector(Ops().ResetVertexRoundFactor(point, &present), 0, 0);
                break;
            case Target::kSide1:
            case Target::kSideOther:
                answered = Ops().ResetHalfEdgeRoundFactor(curve, side, &present);
                break;
        }
    }
    // The factor as the reads give it now, and its present output (for the shell forms,
    // single must match the form set).
    znVector ReadBack(const FactorCase& c, znCurve* curve, int& present) {
        int single = -1;
        switch (c.target) {
            case Target::kShellSingle:
            case Target::kShellPair: {
                const double f = Ops().ReadShellRoundFactor(polygon_, &present, &single);
                if (present != 0 && c.op == Op::kSet) {
                    EXPECT_EQ(single, c.target == Target::kShellSingle ? 1 : 0);
                }
                return {f, 0, 0};
            }
            case Target::kEdge:
                return {Ops().ReadEdgeRoundFactor(curve, &present), 0, 0};
            case Target::kVertex:
                return {Ops().ReadVertexRoundFactor(Vertex(0)->Point(), &present), 0, 0};
            case Target::kSide1:
                return Ops().ReadHalfEdgeRoundFactor(curve, 1, &present);
            case Target::kSideOther:
                return Ops().ReadHalfEdgeRoundFactor(curve, 2, &present);
        }
        return {};
    }
};

void ExpectSame(const znVector& got, const znVector& expected) {
    EXPECT_EQ(got.GetX(), expected.GetX());
    EXPECT_EQ(got.GetY(), expected.GetY());
    EXPECT_EQ(got.GetZ(), expected.GetZ());
}

TEST_P(FactorCases, StoreAnswerAndMark) {
    const FactorCase& c = GetParam();
    MakePair(roundtest::Cube());
    znEdge* e = Edge(0, 1);
    if (!c.before.empty()) InStep([&] { Store(c, e); });
    ASSERT_TRUE(MarkedCorners(8).empty());

    znVector answered;
    int presentAnswered = -1;
    InStep([&] { Call(c, e->Curve(), answered, presentAnswered); });
    int present = -1;
    ExpectSame(ReadBack(c, e->Curve(), present), c.after);
    EXPECT_EQ(present, c.presentAfter);
    if (c.op == Op::kReset) {
        ExpectSame(answered, c.answered);
        EXPECT_EQ(presentAnswered, c.presentAnswered);
    }
    EXPECT_EQ(MarkedCorners(8), c.marked);
}

const std::set<int> kNone;
const std::set<int> kEnds = {0, 1};
const std::set<int> kCorner0 = {0};
const znVector kZero;
const znVector kOne(1, 0, 0);
const znVector kUp(0, 1, 0);  // the half-edge default

INSTANTIATE_TEST_SUITE_P(
    Cases, FactorCases,
    ::testing::Values(
        FactorCase{"EdgeEqualMarksNothing", Target::kEdge, Op::kSet, {0.5}, {0.5, 0, 0},
                   {0.5, 0, 0}, 1, {}, 0, kNone},
        FactorCase{"EdgeFirstValueMarksAtDefault", Target::kEdge, Op::kSet, {}, kOne, kOne, 1,
                   {}, 0, kEnds},
        FactorCase{"EdgeChangeMarks", Target::kEdge, Op::kSet, {0.5}, {0.25, 0, 0},
                   {0.25, 0, 0}, 1, {}, 0, kEnds},
        FactorCase{"EdgeNegativeIsSharp", Target::kEdge, Op::kSet, {}, {-0.3, 0, 0}, kZero, 1,
                   {}, 0, kEnds},
        FactorCase{"EdgeNaNIsSharp", Target::kEdge, Op::kSet, {}, {kNaN, 0, 0}, kZero, 1, {}, 0,
                   kEnds},
        FactorCase{"EdgeResetOfNoneMarks", Target::kEdge, Op::kReset, {}, {}, kOne, 0, kOne, 0,
                   kEnds},
        FactorCase{"EdgeResetAnswersStored", Target::kEdge, Op::kReset, {0.25}, {}, kOne, 0,
                   {0.25, 0, 0}, 1, kEnds},
        FactorCase{"VertexEqualMarksNothing", Target::kVertex, Op::kSet, {0.0}, kZero, kZero, 1,
                   {}, 0, kNone},
        FactorCase{"VertexFirstValueMarksAtDefault", Target::kVertex, Op::kSet, {}, kOne, kOne,
                   1, {}, 0, kCorner0},
        FactorCase{"VertexNegativeIsSharp", Target::kVertex, Op::kSet, {}, {-0.3, 0, 0}, kZero,
                   1, {}, 0, kCorner0},
        FactorCase{"VertexNaNIsSharp", Target::kVertex, Op::kSet, {0.5}, {kNaN, 0, 0}, kZero, 1,
                   {}, 0, kCorner0},
        FactorCase{"VertexResetAnswersStored", Target::kVertex, Op::kReset, {0.7}, {}, kOne, 0,
                   {0.7, 0, 0}, 1, kCorner0},
        FactorCase{"SideOneIsTheFirstHalfEdge", Target::kSide1, Op::kSet, {}, {0.5, 2, -1},
                   {0.5, 2, -1}, 1, {}, 0, kEnds},
        FactorCase{"AnyOtherSideIsTheSecond", Target::kSideOther, Op::kSet, {}, {0.5, 2, -1},
                   {0.5, 2, -1}, 1, {}, 0, kEnds},
        FactorCase{"HalfEdgeEqualMarksNothing", Target::kSide1, Op::kSet, {0.5, 2, -1},
                   {0.5, 2, -1}, {0.5, 2, -1}, 1, {}, 0, kNone},
        FactorCase{"HalfEdgeOneComponentChangedMarks", Target::kSide1, Op::kSet, {0.5, 2, -1},
                   {0.5, 2, -1.5}, {0.5, 2, -1.5}, 1, {}, 0, kEnds},
        FactorCase{"HalfEdgeResetMarks", Target::kSideOther, Op::kReset, {0.5, 2, -1}, {}, kUp,
                   0, {0.5, 2, -1}, 1, kEnds},
        FactorCase{"ShellAboveOneIsOne", Target::kShellSingle, Op::kSet, {}, {2.5, 0, 0}, kOne,
                   1, {}, 0, kNone},
        FactorCase{"ShellBelowMinusOneIsMinusOne", Target::kShellPair, Op::kSet, {},
                   {-4, 0, 0}, {-1, 0, 0}, 1, {}, 0, kNone},
        FactorCase{"ShellNaNIsZero", Target::kShellSingle, Op::kSet, {0.5}, {kNaN, 0, 0}, kZero,
                   1, {}, 0, kNone},
        FactorCase{"ShellInfinityIsZero", Target::kShellPair, Op::kSet, {}, {kInf, 0, 0}, kZero,
                   1, {}, 0, kNone},
        FactorCase{"ShellPairFormReadsBack", Target::kShellPair, Op::kSet, {0.3}, {0.3, 0, 0},
                   {0.3, 0, 0}, 1, {}, 0, kNone},
        FactorCase{"ShellResetMarksNothing", Target::kShellPair, Op::kReset, {-0.2, 0.0}, {},
                   kZero, 0, {-0.2, 0, 0}, 1, kNone}),
    [](const ::testing::TestParamInfo<FactorCase>& i) { return std::string(i.param.name); });

class RoundFactorTest : public LinkedPair {};

TEST_F(RoundFactorTest, ChangesUndoInTheirStepAndCurveSetElementsAreRefused) {
    // The set builders work only before the first recorded step.
    znArray<znPoint*> points;
    const znArray<znCs*> cs = zn_World->Basic()->BuildFromPolylineSet(
        shapeops::Polyline({znVector(0, 0, 5), znVector(1, 0, 5)}, false), 0, &points, model_);
    ASSERT_EQ(cs.Size(), 1);
    znCurve* csEdge = cs[0]->Shell()->EdgeRing()->Curve();
    znPoint* csVertex = cs[0]->Shell()->VertexRing()->Point();
    znSs* ss = Build(roundtest::Cube());
    znEdge* e = Edge(0, 1);
    InStep([&] { SetReal(Vertex(3), "V@RndFact", {0.4}); });
    const std::string before = topo::DumpModel(*model_);
    InStep([&] {
        Ops().SetShellRoundFactor(ss, 0.5, 0);
        Ops().SetEdgeRoundFactor(e->Curve(), 0.0);
        Ops().SetVertexRoundFactor(Vertex(0)->Point(), 0.0);
        Ops().SetHalfEdgeRoundFactor(e->Curve(), 1, znVector(1, 2, 3));
        Ops().ResetVertexRoundFactor(Vertex(3)->Point(), nullptr);
    });
    EXPECT_NE(topo::DumpModel(*model_), before);
    topo::UndoStep(model_);
    EXPECT_EQ(topo::DumpModel(*model_), before);

    const std::string unchanged = topo::DumpModel(*model_);
    InStep([&] {
        EXPECT_THROW(Ops().SetEdgeRoundFactor(csEdge, 0.0), znErrInvCurve);
        EXPECT_THROW(Ops().SetHalfEdgeRoundFactor(csEdge, 1, znVector()), znErrInvCurve);
        EXPECT_THROW(Ops().ResetEdgeRoundFactor(csEdge, nullptr), znErrInvCurve);
        EXPECT_THROW(Ops().ResetHalfEdgeRoundFactor(csEdge, 2, nullptr), znErrInvCurve);
        EXPECT_THROW(Ops().SetVertexRoundFactor(csVertex, 0.0), znErrInvPoint);
        EXPECT_THROW(Ops().ResetVertexRoundFactor(csVertex, nullptr), znErrInvPoint);
        EXPECT_THROW(Ops().SetShellRoundFactor(nullptr, 0.0, 1), znErrTempElem);
    });
    topo::UndoStep(model_);
    EXPECT_EQ(topo::DumpModel(*model_), unchanged);
}

// ---- crease recovery on Gregory shells ----

// The factors stored on the shell's edges and vertices, as "E<index>=value" and
// "V<index>=value" in ring order.
std::vector<std::string> StoredFactors(const znShell* shell) {
    std::vector<std::string> out;
    int i = 0;
    for (const znEdge* e = shell->EdgeRing(); e != nullptr; e = e->Next(), ++i) {
        int present = 0;
        const double f = znSsOp0::EdgeRoundFactor(e, &present);
        if (present != 0) out.push_back("E" + std::to_string(i) + "=" + std::to_string(f));
    }
    i = 0;
    for (const znVertex* v = shell->VertexRing(); v != nullptr; v = v->Next(), ++i) {
        int present = 0;
        const double f = znSsOp0::VertexRoundFactor(v, &present);
        if (present != 0) out.push_back("V" + std::to_string(i) + "=" + std::to_string(f));
    }
    return out;
}

std::vector<std::string> AllEdgesSharp(int edges) {
    std::vector<std::string> out;
    for (int i = 0; i < edges; ++i)
        out.push_back("E" + std::to_string(i) + "=" + std::to_string(0.0));
    return out;
}

class CreaseTest : public RoundFixture {
  protected:
    // Rounds the mesh (with every edge sharp when asked), clears its factors and
    // recovers them from the Gregory shell.
    znShell* RoundClearAndSharpen(const roundtest::Mesh& mesh, bool sharpEdges) {
        znSs* ss = Build(mesh);
        if (sharpEdges) {
            InStep([&] {
                for (znEdge* e = ss->Shell()->EdgeRing(); e != nullptr; e = e->Next())
                    SetReal(e, "E@RndFact", {0.0});
            });
        }
        Round(ss);
        InStep([&] { Ops().ResetRoundFactors(ss); });
        EXPECT_TRUE(StoredFactors(ss->Shell()).empty());
        InStep([&] { Ops().SharpenAtCreases(ss, 1e-6); });
        return ss->Shell();
    }
};

TEST_F(CreaseTest, SharpPrismGetsItsNineEdgesBackAndNoVertex) {
    // Three sharp edges at every vertex: the vertex pass leaves each alone.
    EXPECT_EQ(StoredFactors(RoundClearAndSharpen(Prism(), true)), AllEdgesSharp(9));
}

TEST_F(CreaseTest, SmoothlyRoundedPrismGetsNoFactor) {
    EXPECT_TRUE(StoredFactors(RoundClearAndSharpen(Prism(), false)).empty());
}

TEST_F(CreaseTest, SmoothlyRoundedCubeGetsNoFactor) {
    EXPECT_TRUE(StoredFactors(RoundClearAndSharpen(roundtest::Cube(), false)).empty());
}

TEST_F(CreaseTest, BorderEdgesAreLeftByTheEdgePassAndSharpInTheVertexPass) {
    znSs* ss = Build(roundtest::Grid(3, 3));
    Round(ss);
    // The rounded border runs smoothly along the grid and round its corners. Straightening
    // the edges at corner 1 of the bottom row puts a kink into the border at corner 1 and
    // at the rounded corner 0 next to it; the grid stays flat, so no edge is a crease.
    InStep([&] { Ops().MoveVertex(Vertex(1)->Point(), znVector(), 0); });
    InStep([&] { Ops().SharpenAtCreases(ss, 1e-6); });
    for (const znEdge* e = ss->Shell()->EdgeRing(); e != nullptr; e = e->Next()) {
        int present = -1;
        znSsOp0::EdgeRoundFactor(e, &present);
        EXPECT_EQ(present, 0);
    }
    for (int i = 0; i < 16; ++i) {
        int present = -1;
        const double f = znSsOp0::VertexRoundFactor(Vertex(i), &present);
        EXPECT_EQ(present, i <= 1 ? 1 : 0) << "corner " << i;
        if (present != 0) {
            EXPECT_EQ(f, 0.0) << "corner " << i;
        }
    }
}

TEST_F(CreaseTest, ResetKeepsHalfEdgeAndShellFactors) {
    znSs* ss = Build(roundtest::Cube());
    Round(ss);
    znEdge* e = Edge(0, 1);
    InStep([&] {
        SetReal(ss->Shell(), "S@RndFact", {0.25});
        SetReal(e, "E@RndFact", {0.5});
        SetReal(Vertex(2), "V@RndFact", {0.0});
        SetVector(e->SecondHalfEdge(), "H@RndFact", znVector(1, 1, 1));
    });
    InStep([&] { Ops().ResetRoundFactors(ss); });
    EXPECT_TRUE(StoredFactors(ss->Shell()).empty());
    int present = 0;
    EXPECT_EQ(znSsOp0::ShellRoundFactor(ss->Shell(), &present, nullptr), 0.25);
    znSsOp0::HalfEdgeRoundFactor(e->SecondHalfEdge(), &present);
    EXPECT_EQ(present, 1);
}

TEST_F(CreaseTest, OnlyGregoryShellsAreTakenAndRefusalsChangeNothing) {
    znSs* ss = Build(roundtest::Cube());
    InStep([&] { SetReal(Edge(0, 1), "E@RndFact", {0.5}); });
    const std::string before = topo::DumpModel(*model_);
    EXPECT_THROW(Ops().SharpenAtCreases(ss, 1e-6), znErrInvSsType);
    EXPECT_THROW(Ops().ResetRoundFactors(ss), znErrInvSsType);
    EXPECT_THROW(Ops().SharpenAtCreases(nullptr, 1e-6), znErrTempElem);
    EXPECT_THROW(Ops().ResetRoundFactors(nullptr), znErrTempElem);
    EXPECT_EQ(topo::DumpModel(*model_), before);
}

}  // namespace
