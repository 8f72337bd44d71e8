// Reading the round factors through the module: each element's stored factor or its
// default, with the present and single outputs; elements of curve-set shells refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RoundFixture.h"
#include "znBasic.h"
#include "znCurve.h"
#include "znEdge.h"
#include "znError.h"
#include "znHalfEdge.h"
#include "znPoint.h"
#include "znPolyline.h"
#include "znShape.h"
#include "znShell.h"
#include "znVertex.h"
#include "znWorld.h"

namespace {

using roundtest::RoundFixture;

enum class On { kShell, kEdge, kVertex, kFirstSide, kSecondSide };

struct ReadCase {
    const char* name;
    On on;
    // The factor stored before reading: nothing, one or two doubles, or a vector (three).
    std::vector<double> stored;
    znVector expected;  // a scalar factor in x
    int present;
    int single;  // shell reads only
};

class RoundReadCases : public RoundFixture, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(RoundReadCases, AnswerTheStoredFactorOrTheDefault) {
    const ReadCase& c = GetParam();
    znSs* ss = Build(roundtest::Cube());
    znEdge* e = Edge(0, 1);
    if (!c.stored.empty()) {
        InStep([&] {
            switch (c.on) {
                case On::kShell:
                    SetReal(ss->Shell(), "S@RndFact", c.stored);
                    break;
                case On::kEdge:
                    SetReal(e, "E@RndFact", c.stored);
                    break;
                case On::kVertex:
                    SetReal(Vertex(0), "V@RndFact", c.stored);
                    break;
                case On::kFirstSide:
                case On::kSecondSide:
                    SetVector(e->FirstHalfEdge(), "H@RndFact",
                              znVector(c.stored[0], c.stored[1], c.stored[2]));
                    break;
            }
        });
    }
    int present = -1, single = -1;
    znVector got;
    switch (c.on) {
        case On::kShell:
            got.X() = Ops().ReadShellRoundFactor(ss, &present, &single);
            EXPECT_EQ(single, c.single);
            break;
        case On::kEdge:
            got.X() = Ops().ReadEdgeRoundFactor(e->Curve(), &present);
            break;
        case On::kVertex:
            got.X() = Ops().ReadVertexRoundFactor(Vertex(0)->Point(), &present);
            break;
        case On::kFirstSide:
            got = Ops().ReadHalfEdgeRoundFactor(e->Curve(), 1, &present);
            break;
        case On::kSecondSide:
            got = Ops().ReadHalfEdgeRoundFactor(e->Curve(), 2, &present);
            break;
    }
    EXPECT_EQ(present, c.present);
    EXPECT_EQ(got.GetX(), c.expected.GetX());
    EXPECT_EQ(got.GetY(), c.expected.GetY());
    EXPECT_EQ(got.GetZ(), c.expected.GetZ());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RoundReadCases,
    ::testing::Values(ReadCase{"ShellAbsent", On::kShell, {}, {0, 0, 0}, 0, 0},
                      ReadCase{"ShellOneValue", On::kShell, {0.4}, {0.4, 0, 0}, 1, 1},
                      ReadCase{"ShellTwoValues", On::kShell, {-0.3, 0.0}, {-0.3, 0, 0}, 1, 0},
                      ReadCase{"EdgeAbsent", On::kEdge, {}, {1, 0, 0}, 0, 0},
                      ReadCase{"EdgeStored", On::kEdge, {0.25}, {0.25, 0, 0}, 1, 0},
                      ReadCase{"VertexAbsent", On::kVertex, {}, {1, 0, 0}, 0, 0},
                      ReadCase{"VertexSharp", On::kVertex, {0.0}, {0, 0, 0}, 1, 0},
                      ReadCase{"HalfEdgeAbsent", On::kFirstSide, {}, {0, 1, 0}, 0, 0},
                      ReadCase{"HalfEdgeStored", On::kFirstSide, {0.5, 2, -1}, {0.5, 2, -1}, 1, 0},
                      // Any side but 1 names the second half-edge, which has none.
                      ReadCase{"OtherSideAbsent", On::kSecondSide, {0.5, 2, -1}, {0, 1, 0}, 0,
                               0}),
    [](const ::testing::TestParamInfo<ReadCase>& i) { return std::string(i.param.name); });

class RoundReadTest : public RoundFixture {};

TEST_F(RoundReadTest, TakeNullOutputsAndRefuseCurveSetElements) {
    znSs* ss = Build(roundtest::Cube());
    EXPECT_EQ(Ops().ReadShellRoundFactor(ss, nullptr, nullptr), 0.0);
    EXPECT_EQ(Ops().ReadEdgeRoundFactor(Edge(0, 1)->Curve(), nullptr), 1.0);
    EXPECT_EQ(Ops().ReadVertexRoundFactor(Vertex(0)->Point(), nullptr), 1.0);
    EXPECT_EQ(Ops().ReadHalfEdgeRoundFactor(Edge(0, 1)->Curve(), 1, nullptr).GetY(), 1.0);

    znPolyline wire;
    for (const znVector& p : {znVector(0, 0, 5), znVector(1, 0, 5), znVector(1, 1, 5)}) {
        wire.Runs().Append(wire.Points().Size());
        wire.Points().Append(p);
    }
    znArray<znPoint*> points;
    const znArray<znCs*> cs = zn_World->Basic()->BuildFromPolylineSet(wire, 0, &points, model_);
    ASSERT_EQ(cs.Size(), 1);
    znCurve* csEdge = cs[0]->Shell()->EdgeRing()->Curve();
    znPoint* csVertex = cs[0]->Shell()->VertexRing()->Point();
    int present = -1;
    EXPECT_THROW(Ops().ReadEdgeRoundFactor(csEdge, &present), znErrInvCurve);
    EXPECT_THROW(Ops().ReadHalfEdgeRoundFactor(csEdge, 1, &present), znErrInvCurve);
    EXPECT_THROW(Ops().ReadVertexRoundFactor(csVertex, &present), znErrInvPoint);
    EXPECT_EQ(present, -1);
    EXPECT_THROW(Ops().ReadEdgeRoundFactor(nullptr, &present), znErrTempElem);
    EXPECT_THROW(Ops().ReadVertexRoundFactor(nullptr, &present), znErrTempElem);
}

}  // namespace
