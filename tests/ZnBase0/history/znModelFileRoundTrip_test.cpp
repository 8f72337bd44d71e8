// Native model files written and read back: every kind of model content survives each
// encoding, a saved history replays the same states, reading into an existing model is one
// undoable paste, and the marker lines and header records have their exact bytes.
#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

#include "../topology/GeomKit.h"
#include "EulerSteps.h"
#include "ModelFileScenes.h"
#include "HoledCube.h"
#include "ModelDump.h"
#include "RealWorld.h"
#include "TopologyWorld.h"
#include "znAtValues.h"
#include "znBasic0.h"
#include "znCurve.h"
#include "znEdge.h"
#include "znEuler0.h"
#include "znError.h"
#include "znFace.h"
#include "znGroup.h"
#include "znHalfEdge.h"
#include "znHistory.h"
#include "znHistoryNode.h"
#include "znMatrix.h"
#include "znModel.h"
#include "znModelFile.h"
#include "znPoint.h"
#include "znPtData.h"
#include "znShape.h"
#include "znShell.h"
#include "znSurface.h"
#include "znVertex.h"
#include "znWorld.h"

namespace {

using filescenes::BuildSteps;
using filescenes::IntValue;
using filescenes::Scene;
using filescenes::Scenes;
using topo::Basic0;

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Encoding {
    int text;
    int order;
};
const Encoding kEncodings[] = {{1, 0}, {0, 0}, {0, 1}};

class ModelFileRoundTripTest : public filescenes::ModelFileTest {
  protected:
    znModel* Read(const std::string& path) {
        znModel* read = nullptr;
        try {
            read = znModelFile::ReadModelFile(path.c_str(), nullptr, nullptr);
        } catch (const znError& e) {
            ADD_FAILURE() << typeid(e).name() << " " << e.File() << " " << e.Line();
            return nullptr;
        }
        made_.push_back(read);
        return read;
    }
};

// ---- content ----------------------------------------------------------------------------

TEST_F(ModelFileRoundTripTest, EveryContentReadsBackEqualInEveryEncoding) {
    for (const Scene& scene : Scenes()) {
        SCOPED_TRACE(scene.what);
        znModel* m = NewModel(0);
        scene.build(m);
        ASSERT_EQ(topo::CheckStructure(*m), "");
        const std::string before = topo::DumpModel(*m);
        for (const Encoding& e : kEncodings) {
            SCOPED_TRACE(e.text * 10 + e.order);
            const std::string path = NewPath();
            znModelFile::WriteModelFile(m, path.c_str(), e.text, e.order, 0);
            EXPECT_EQ(topo::DumpModel(*m), before);
            znModel* read = Read(path);
            ASSERT_NE(read, nullptr);
            EXPECT_EQ(topo::DumpModel(*read), before);
            EXPECT_EQ(topo::CheckStructure(*read), "");
            EXPECT_EQ(read->History(), nullptr);
        }
    }
}

// A shape element that no shell took, ahead in the model's ring of one a shell took (a step
// of a damaged history can leave one so): the save brings it back with the marks that name
// it, and the model reads back as it was.
TEST_F(ModelFileRoundTripTest, AShapeElementNoShellTookReadsBack) {
    for (const bool curve : {false, true}) {
        SCOPED_TRACE(curve ? "curve shape" : "surface shape");
        znModel* m = NewModel(0);
        const topo::Cube c = topo::MakeCube(m);
        filescenes::GiveGeometry(c.shell);
        if (curve) {
            topo::Basic0().Tcs(c.shell, topo::Basic0().Mcs(m));
            topo::Basic0().Mcs(m);
        } else {
            topo::Basic0().Tss(c.shell, topo::Basic0().Mss(m));
            topo::Basic0().Mss(m);
        }
        const std::string before = topo::DumpModel(*m);
        for (const Encoding& e : kEncodings) {
            SCOPED_TRACE(e.text * 10 + e.order);
            const std::string path = NewPath();
            znModelFile::WriteModelFile(m, path.c_str(), e.text, e.order, 0);
            // A refused read fails in Read.
            if (znModel* read = Read(path)) {
                EXPECT_EQ(topo::DumpModel(*read), before);
            }
        }
    }
}

// A file read into a new model takes the tolerances the file gives its geometry, whichever
// model was current before the read: its saves keep their bytes. A model of a larger
// tolerance current before raised the free curves' and points' tolerances to its own.
TEST_F(ModelFileRoundTripTest, AFileReadsAlikeWhicheverModelWasCurrent) {
    // Four Bezier arches of a tolerance of 1e-6, as the program writes them.
    const std::string path = std::string(QORTEX_HISTORY_FILES_DIR) + "/arches.dmd";
    std::vector<std::string> saves;
    for (const double current : {1e-6, 1e-3}) {
        SCOPED_TRACE(current);
        znModel* before = NewModel(0);
        before->SetTolerance(current);
        Basic0().SetCurrentModel(before);
        znModel* read = Read(path);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->Tolerance(), 1e-6);
        const std::string again = NewPath();
        znModelFile::WriteModelFile(read, again.c_str(), 0, 0, 0);
        saves.push_back(Slurp(again));
    }
    EXPECT_EQ(saves[1], saves[0]);
}

// The tolerances a model's points and curves carry, each distinct one once, in the order
// of the model's lists.
std::string ElementTolerances(znModel& model) {
    std::string out;
    const auto add = [&](const char* kind, double tolerance) {
        char text[48];
        std::snprintf(text, sizeof text, "%s %g\n", kind, tolerance);
        if (out.find(text) == std::string::npos) out += text;
    };
    for (znRingNode* n : znRingNode::Members(*model.RingHeadForKind(ZN_KIND_POINT))) {
        if (n->Type() == ZN_KIND_POINT) add("point", static_cast<znPoint*>(n)->Tolerance());
    }
    for (znRingNode* n : znRingNode::Members(*model.RingHeadForKind(ZN_KIND_CURVE))) {
        if (n->Type() == ZN_KIND_CURVE) add("curve", static_cast<znCurve*>(n)->Tolerance());
    }
    return out;
}

// The elements a read gives a model carry the tolerances the file gives them, raised to
// that model's, never to the tolerance of the model current at the time (here 0.001, as a
// model opened from a single-precision file has): read as a model of its own, as Open
// reads, and into a model that is not current, as the kernel's Insert may. A file of a
// finer tolerance than the kernel's own, 1e-8, opens with its points and curves of 1e-8
// and saves the bytes it was read from; one without the tolerance record opens at the new
// model's, 1e-6; read into a model of 1e-6, either gives its elements 1e-6.
TEST_F(ModelFileRoundTripTest, TheElementsReadCarryTheTolerancesOfTheirModel) {
    const std::string arches = Slurp(std::string(QORTEX_HISTORY_FILES_DIR) + "/arches.dmd");
    const std::string record = "MDLTOL \t1.000000000000000e-06\n";
    ASSERT_NE(arches.find(record), std::string::npos);
    std::string fine = arches;
    for (std::size_t at = 0; (at = fine.find("e-06", at)) != std::string::npos;)
        fine.replace(at, 4, "e-08");
    std::string unrecorded = arches;
    unrecorded.erase(unrecorded.find(record), record.size());
    const std::string tolerances6 = "point 1e-06\ncurve 1e-06\n";
    const std::string tolerances8 = "point 1e-08\ncurve 1e-08\n";
    const struct {
        const char* what;
        const std::string& file;
        double target;  // 0 for a model of its own
        double tolerance;
        const std::string& elements;
        const std::string& saved;  // the model read saved in the file's encoding
    } rows[] = {
        {"opened", arches, 0, 1e-6, tolerances6, arches},
        {"a fine file opened", fine, 0, 1e-8, tolerances8, fine},
        {"a file without its tolerance opened", unrecorded, 0, 1e-6, tolerances6, arches},
        {"inserted", arches, 1e-6, 1e-6, tolerances6, arches},
        {"a fine file inserted", fine, 1e-6, 1e-6, tolerances6, arches},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        znModel* current = NewModel(0);
        current->SetTolerance(1e-3);
        const std::string path = NewPath();
        std::ofstream(path, std::ios::binary) << row.file;
        znModel* read = nullptr;
        if (row.target == 0) {
            Basic0().SetCurrentModel(current);
            read = Read(path);
            ASSERT_NE(read, nullptr);
        } else {
            read = NewModel(0);
            read->SetTolerance(row.target);
            Basic0().SetCurrentModel(current);
            znModelFile::ReadModelsFile(read, path.c_str(), nullptr, nullptr);
        }
        EXPECT_EQ(zn_World->CurrentModel(), current);
        EXPECT_EQ(read->Tolerance(), row.tolerance);
        EXPECT_EQ(ElementTolerances(*read), row.elements);
        const std::string again = NewPath();
        znModelFile::WriteModelFile(read, again.c_str(), 1, 1, 0);
        // But for the fixture's types, which every save names.
        std::string saved = Slurp(again);
        for (std::size_t at = 0; (at = saved.find("REGATTR")) != std::string::npos;)
            saved.erase(at, saved.find('\n', at) + 1 - at);
        EXPECT_EQ(saved, row.saved);
    }
}

// Attributes of one element whose names start their search at one slot of its table come
// back from a file in the slots they lay in, and a save of the model read gives the file's
// bytes: the file sets them in the order that lays them out so. Set in the opposite order,
// each save listed them the other way round.
TEST_F(ModelFileRoundTripTest, AttributesSharingASlotComeBackAsTheyLay) {
    // "F@Kind" and "F@Lamp" start at the table's last slot, the second going round to the
    // first; "F@Name" and "F@Note" start at the one before it.
    const char* const names[] = {"F@Kind", "F@Lamp", "F@Name", "F@Note"};
    for (const char* name : names)
        zn_World->RegisterAttrType(znAtDataPtr(new znAtInt(name)).Get());
    const auto order = [](const znElem& e) {
        std::string out;
        const znArray<znAtDataPtr> list = e.AttrTable()->List();
        for (int i = 0; i < list.Size(); ++i)
            out += std::string(list[i]->Name()) + " ";
        return out;
    };
    for (const bool reversed : {false, true}) {
        SCOPED_TRACE(reversed);
        znModel* m = NewModel(0);
        const topo::Cube cube = topo::MakeCube(m);
        znFace* face = cube.shell->FaceRing();
        for (int i = 0; i < 4; ++i)
            Basic0().Setat(face, IntValue(names[reversed ? 3 - i : i], i).Get());
        const std::string lay = order(*face);
        const std::string first = NewPath();
        znModelFile::WriteModelFile(m, first.c_str(), 1, 0, 0);
        znModel* read = Read(first);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(order(*read->FirstShell()->FaceRing()), lay);
        const std::string second = NewPath();
        znModelFile::WriteModelFile(read, second.c_str(), 1, 0, 0);
        EXPECT_EQ(Slurp(second), Slurp(first));
    }
}

// ---- history ----------------------------------------------------------------------------

// The dumps of the model at every node of its history, first to last; the model is left at
// the node it was at.
std::vector<std::string> States(znModel* m) {
    znHistory* h = m->History();
    int back = 0;
    while (h->Current() != h->First()) {
        topo::UndoStep(m);
        ++back;
    }
    std::vector<std::string> dumps{topo::DumpModel(*m)};
    int forward = 0;
    while (h->Current()->Next() != nullptr) {
        topo::RedoStep(m);
        dumps.push_back(topo::DumpStructure(*m));
        ++forward;
    }
    for (int i = forward; i > back; --i)
        topo::UndoStep(m);
    return dumps;
}

std::vector<std::vector<int>> IdTables(const znModel& m) {
    std::vector<std::vector<int>> tables;
    for (znHistoryNode* n = m.History()->First(); n != nullptr; n = n->Next())
        tables.emplace_back(n->IdTable(), n->IdTable() + znHistoryNode::kIdTableSize);
    return tables;
}

int CurrentIndex(const znModel& m) {
    int i = 0;
    for (znHistoryNode* n = m.History()->First(); n != m.History()->Current(); n = n->Next())
        ++i;
    return i;
}

TEST_F(ModelFileRoundTripTest, SavedHistoryReplaysTheSameStates) {
    // How many steps are undone before saving: the current node in the middle and at the end.
    for (int undone : {0, 1, 2}) {
        SCOPED_TRACE(undone);
        znModel* m = NewModel(1);
        BuildSteps(m);
        for (int i = 0; i < undone; ++i)
            topo::UndoStep(m);
        const std::string now = topo::DumpModel(*m);
        const std::vector<std::string> states = States(m);
        ASSERT_EQ(topo::DumpModel(*m), now);
        for (const Encoding& e : kEncodings) {
            SCOPED_TRACE(e.text * 10 + e.order);
            const std::string path = NewPath();
            znModelFile::WriteModelFile(m, path.c_str(), e.text, e.order, 1);
            znModel* read = Read(path);
            ASSERT_NE(read, nullptr);
            ASSERT_NE(read->History(), nullptr);
            EXPECT_EQ(topo::DumpModel(*read), now);
            EXPECT_EQ(IdTables(*read), IdTables(*m));
            EXPECT_EQ(CurrentIndex(*read), CurrentIndex(*m));
            Basic0().SetCurrentModel(read);
            EXPECT_EQ(States(read), states);
            EXPECT_EQ(topo::DumpModel(*read), now);
            Basic0().SetCurrentModel(m);
        }
    }
}

// ---- reading into an existing model -----------------------------------------------------

TEST_F(ModelFileRoundTripTest, PasteTwiceGivesDisjointIdsAndEachUndoesInOneStep) {
    znModel* source = NewModel(0);
    topo::MakeHoledCube(source);
    const std::string path = NewPath();
    znModelFile::WriteModelFile(source, path.c_str(), 0, 1, 0);

    znModel* target = NewModel(1);
    topo::OpenStep(target);
    topo::MakeCube(target);
    topo::CloseStep(target);
    const std::string empty = topo::DumpStructure(*target);
    std::vector<int> ids{target->FirstShell()->Id()};
    std::vector<std::string> after;
    for (int i = 0; i < 2; ++i) {
        const znArray<znShell*> shells =
            znModelFile::ReadModelsFile(target, path.c_str(), nullptr, nullptr);
        ASSERT_EQ(shells.Size(), 1);
        ids.push_back(shells[0]->Id());
        after.push_back(topo::DumpStructure(*target));
        EXPECT_EQ(topo::CheckStructure(*target), "");
    }
    EXPECT_LT(ids[0], ids[1]);
    EXPECT_LT(ids[1], ids[2]);
    topo::UndoStep(target);
    EXPECT_EQ(topo::DumpStructure(*target), after[0]);
    topo::UndoStep(target);
    EXPECT_EQ(topo::DumpStructure(*target), empty);
    topo::RedoStep(target);
    topo::RedoStep(target);
    EXPECT_EQ(topo::DumpStructure(*target), after[1]);
}

// A file tolerance above the model's is taken and the read cannot be undone past; one at
// or below is ignored and the read stays one undoable step.
TEST_F(ModelFileRoundTripTest, FileToleranceRaisesTheModelsAndPrunesItsHistory) {
    struct Case {
        double file;
        double model;
        double after;
        bool pruned;
    };
    const Case cases[] = {
        {1e-3, 1e-6, 1e-3, true},
        {1e-6, 1e-3, 1e-3, false},
        {1e-5, 1e-5, 1e-5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        znModel* source = NewModel(0);
        source->SetTolerance(c.file);
        topo::MakeCube(source);
        const std::string path = NewPath();
        znModelFile::WriteModelFile(source, path.c_str(), 1, 0, 0);

        znModel* target = NewModel(1);
        target->SetTolerance(c.model);
        topo::OpenStep(target);
        topo::MakeCube(target);
        topo::CloseStep(target);
        znModelFile::ReadModelsFile(target, path.c_str(), nullptr, nullptr);
        EXPECT_EQ(target->Tolerance(), c.after);
        znHistory* h = target->History();
        EXPECT_EQ(h->Current()->Next(), nullptr);
        EXPECT_EQ(h->Current() == h->First(), c.pruned);
        EXPECT_EQ(topo::CheckStructure(*target), "");
    }
}

// ---- reading into a model of another scale ----------------------------------------------

::testing::AssertionResult Near(const znVector& a, const znVector& b) {
    if ((a - b).Length() <= 1e-12) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << a[0] << ", " << a[1] << ", " << a[2] << ") vs (" << b[0] << ", " << b[1]
           << ", " << b[2] << ")";
}

znVector StartOf(const znEdge* e) {
    znVector p;
    e->Curve()->StartPoint(&p);
    return p;
}

znVector EndOf(const znEdge* e) {
    znVector p;
    e->Curve()->EndPoint(&p);
    return p;
}

// A paste from a file of another scale brings the shells to the model's scale: positions
// and curve data by the file's scale over the model's, data shared by two curves once; an
// enlargement moves curve ends that left their vertices back onto them. The read cannot
// then be undone, since the records describe the unscaled shells.
TEST_F(ModelFileRoundTripTest, PasteFromAnotherScaleRescalesAndPrunesTheHistory) {
    struct Case {
        double model;
        double file;  // 1.0 writes no scale record
        double factor;
    };
    const Case cases[] = {{2.0, 1.0, 0.5}, {1.0, 0.25, 0.25}, {1.0, 3.0, 3.0}, {2.0, 2.0, 1.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model * 100 + c.file);
        znModel* source = NewModel(0);
        source->SetScale(c.file);
        const topo::HoledCube h = topo::MakeHoledCube(source);
        int i = 0;
        for (znVertex* v : topo::VerticesOf(h.shell)) {
            ++i;
            znPoint p(new znPtData(znVector(i % 3, 1.5 * (i % 5), 0.25 * i)), 1e-6);
            Basic0().Tpt3(v, znEuler0::NewPointLike(&p));
        }
        znCurve* a = geomtest::NewCurve(true);
        znCurve* b = geomtest::NewCurve(false);
        Basic0().Mcv(a, source);
        Basic0().Mcv(b, source);
        Basic0().Ccv(a, b, 0);
        const std::vector<znEdge*> sourceEdges = topo::EdgesOf(h.shell);
        Basic0().Tcv3(sourceEdges[0], a);
        Basic0().Tcv3(sourceEdges[1], b);
        const std::string path = NewPath();
        znModelFile::WriteModelFile(source, path.c_str(), 1, 0, 0);

        znModel* target = NewModel(1);
        target->SetScale(c.model);
        topo::OpenStep(target);
        topo::MakeCube(target);
        topo::CloseStep(target);
        const znArray<znShell*> shells =
            znModelFile::ReadModelsFile(target, path.c_str(), nullptr, nullptr);
        ASSERT_EQ(shells.Size(), 1);
        EXPECT_EQ(target->Scale(), c.model);
        EXPECT_EQ(topo::CheckStructure(*target), "");

        const std::vector<znVertex*> was = topo::VerticesOf(h.shell);
        const std::vector<znVertex*> now = topo::VerticesOf(shells[0]);
        ASSERT_EQ(was.size(), now.size());
        for (std::size_t k = 0; k < was.size(); ++k)
            EXPECT_TRUE(Near(now[k]->Position(), was[k]->Position() * c.factor)) << k;

        const std::vector<znEdge*> edges = topo::EdgesOf(shells[0]);
        if (c.factor <= 1.0) {
            EXPECT_EQ(edges[0]->Curve()->GeomData(), edges[1]->Curve()->GeomData());
            EXPECT_TRUE(Near(StartOf(edges[0]), StartOf(sourceEdges[0]) * c.factor));
            EXPECT_TRUE(Near(EndOf(edges[0]), EndOf(sourceEdges[0]) * c.factor));
        } else {
            for (const znEdge* e : {edges[0], edges[1]}) {
                EXPECT_TRUE(Near(StartOf(e), e->FirstHalfEdge()->Vertex()->Position()));
                EXPECT_TRUE(Near(EndOf(e), e->SecondHalfEdge()->Vertex()->Position()));
            }
        }

        znHistory* history = target->History();
        EXPECT_EQ(history->Current() == history->First(), c.factor != 1.0);
    }
}

// ---- files of release 0 ------------------------------------------------------------------

// Release 0 numbered the shape kinds differently: its 2 is this release's 0, anything else
// is 1. Header records of bounds that only that release wrote are passed over, and a read
// into an existing model cannot be undone.
TEST_F(ModelFileRoundTripTest, ReleaseZeroFilesConvertShapeKinds) {
    const int stored[] = {0, 1, 2};
    const int expected[] = {1, 1, 0};
    znModel* source = NewModel(0);
    for (int kind : stored) {
        const topo::Cube cube = topo::MakeCube(source);
        filescenes::GiveGeometry(cube.shell);
        znSs* ss = Basic0().Mss(source);
        Basic0().Tss(cube.shell, ss);
        Basic0().Ttyss(ss, kind);
    }
    const std::string written = NewPath();
    znModelFile::WriteModelFile(source, written.c_str(), 1, 0, 0);
    std::string bytes = Slurp(written);
    const std::size_t release = bytes.find("Release 1");
    ASSERT_NE(release, std::string::npos);
    bytes[release + 8] = '0';
    bytes.insert(76, "TBND1  \t3\t4\n");
    const std::string path = NewPath();
    std::ofstream(path, std::ios::binary) << bytes;

    auto kinds = [](const znArray<znShell*>& shells) {
        std::vector<std::pair<int, int>> byId;
        for (int i = 0; i < shells.Size(); ++i)
            byId.emplace_back(shells[i]->Id(), shells[i]->Shape()->ShapeKind());
        std::sort(byId.begin(), byId.end());
        std::vector<int> out;
        for (const auto& [id, kind] : byId)
            out.push_back(kind);
        return out;
    };
    znModel* read = Read(path);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(kinds(read->GetShells()), std::vector<int>(std::begin(expected), std::end(expected)));
    EXPECT_EQ(Basic0().LastReadRelease(), 0);

    znModel* target = NewModel(1);
    topo::OpenStep(target);
    topo::MakeCube(target);
    topo::CloseStep(target);
    const znArray<znShell*> pasted =
        znModelFile::ReadModelsFile(target, path.c_str(), nullptr, nullptr);
    EXPECT_EQ(kinds(pasted), std::vector<int>(std::begin(expected), std::end(expected)));
    EXPECT_EQ(target->History()->Current(), target->History()->First());
    EXPECT_EQ(topo::CheckStructure(*target), "");
}

// A kind-1 shape of an old file is composite when a face's surface or an edge's curve that
// is not owned carries composite data (class 3); owned geometry does not count.
TEST_F(ModelFileRoundTripTest, OldShapeWithCompositeDataBecomesComposite) {
    struct Case {
        const char* what;
        bool surfaceShape;
        bool compositeSurface;
        int expected;
    };
    const Case cases[] = {
        {"surface shape over composite surface data", true, true, 2},
        {"surface shape without it", true, false, 1},
        {"curve shape ignores surfaces", false, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        znModel* m = NewModel(0);
        const topo::Cube cube = topo::MakeCube(m);
        znShapeElem* shape = nullptr;
        if (c.surfaceShape) {
            znSs* ss = Basic0().Mss(m);
            Basic0().Tss(cube.shell, ss);
            shape = ss;
        } else {
            znCs* cs = Basic0().Mcs(m);
            Basic0().Tcs(cube.shell, cs);
            shape = cs;
        }
        shape->SetShapeKind(1);
        if (c.compositeSurface) {
            znSurface* s = geomtest::NewSurface(true);
            Basic0().Msf(s, m);
            Basic0().Tsf3(cube.top, s);
        }
        const int before = Basic0().LastReadRelease();
        Basic0().SetLastReadRelease(0);
        const znArray<znShell*> shells = Basic0().CollectReadShells(0, INT32_MAX);
        Basic0().SetLastReadRelease(before);
        ASSERT_EQ(shells.Size(), 1);
        EXPECT_EQ(shape->ShapeKind(), c.expected);
    }
}

// ---- marker lines and header records ----------------------------------------------------

std::string Marker(const std::string& text) {
    std::string line = text + " ";
    line.resize(75, '*');
    return line + "\n";
}

TEST_F(ModelFileRoundTripTest, MarkerLinesHaveTheirExactBytes) {
    for (int history : {0, 1}) {
        for (int format = 0; format < 4; ++format) {
            SCOPED_TRACE(history * 10 + format);
            znModel* m = NewModel(history);
            // A model with a history takes changes only inside an open step.
            if (history) topo::OpenStep(m);
            topo::MakeCube(m);
            if (history) topo::CloseStep(m);
            const std::string path = NewPath();
            znModelFile::WriteModelFile(m, path.c_str(), format & 1, format >> 1, history);
            const std::string file = Slurp(path);
            ASSERT_GT(file.size(), 152u);
            const std::string top = file.substr(0, 76);
            EXPECT_EQ(
                top, Marker("Zentrac Solid Data File: TOP;  Release 1, Format " +
                            std::to_string(format) + ", History " + std::to_string(history) + ";"));
            EXPECT_EQ(top[74], '*');
            EXPECT_EQ(top[75], '\n');
            const std::string end = file.substr(file.size() - 76);
            EXPECT_EQ(end, Marker("Zentrac Solid Data File: END;"));
            const std::string node = Marker("Zentrac Solid Data File: NODE;");
            EXPECT_EQ(file.find(node) != std::string::npos, history == 1);
        }
    }
}

TEST_F(ModelFileRoundTripTest, ToleranceAlwaysScaleOnlyWhenNotOne) {
    struct Case {
        double scale;
        bool written;
    };
    const Case cases[] = {{1.0, false}, {2.0, true}, {0.5, true}, {1.0 + 1e-15, true}};
    for (const Case& c : cases) {
        for (const Encoding& e : kEncodings) {
            SCOPED_TRACE(std::to_string(c.scale) + " " + std::to_string(e.text * 10 + e.order));
            znModel* m = NewModel(0);
            m->SetScale(c.scale);
            const std::string path = NewPath();
            znModelFile::WriteModelFile(m, path.c_str(), e.text, e.order, 0);
            const std::string file = Slurp(path);
            const std::string tol = e.text ? "MDLTOL \t" : std::string("MDLTOL \0", 8);
            const std::string scl = e.text ? "MDLSCL \t" : std::string("MDLSCL \0", 8);
            EXPECT_EQ(file.substr(76, tol.size()), tol);
            EXPECT_EQ(file.find(scl) != std::string::npos, c.written);
            znModel* read = Read(path);
            ASSERT_NE(read, nullptr);
            EXPECT_EQ(read->Scale(), c.scale);
        }
    }
}

// ---- temporary attribute records in a saved history -------------------------------------

// Records of '^' types another session registered are dropped on reading; the file does
// not say their value class, so each class of value must be stepped over in every
// encoding, including a changed array (two values in one record).
TEST_F(ModelFileRoundTripTest, HistoryRecordsOfUnregisteredCaretTypesAreSkipped) {
    for (const Encoding& e : kEncodings) {
        SCOPED_TRACE(e.text * 10 + e.order);
        zn_World->RegisterAttrType(znAtDataPtr(new znAtInt("E^Pick")).Get());
        zn_World->RegisterAttrType(znAtDataPtr(new znAtVector("F^Aim")).Get());
        znModel* m = NewModel(1);
        topo::OpenStep(m);
        const topo::Cube c = topo::MakeCube(m);
        topo::CloseStep(m);
        znEdge* edge = topo::EdgesOf(c.shell)[2];
        znAtDataPtr picks(new znAtInt("E^Pick"));
        const int three[] = {4, 9, 16};
        picks->SetValues(three, 3);
        znAtDataPtr aim(new znAtVector("F^Aim"));
        const znVector dir(0.5, -1.25, 3.0);
        aim->SetValues(&dir, 1);
        znAtDataPtr one(new znAtInt("E^Pick"));
        const int seven = 7;
        one->SetValues(&seven, 1);
        // Temporary values live within a step.
        topo::OpenStep(m);
        Basic0().Setat(edge, picks.Get());
        Basic0().Chgat(edge, one.Get(), 1, 0);
        Basic0().Setat(c.top, aim.Get());
        Basic0().Setat(c.top, IntValue("F@Name", 8).Get());
        topo::CloseStep(m);
        topo::OpenStep(m);
        Basic0().Setat(edge, one.Get());
        Basic0().Delat(edge, "E^Pick");
        Basic0().Setat(c.top, aim.Get());
        Basic0().Delat(c.top, "F^Aim");
        topo::CloseStep(m);
        const std::string now = topo::DumpModel(*m);
        const std::string path = NewPath();
        znModelFile::WriteModelFile(m, path.c_str(), e.text, e.order, 1);
        topo::UndoStep(m);
        topo::UndoStep(m);
        const std::string first = topo::DumpModel(*m);
        zn_World->UnregisterAttrType("E^Pick");
        zn_World->UnregisterAttrType("F^Aim");
        znModel* read = Read(path);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(topo::DumpModel(*read), now);
        EXPECT_EQ(CurrentIndex(*read), CurrentIndex(*m) + 2);
        // The recorded '@' value of the same step still undoes with it.
        Basic0().SetCurrentModel(read);
        topo::UndoStep(read);
        topo::UndoStep(read);
        EXPECT_EQ(topo::CheckStructure(*read), "");
        EXPECT_EQ(topo::DumpModel(*read), first);
    }
}

}  // namespace
