// Whole-model operations: creating and deleting models with their ids, copies that keep
// ids and ring orders, renumbering, tolerance and scale changes with their refusals, and
// the refusals of saving and loading.
#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CubeFixture.h"
#include "GeomKit.h"
#include "GroupKit.h"
#include "ModelDump.h"
#include "ShapeKit.h"
#include "znCurve.h"
#include "znCvBez3.h"
#include "znEdge.h"
#include "znElHash.h"
#include "znEps.h"
#include "znError.h"
#include "znFace.h"
#include "znHalfEdge.h"
#include "znHistory.h"
#include "znMdlOp.h"
#include "znPoint.h"
#include "znPtData.h"
#include "znShape.h"
#include "znShell.h"
#include "znSurface.h"
#include "znVertex.h"

namespace {

using shapetest::EulerTest;

constexpr double kTol = 1e-6;

// Makes the model current while a test builds in it, and gives the role back.
class CurrentFor {
  public:
    explicit CurrentFor(znModel* m) : previous_(zn_World->CurrentModel()) {
        zn_World->SetCurrentModel(m);
    }
    ~CurrentFor() { zn_World->SetCurrentModel(previous_); }

  private:
    znModel* previous_;
};

// One edge from `from` to `to` with registered points and a free-form curve whose end on
// `side` (1 start, 2 end) lies `off` away from its vertex; the shell carries a
// surface-shape element of kind 1.
struct Wire {
    znShell* shell = nullptr;
    znEdge* edge = nullptr;
    znCurve* curve = nullptr;
    znPoint* start = nullptr;
    znPoint* end = nullptr;
};

Wire BuildWire(znBasic0& b, znModel* m, const znVector& from, const znVector& to, int side,
               const znVector& off) {
    const CurrentFor current(m);
    Wire w;
    znHalfEdge* he = topo::MakeShell(m);
    w.shell = he->Vertex()->Shell();
    w.edge = topo::MakeEdgeVertex(he).edge;
    w.start = new znPoint(new znPtData(from), kTol);
    w.end = new znPoint(new znPtData(to), kTol);
    b.Mpt(w.start, m);
    b.Mpt(w.end, m);
    b.Tpt3(w.edge->FirstHalfEdge()->Vertex(), w.start);
    b.Tpt3(w.edge->SecondHalfEdge()->Vertex(), w.end);
    const znVector a = side == 1 ? from + off : from;
    const znVector z = side == 2 ? to + off : to;
    const znVector up(0, 1, 0);
    w.curve = new znCurve(new znCvBez3(a, a + up, z + up, z), kTol);
    b.Mcv(w.curve, m);
    b.Tcv3(w.edge, w.curve);
    znSs* ss = b.Mss(m);
    b.Ttyss(ss, 1);
    b.Tss(w.shell, ss);
    return w;
}

std::string Text(const znVector& v) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "%.17g %.17g %.17g", v[0], v[1], v[2]);
    return buf;
}

znVector EndOf(const znCurve& c, int side) {
    znVector v;
    if (side == 1)
        c.StartPoint(&v);
    else
        c.EndPoint(&v);
    return v;
}

template <class T>
T* Find(znModel* m, int kind, int id) {
    return static_cast<T*>(m->ElementTable()->Find(kind, id));
}

// The members of a data's sharing ring from its first user on, by id.
std::vector<int> SharingRing(const znGeomData* data) {
    std::vector<int> ids;
    auto* head = static_cast<znGeomElem*>(data->Ring());
    for (znGeomElem* g = head; g != nullptr;) {
        ids.push_back(g->Id());
        g = g->DataNext();
        if (g == head) break;
    }
    return ids;
}

class ModelOpsTest : public EulerTest {
  protected:
    // Deletes the models a test made, newest first, before the fixture's own model goes.
    void TearDown() override {
        for (auto it = made_.rbegin(); it != made_.rend(); ++it) {
            if (*it != nullptr) E().DeleteModel(*it, nullptr);
        }
        EulerTest::TearDown();
    }
    znModel* Keep(znModel* m) {
        made_.push_back(m);
        return m;
    }
    std::vector<znModel*> made_;
};

TEST_F(ModelOpsTest, DeletingTheNewestModelGivesItsIdBack) {
    znModel* a = E().CreateModel(0);
    const int id = a->Id();
    EXPECT_EQ(zn_World->ModelIdCounter(), id);
    int mode = -1;
    E().DeleteModel(a, &mode);
    EXPECT_EQ(mode, 0);
    znModel* b = Keep(E().CreateModel(1));
    EXPECT_EQ(b->Id(), id);
    EXPECT_NE(b->History(), nullptr);
    EXPECT_NE(zn_World->CurrentModel(), b);
    EXPECT_EQ(b->Tolerance(), znEps::Current().DistTol());
}

TEST_F(ModelOpsTest, ModelModuleRefusesAModelInPlaceOfTheWorld) {
    std::unique_ptr<znMdlOp> ops(znNewMdlOp0(0));
    ASSERT_NE(ops, nullptr);
    EXPECT_EQ(znNewMdlOp0(1), nullptr);
    const int counter = zn_World->ModelIdCounter();
    EXPECT_THROW(ops->CreateModel(model_, 0), znErrInvWorld);
    EXPECT_EQ(zn_World->ModelIdCounter(), counter);
    znModel* m = Keep(ops->CreateModel(zn_World, 0));
    EXPECT_EQ(m->Id(), counter + 1);
}

TEST_F(ModelOpsTest, ToleranceBounds) {
    znModel* m = Keep(E().CreateModel(1));
    const double own = m->Tolerance();
    znHistory* history = m->History();
    EXPECT_EQ(E().SetTolerance(m, own), own);
    EXPECT_EQ(m->History(), history);  // unchanged: the history is kept
    EXPECT_THROW(E().SetTolerance(m, std::nextafter(0.1, 1.0)), znErrInvEuler);
    EXPECT_THROW(E().SetTolerance(m, znEps::Current().DistTol() / 2), znErrInvEuler);
    EXPECT_EQ(m->Tolerance(), own);
    EXPECT_EQ(E().SetTolerance(m, 0.1), own);
    EXPECT_EQ(m->Tolerance(), 0.1);
    EXPECT_NE(m->History(), nullptr);
    EXPECT_EQ(m->History()->Current(), m->History()->First());
}

TEST_F(ModelOpsTest, TighteningRefusedForACompositeShell) {
    znModel* m = Keep(E().CreateModel(0));
    E().SetTolerance(m, 0.01);
    znModel* previous = zn_World->CurrentModel();
    zn_World->SetCurrentModel(m);
    topo::BuildCube(m);
    znSs* ss = B().Mss(m);
    B().Tss(m->FirstShell(), ss);
    B().Ttyss(ss, 2);
    zn_World->SetCurrentModel(previous);
    const std::string before = topo::DumpModel(*m);
    EXPECT_THROW(E().SetTolerance(m, 0.001), znErrInvEuler);
    EXPECT_EQ(topo::DumpModel(*m), before);
    // A looser value never looks at the shells.
    EXPECT_EQ(E().SetTolerance(m, 0.05), 0.01);
}

TEST_F(ModelOpsTest, ScaleRefusals) {
    znModel* m = Keep(E().CreateModel(0));
    EXPECT_THROW(E().SetScale(m, 0.0, 1), znErrInvEuler);
    EXPECT_THROW(E().SetScale(m, -1.0, 1), znErrInvEuler);
    EXPECT_EQ(m->Scale(), 1.0);
    EXPECT_EQ(B().SetScale(m, 2.0, 0), 1.0);
    EXPECT_EQ(m->Scale(), 2.0);
}

TEST_F(ModelOpsTest, RawSlotsRefuseAModelWithHistory) {
    znModel* m = Keep(E().CreateModel(1));
    EXPECT_THROW(B().RenumberIds(m), znErrInvBasic);
    EXPECT_THROW(B().SetTolerance(m, 0.01), znErrInvBasic);
    EXPECT_THROW(B().SetScale(m, 2.0, 1), znErrInvBasic);
    EXPECT_THROW(E().CreateHistory(m), znErrInvEuler);
    E().DeleteHistory(m);
    EXPECT_THROW(E().DeleteHistory(m), znErrInvEuler);
}

TEST_F(ModelOpsTest, RenumberingPutsTheSecondShellsFacesAfterTheFirst) {
    topo::CubeParts first = topo::BuildCube(model_);
    topo::CubeParts second = topo::BuildCube(model_);
    E().RenumberIds(model_);
    // The shell ring runs from the newest shell.
    znShell* lead = model_->FirstShell();
    znShell* next = lead->Next();
    int highest = 0;
    for (znFace* f = lead->FaceRing(); f != nullptr;) {
        highest = std::max(highest, f->Id());
        f = f->Next();
        if (f == lead->FaceRing()) break;
    }
    EXPECT_EQ(highest, 6);
    for (znFace* f = next->FaceRing(); f != nullptr;) {
        EXPECT_GT(f->Id(), 6);
        f = f->Next();
        if (f == next->FaceRing()) break;
    }
    EXPECT_EQ(lead->Id(), 1);
    EXPECT_EQ(next->Id(), 2);
    EXPECT_EQ(model_->IdCounter(ZN_KIND_FACE), 12);
    EXPECT_EQ(topo::CheckStructure(*model_), "");
    (void)first;
    (void)second;
}

TEST_F(ModelOpsTest, CopyKeepsIdsAndRings) {
    topo::BuildCube(model_);
    topo::BuildCube(model_);
    znModel* copy = Keep(E().CopyModel(model_));
    EXPECT_EQ(topo::DumpModel(*copy), topo::DumpModel(*model_));
    EXPECT_EQ(topo::CheckStructure(*copy), "");
    EXPECT_NE(copy->Id(), model_->Id());
}

TEST_F(ModelOpsTest, CopyPartRefusesAForeignShell) {
    topo::BuildCube(model_);
    znModel* other = Keep(E().CreateModel(0));
    znArray<znShell*> shells;
    shells.Append(model_->FirstShell());
    EXPECT_THROW(E().CopyModelPart(other, shells), znErrInvEuler);
    znModel* part = Keep(E().CopyModelPart(model_, znArray<znShell*>()));
    EXPECT_EQ(part->FirstShell(), nullptr);
    EXPECT_EQ(part->IdCounter(ZN_KIND_FACE), model_->IdCounter(ZN_KIND_FACE));
}

TEST_F(ModelOpsTest, SaveAndLoadRefusals) {
    EXPECT_THROW(E().SaveShells(znArray<znShell*>(), "x", 0, 0), znErrInvEuler);
    znModel* m = Keep(E().CreateModel(1));
    zn_World->HistoryOps()->Open(m, 0);
    znArray<znShell*> result;
    EXPECT_THROW(E().LoadShells(result, m, "missing", nullptr, nullptr), znErrInvEuler);
    zn_World->HistoryOps()->Close(m);
}

TEST_F(ModelOpsTest, TighteningRefusedForACurveEndOffItsVertex) {
    // The curve end lies 0.005 off its vertex: 0.001 must be refused, 0.006 accepted.
    for (int side : {1, 2}) {
        SCOPED_TRACE(side);
        znModel* m = Keep(E().CreateModel(0));
        E().SetTolerance(m, 0.01);
        const Wire w =
            BuildWire(B(), m, znVector(0, 0, 0), znVector(3, 0, 0), side, znVector(0, 0, 0.005));
        const std::string before = topo::DumpModel(*m);
        const double own = w.curve->Tolerance();
        EXPECT_THROW(E().SetTolerance(m, 0.001), znErrInvEuler);
        EXPECT_EQ(topo::DumpModel(*m), before);
        EXPECT_EQ(m->Tolerance(), 0.01);
        EXPECT_EQ(w.curve->Tolerance(), own);
        EXPECT_EQ(E().SetTolerance(m, 0.006), 0.01);
        EXPECT_EQ(w.curve->Tolerance(), 0.006);
        EXPECT_EQ(w.start->Tolerance(), 0.006);
        EXPECT_EQ(w.end->Tolerance(), 0.006);
    }
}

TEST_F(ModelOpsTest, ToleranceReachesTheElementToleranceOnlyForTheCurrentModel) {
    znModel* m = Keep(E().CreateModel(0));
    const double elem = znEps::Current().ElemTol();
    EXPECT_EQ(E().SetTolerance(m, 0.01), kTol);
    EXPECT_EQ(znEps::Current().ElemTol(), elem);
    znModel* previous = E().SetCurrentModel(m);
    EXPECT_EQ(previous, model_);
    EXPECT_EQ(znEps::Current().ElemTol(), 0.01);
    // A curve made now gets the model's tolerance as its least one; the change lowers it.
    const Wire w = BuildWire(B(), m, znVector(0, 0, 0), znVector(3, 0, 0), 2, znVector());
    EXPECT_EQ(w.curve->Tolerance(), 0.01);
    EXPECT_EQ(E().SetTolerance(m, 0.002), 0.01);
    EXPECT_EQ(znEps::Current().ElemTol(), 0.002);
    EXPECT_EQ(w.curve->Tolerance(), 0.002);
    EXPECT_EQ(w.start->Tolerance(), 0.002);
    // Scoped overrides still pair with the switches.
    zn_Eps->PushTolerance2(0.05);
    EXPECT_EQ(zn_Eps->PopTolerance2(), 0.05);
    EXPECT_EQ(znEps::Current().ElemTol(), 0.002);
    E().SetCurrentModel(nullptr);
    EXPECT_EQ(znEps::Current().ElemTol(), znEps::Current().DistTol());
    E().SetCurrentModel(previous);
    EXPECT_EQ(znEps::Current().ElemTol(), previous->Tolerance());
}

TEST_F(ModelOpsTest, RescalingDoublesCoordinatesAndSnapsCurveEnds) {
    // An end within the distance tolerance of its vertex stays there after doubling only
    // while twice its offset is within it too.
    const struct {
        double off;
        bool snapped;
    } cases[] = {{0.6e-6, true}, {0.4e-6, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.off);
        znModel* m = Keep(E().CreateModel(1));
        topo::OpenStep(m);
        const Wire w =
            BuildWire(B(), m, znVector(1, 0, 0), znVector(3, 0, 0), 2, znVector(0, 0, c.off));
        topo::CloseStep(m);
        ASSERT_NE(m->History()->Current(), m->History()->First());
        const int dataId = w.curve->GeomData()->Id();
        const int counter = m->IdCounter(ZN_KIND_CV_DATA);
        EXPECT_EQ(E().SetScale(m, 0.5, 1), 1.0);
        EXPECT_EQ(m->Scale(), 0.5);
        // The history is a fresh one: the build cannot be undone.
        ASSERT_NE(m->History(), nullptr);
        EXPECT_EQ(m->History()->Current(), m->History()->First());
        EXPECT_EQ(Text(w.start->Position()), Text(znVector(2, 0, 0)));
        EXPECT_EQ(Text(w.end->Position()), Text(znVector(6, 0, 0)));
        EXPECT_EQ(Text(EndOf(*w.curve, 1)), Text(znVector(2, 0, 0)));
        EXPECT_EQ(Text(w.curve->ControlPoints()[1]), Text(znVector(2, 2, 0)));
        const double gap = (EndOf(*w.curve, 2) - znVector(6, 0, 0)).Length();
        if (c.snapped) {
            EXPECT_LE(gap, 1e-12);
            EXPECT_EQ(w.curve->GeomData()->Id(), counter + 1);
            EXPECT_EQ(m->IdCounter(ZN_KIND_CV_DATA), counter + 1);
            EXPECT_EQ(Find<znGeomData>(m, ZN_KIND_CV_DATA, counter + 1), w.curve->GeomData());
            EXPECT_EQ(Find<znGeomData>(m, ZN_KIND_CV_DATA, dataId), nullptr);
        } else {
            EXPECT_NEAR(gap, 2 * c.off, 1e-12);
            EXPECT_EQ(w.curve->GeomData()->Id(), dataId);
            EXPECT_EQ(m->IdCounter(ZN_KIND_CV_DATA), counter);
        }
        EXPECT_EQ(SharingRing(w.curve->GeomData()), std::vector<int>{w.curve->Id()});
        EXPECT_EQ(topo::CheckStructure(*m), "");
    }
}

// A snapped end needs new curve data and so the next data id; a counter at the largest id
// (a damaged history can pin it there) has none, and no element takes a wrapped negative id.
TEST_F(ModelOpsTest, RescalingRefusesASnapWhenTheDataCounterIsAtTheLargestId) {
    znModel* m = Keep(E().CreateModel(1));
    topo::OpenStep(m);
    const Wire w = BuildWire(B(), m, znVector(1, 0, 0), znVector(3, 0, 0), 2, znVector(0, 0, 0.6e-6));
    topo::CloseStep(m);
    const int dataId = w.curve->GeomData()->Id();
    m->SetIdCounter(ZN_KIND_CV_DATA, INT_MAX);
    EXPECT_THROW(E().SetScale(m, 0.5, 1), znErrOverflow);
    EXPECT_EQ(w.curve->GeomData()->Id(), dataId);
    EXPECT_EQ(m->IdCounter(ZN_KIND_CV_DATA), INT_MAX);
    EXPECT_EQ(Find<znGeomData>(m, ZN_KIND_CV_DATA, dataId), w.curve->GeomData());
    EXPECT_EQ(topo::CheckStructure(*m), "");
}

TEST_F(ModelOpsTest, CopyPartOfAShellInANestedGroupCopiesBothGroups) {
    topo::CubeParts a = topo::BuildCube(model_);
    topo::CubeParts b = topo::BuildCube(model_);
    znGroup* outer = B().Gengrp(model_);
    znGroup* inner = B().Gengrp(model_);
    znGroup* other = B().Gengrp(model_);
    B().Addgrp(outer, inner);
    B().Addshl(inner, a.shell);
    B().Addshl(other, b.shell);
    znArray<znShell*> shells;
    shells.Append(a.shell);
    znModel* part = Keep(E().CopyModelPart(model_, shells));
    auto* outerCopy = Find<znGroup>(part, ZN_KIND_GROUP, outer->Id());
    auto* innerCopy = Find<znGroup>(part, ZN_KIND_GROUP, inner->Id());
    auto* shellCopy = Find<znShell>(part, ZN_KIND_SHELL, a.shell->Id());
    ASSERT_NE(outerCopy, nullptr);
    ASSERT_NE(innerCopy, nullptr);
    ASSERT_NE(shellCopy, nullptr);
    EXPECT_EQ(Find<znGroup>(part, ZN_KIND_GROUP, other->Id()), nullptr);
    EXPECT_EQ(Find<znShell>(part, ZN_KIND_SHELL, b.shell->Id()), nullptr);
    EXPECT_EQ(shellCopy->Group(), innerCopy);
    const znArray<znGroup*> children = outerCopy->GetChildGroups();
    ASSERT_EQ(children.Size(), 1);
    EXPECT_EQ(children[0], innerCopy);
    const znArray<znShell*> members = innerCopy->GetShells();
    ASSERT_EQ(members.Size(), 1);
    EXPECT_EQ(members[0], shellCopy);
    EXPECT_EQ(topo::CheckStructure(*part), "");
    // The marks of the part are gone from the source.
    EXPECT_EQ(a.shell->Flags() & 0x10000u, 0u);
    EXPECT_EQ(outer->Flags() & 0x10000u, 0u);
    grouptest::DropGroups(model_);
}

class ModelCopyGeometryTest : public ModelOpsTest {
  protected:
    // Two cubes; three faces of the first and two of the second share one plane data, in
    // a ring whose first user is the last connected; each vertex has its own point.
    void SetUp() override {
        ModelOpsTest::SetUp();
        first_ = topo::BuildCube(model_);
        second_ = topo::BuildCube(model_);
        znFace* faces[] = {first_.faces[0], second_.faces[0], first_.faces[1], second_.faces[1],
                           first_.faces[2]};
        znSurface* previous = nullptr;
        for (znFace* f : faces) {
            znSurface* sf = geomtest::NewSurface(previous == nullptr);
            B().Msf(sf, model_);
            if (previous != nullptr) B().Csf(previous, sf, previous->Id() % 2);
            B().Tsf3(f, sf);
            surfaces_.push_back(sf);
            previous = sf;
        }
        for (znVertex* v : first_.vertices) {
            auto* p = new znPoint(new znPtData(znVector(v->Id(), 0, 0)), 0.001 * v->Id());
            B().Mpt(p, model_);
            B().Tpt3(v, p);
        }
    }

    topo::CubeParts first_, second_;
    std::vector<znSurface*> surfaces_;
};

TEST_F(ModelCopyGeometryTest, WholeCopyKeepsIdsAndRingsOnDataOfItsOwn) {
    znModel* copy = Keep(E().CopyModel(model_));
    EXPECT_EQ(topo::DumpModel(*copy), topo::DumpModel(*model_));
    EXPECT_EQ(topo::CheckStructure(*copy), "");
    const znGeomData* data = surfaces_.front()->GeomData();
    auto* sf = Find<znSurface>(copy, ZN_KIND_SURFACE, surfaces_.front()->Id());
    ASSERT_NE(sf, nullptr);
    EXPECT_NE(sf->GeomData(), data);
    EXPECT_EQ(Find<znGeomData>(copy, ZN_KIND_SF_DATA, data->Id()), sf->GeomData());
    EXPECT_EQ(SharingRing(sf->GeomData()), SharingRing(data));
    for (const znSurface* s : surfaces_) {
        auto* c = Find<znSurface>(copy, ZN_KIND_SURFACE, s->Id());
        EXPECT_EQ(c->GeomData(), sf->GeomData());
        EXPECT_EQ(c->IsReversed(), s->IsReversed());
    }
    for (znVertex* v : first_.vertices) {
        auto* c = Find<znVertex>(copy, ZN_KIND_VERTEX, v->Id());
        EXPECT_NE(c->Point()->GeomData(), v->Point()->GeomData());
        EXPECT_EQ(c->Point()->Tolerance(), v->Point()->Tolerance());
        EXPECT_EQ(Text(c->Point()->Position()), Text(v->Point()->Position()));
    }
    // The copy goes first: the source's data must survive it.
    E().DeleteModel(copy, nullptr);
    made_.clear();
    EXPECT_EQ(SharingRing(data).size(), surfaces_.size());
}

TEST_F(ModelCopyGeometryTest, PartCopyRingsJoinTheNearestCopiedNeighbours) {
    znArray<znShell*> shells;
    shells.Append(first_.shell);
    znModel* part = Keep(E().CopyModelPart(model_, shells));
    EXPECT_EQ(topo::CheckStructure(*part), "");
    // Source ring from its first user: 5th, 1st, 2nd, 3rd, 4th surface made; of these the
    // first cube holds the 1st, 3rd and 5th.
    const znGeomData* data = surfaces_.front()->GeomData();
    ASSERT_EQ(SharingRing(data),
              (std::vector<int>{surfaces_[4]->Id(), surfaces_[0]->Id(), surfaces_[1]->Id(),
                                surfaces_[2]->Id(), surfaces_[3]->Id()}));
    auto* sf = Find<znSurface>(part, ZN_KIND_SURFACE, surfaces_.front()->Id());
    ASSERT_NE(sf, nullptr);
    EXPECT_NE(sf->GeomData(), data);
    EXPECT_EQ(SharingRing(sf->GeomData()),
              (std::vector<int>{surfaces_[4]->Id(), surfaces_[0]->Id(), surfaces_[2]->Id()}));
    EXPECT_EQ(Find<znSurface>(part, ZN_KIND_SURFACE, surfaces_[1]->Id()), nullptr);
}

TEST_F(ModelOpsTest, DeletingAModelTakesItsShapesGroupsAndCurrentRole) {
    znModel* m = E().CreateModel(1);
    topo::OpenStep(m);
    BuildWire(B(), m, znVector(0, 0, 0), znVector(3, 0, 0), 2, znVector());
    {
        const CurrentFor current(m);
        znGroup* g = B().Gengrp(m);
        B().Addshl(g, m->FirstShell());
        B().Trsgrp(g, grouptest::Moved(1, 2, 3));
        B().Mcs(m);
    }
    topo::CloseStep(m);
    E().SetTolerance(m, 0.01);
    E().SetCurrentModel(m);
    EXPECT_EQ(znEps::Current().ElemTol(), 0.01);
    int mode = -1;
    E().DeleteModel(m, &mode);
    EXPECT_EQ(mode, 1);
    EXPECT_EQ(zn_World->CurrentModel(), nullptr);
    EXPECT_EQ(znEps::Current().ElemTol(), znEps::Current().DistTol());
    E().SetCurrentModel(model_);
}

TEST_F(ModelOpsTest, RenumberingStartsAFreshTableOfTheSmallestSize) {
    topo::BuildCube(model_);
    E().RenumberIds(model_);
    EXPECT_EQ(model_->ElementTable()->Size(), znElHash::kInlineSlots);
    EXPECT_EQ(model_->ElementTable()->LiveCount(), 1 + 6 + 6 + 24 + 12 + 8);
}

}  // namespace

// A missing model, or a missing file name for a save or a load, is refused before anything
// changes: the model keeps its dump and history, no model is made or lost, and the world
// keeps its current model and model counter. The load of a missing model is given a file
// that would load, so that only the model can be at fault.
TEST_F(ModelOpsTest, MissingModelsAndFileNamesAreRefused) {
    topo::BuildCube(model_);
    znModel* kept = Keep(E().CreateModel(1));
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("zn-modelops-" + std::to_string(::getpid()) + ".zn"))
                                 .string();
    E().SaveModel(model_, path.c_str(), 0, 1, 0);
    ASSERT_TRUE(std::filesystem::is_regular_file(path));
    znArray<znShell*> shells;
    shells.Append(model_->FirstShell());
    znArray<znShell*> result;
    std::unique_ptr<znMdlOp> ops(znNewMdlOp0(0));
    const char* file = path.c_str();

    struct Case {
        const char* what;
        std::function<void()> call;
    };
    const Case noModel[] = {
        {"CreateHistory", [&] { E().CreateHistory(nullptr); }},
        {"DeleteHistory", [&] { E().DeleteHistory(nullptr); }},
        {"RenumberIds", [&] { E().RenumberIds(nullptr); }},
        {"SetTolerance", [&] { E().SetTolerance(nullptr, 0.01); }},
        {"SetScale", [&] { E().SetScale(nullptr, 2.0, 1); }},
        {"CopyModel", [&] { E().CopyModel(nullptr); }},
        {"CopyModelPart", [&] { E().CopyModelPart(nullptr, znArray<znShell*>()); }},
        {"LoadShells", [&] { E().LoadShells(result, nullptr, file, nullptr, nullptr); }},
        {"SaveModel", [&] { E().SaveModel(nullptr, file, 0, 1, 0); }},
        {"raw SaveModel", [&] { B().SaveModel(nullptr, file, 1, 0, 1); }},
        {"module CopyModel", [&] { ops->CopyModel(nullptr); }},
        {"module LoadShells", [&] { ops->LoadShells(result, nullptr, file, nullptr, nullptr); }},
        {"module SaveModel", [&] { ops->SaveModel(nullptr, file, 1, 0, 0); }},
    };
    const Case noName[] = {
        {"SaveModel", [&] { E().SaveModel(model_, nullptr, 0, 1, 0); }},
        {"SaveModel, text with history", [&] { E().SaveModel(kept, nullptr, 1, 0, 1); }},
        {"SaveShells", [&] { E().SaveShells(shells, nullptr, 0, 1); }},
        {"module SaveModel", [&] { ops->SaveModel(model_, nullptr, 1, 1, 0); }},
        {"LoadModel", [&] { E().LoadModel(nullptr, nullptr, nullptr); }},
        {"LoadShells", [&] { E().LoadShells(result, model_, nullptr, nullptr, nullptr); }},
        {"LoadShells, model with history",
         [&] { E().LoadShells(result, kept, nullptr, nullptr, nullptr); }},
    };
    const auto state = [&] {
        int models = 0;
        for (znRingNode* n = zn_World->OwnedHead(); n != nullptr;) {
            ++models;
            n = n->RingNext();
            if (n == zn_World->OwnedHead()) break;
        }
        return topo::DumpModel(*model_) + topo::DumpModel(*kept) +
               " history=" + std::to_string(kept->History() != nullptr) +
               " models=" + std::to_string(models) +
               " counter=" + std::to_string(zn_World->ModelIdCounter()) +
               " current=" + std::to_string(zn_World->CurrentModel()->Id());
    };
    const std::string before = state();
    const auto run = [&](const Case& c, auto refusal) {
        SCOPED_TRACE(c.what);
        try {
            c.call();
            ADD_FAILURE() << "not refused";
        } catch (const decltype(refusal)&) {
        } catch (const std::exception& e) {
            ADD_FAILURE() << "escaped: " << e.what();
        } catch (const znError& e) {
            ADD_FAILURE() << "other error " << e.File() << ":" << e.Line();
        }
        EXPECT_EQ(state(), before);
    };
    for (const Case& c : noModel)
        run(c, znErrInvModel("", 0));
    for (const Case& c : noName)
        run(c, znErrFileNoOpen("", 0));
    // The save slot names a missing model as it names one of another world.
    try {
        E().SaveModel(nullptr, file, 0, 1, 0);
    } catch (const znErrInvModel& e) {
        EXPECT_STREQ(e.File(), "znBasic0File");
        EXPECT_EQ(e.Line(), 2637);
    }
    std::filesystem::remove(path);
}
