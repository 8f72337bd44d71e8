// The replay journal learns what an operation changed from the kernel's setters alone. Each
// whole-shell operation here runs watched by a journal, and the whole model must tell what
// the journal does (znWholeModelCheck.h): a setter that stops telling the change watch of a
// shell parted, merged, or moved as a whole fails its row.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <vector>

#include "CubeFixture.h"
#include "EulerSteps.h"
#include "TopologyFixture.h"
#include "znBasic0.h"
#include "znCurve.h"
#include "znCvBez3.h"
#include "znError.h"
#include "znFace.h"
#include "znPoint.h"
#include "znPtData.h"
#include "znReplayJournal.h"
#include "znShell.h"
#include "znVertex.h"
#include "znWholeModelCheck.h"

namespace {

// Two unit cubes, a shell each, with a point at every corner.
struct TwoCubes {
    znShell* a = nullptr;
    znShell* b = nullptr;
};

znShell* PlacedCube(znModel* model, double x) {
    const topo::CubeParts cube = topo::BuildCube(model);
    int k = 0;
    for (znVertex* v : topo::VerticesOf(cube.shell)) {
        const znVector at(x + (k & 1), (k >> 1) & 1, (k >> 2) & 1);
        auto* point = new znPoint(new znPtData(at), 1e-6);
        topo::Basic0().Mpt(point, model);
        topo::Basic0().Tpt3(v, point);
        ++k;
    }
    return cube.shell;
}

struct ShellOperation {
    const char* what;
    // Made ready before the journal watches.
    std::function<void(TwoCubes&)> before;
    std::function<void(TwoCubes&)> run;
};

void PrintTo(const ShellOperation& op, std::ostream* out) {
    *out << op.what;
}

void Nothing(TwoCubes&) {}

// The first cube's points go, and its first edge takes a curve with data of its own.
void DropPoints(TwoCubes& c) {
    znBasic0& b = topo::Basic0();
    for (znVertex* v : topo::VerticesOf(c.a)) {
        znPoint* p = v->Point();
        b.Dpt3(p);
        b.KillPoint(p);
    }
    auto* curve = new znCurve(new znCvBez3(znVector(0, 0, 0), znVector(0.2, 0.1, 0),
                                           znVector(0.7, 0.1, 0), znVector(1, 0, 0)),
                              1e-6);
    b.Mcv(curve, c.a->Model());
    b.Tcv3(c.a->EdgeRing(), curve);
}

void Merge(TwoCubes& c) {
    topo::Basic0().Mrgshl(c.a, c.b->FaceRing());
}

const ShellOperation kOperations[] = {
    {"moved", Nothing, [](TwoCubes& c) { topo::Basic0().Mvshl(c.a, znVector(1, 2, 3)); }},
    {"turned", Nothing,
     [](TwoCubes& c) { topo::Basic0().Rotshl(c.a, znVector(0, 0, 0), znVector(0, 0, 1), 0.5); }},
    {"merged", Nothing, Merge},
    // The merged cube leads the rings: parting from its first face gives it back.
    {"parted", Merge, [](TwoCubes& c) { topo::Basic0().Sepshl(c.a->FaceRing()); }},
    // A shell of raw topology whose one geometry is a curve of its own: the curve moves in
    // place, and no element of the shell is told of but the shell.
    {"moved without points", DropPoints,
     [](TwoCubes& c) { topo::Basic0().Mvshl(c.a, znVector(1, 2, 3)); }},
};

class WholeModelCheckTest : public TopologyTest,
                            public ::testing::WithParamInterface<ShellOperation> {};

TEST_P(WholeModelCheckTest, JournalOfAWatchedOperationAgreesWithTheWholeModel) {
    TwoCubes cubes{PlacedCube(model_, 0), PlacedCube(model_, 3)};
    GetParam().before(cubes);
    znReplayJournal journal(*model_);
    const znWholeModelCheck whole(*model_);
    journal.Begin(true);
    GetParam().run(cubes);
    journal.Settle();
    try {
        whole.Agree(journal, false, false);
    } catch (const znError& e) {
        ADD_FAILURE() << "the journal disagrees: " << e.File() << ":" << e.Line();
    }
    // Every row changes a shell, which the journal then names.
    EXPECT_FALSE(journal.Shells().empty());
}

INSTANTIATE_TEST_SUITE_P(ShellOperations, WholeModelCheckTest, ::testing::ValuesIn(kOperations),
                         [](const ::testing::TestParamInfo<ShellOperation>& info) {
                             std::string name;
                             for (const char* c = info.param.what; *c != '\0'; ++c)
                                 name += *c == ' ' ? '_' : *c;
                             return name;
                         });

}  // namespace
