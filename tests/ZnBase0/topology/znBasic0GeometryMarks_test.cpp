// The marks of the model's surface, curve and point lists and of the rings of elements that
// share one surface, curve or point data: the head moves and the move is recorded, replayed and
// undone.
#include <functional>
#include <memory>

#include "TopologyKit.h"
#include "znCurve.h"
#include "znCvLine.h"
#include "znElHash.h"
#include "znPoint.h"
#include "znPtData.h"
#include "znSfPlane.h"
#include "znSurface.h"

namespace {

using namespace topo;
using topotest::PrimitiveTest;
using topotest::Strings;

class GeometryMarks : public PrimitiveTest {
  protected:
    void TearDown() override {
        // The elements leave the model's lists and data rings as they are destroyed.
        for (auto& e : elems_)
            model_->ElementTable()->Remove(e.get());
        elems_.clear();
        PrimitiveTest::TearDown();
    }
    // Registers the element in the model: its id, the model's list and its data's ring.
    template <class T>
    T* Register(T* elem) {
        elems_.emplace_back(elem);
        elem->SetId(model_->NextId(elem->Type()));
        model_->ElementTable()->Insert(elem);
        elem->AttachToOwner(model_);
        if (elem->GeomData() != nullptr) elem->LinkToData();
        return elem;
    }
    znPoint* Point(znPtData* data) { return Register(new znPoint(data, 0.0)); }
    znCurve* Curve(znCvData* data) { return Register(new znCurve(data, 0.0)); }
    znSurface* Surface(znSfData* data) { return Register(new znSurface(data)); }
    const znElem* ListHead(int kind) const {
        return static_cast<const znElem*>(*model_->RingHeadForKind(kind));
    }

    std::vector<std::unique_ptr<znGeomElem>> elems_;
};

TEST_F(GeometryMarks, PointAndCurveListsAndDataRings) {
    auto* shared = new znPtData(znVector(1, 2, 3));
    znPoint* a = Point(shared);
    znPoint* b = Point(shared);
    znPoint* c = Point(shared);
    auto* line = new znCvLine(znVector(0, 0, 0), znVector(1, 0, 0));
    znCurve* u = Curve(line);
    znCurve* v = Curve(line);
    ASSERT_EQ(ListHead(ZN_KIND_POINT), c);
    ASSERT_EQ(shared->Ring(), c);
    StartRecording();
    const std::string before = Dump();

    EXPECT_EQ(B().Mrkpt(a), c);
    EXPECT_EQ(ListHead(ZN_KIND_POINT), a);
    EXPECT_EQ(B().Mrkpd(b), c);
    EXPECT_EQ(shared->Ring(), b);
    EXPECT_EQ(b->DataNext(), c);  // the ring keeps its order
    EXPECT_EQ(B().Mrkcv(u), v);
    EXPECT_EQ(ListHead(ZN_KIND_CURVE), u);
    EXPECT_EQ(B().Mrkcd(u), v);
    EXPECT_EQ(line->Ring(), u);
    // Marking the heads again changes and records nothing.
    EXPECT_EQ(B().Mrkpt(a), a);
    EXPECT_EQ(B().Mrkpd(b), b);
    EXPECT_EQ(B().Mrkcv(u), u);
    EXPECT_EQ(B().Mrkcd(u), u);
    EXPECT_EQ(Tags(), (Strings{"MRKPT", "MRKPD", "MRKCV", "MRKCD"}));
    EXPECT_EQ(Fields(1), std::to_string(b->Id()) + " " + std::to_string(c->Id()));
    CloseStep(model_);
    const std::string after = Dump();

    UndoStep(model_);
    EXPECT_EQ(Dump(), before);
    EXPECT_EQ(shared->Ring(), c);
    EXPECT_EQ(line->Ring(), v);
    RedoStep(model_);
    EXPECT_EQ(Dump(), after);
    EXPECT_EQ(shared->Ring(), b);
    EXPECT_EQ(line->Ring(), u);
}

TEST_F(GeometryMarks, WhatTheDataMarksLeaveAloneAndWhatTheyRefuse) {
    znCurve* bare = Curve(nullptr);
    znCurve* owned = Curve(new znCvLine(znVector(0, 0, 0), znVector(0, 1, 0)));
    owned->OrFlags(znGeomElem::kOwned);
    znCurve* uv =
        Curve(new znCvLine(znVector(0, 0, 0), znVector(1, 1, 0), znGeomData::kSpaceSurface));
    znPoint* nothing = Point(nullptr);
    znPoint* onSurface = Point(new znPtData(znVector(0.5, 0.5, 0), znGeomData::kSpaceSurface));
    StartRecording();
    const std::string before = Dump();
    // No data, or an owned curve: nothing to mark.
    EXPECT_EQ(B().Mrkcd(bare), bare);
    EXPECT_EQ(B().Mrkcd(owned), owned);
    const struct Refusal {
        const char* name;
        std::function<void()> call;
        int line;
    } refusals[] = {
        {"a point without data", [&] { B().Mrkpd(nothing); }, 460},
        {"a curve in a parameter space", [&] { B().Mrkcv(uv); }, 381},
        {"a point in a parameter space", [&] { B().Mrkpt(onSurface); }, 408},
        {"a free curve",
         [&] {
             znCurve free;
             B().Mrkcv(&free);
         },
         360},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.name);
        try {
            r.call();
            ADD_FAILURE() << "accepted";
        } catch (const znErrInvBasic& e) {
            EXPECT_STREQ(e.File(), "znBasic0List");
            EXPECT_EQ(e.Line(), r.line);
        }
    }
    EXPECT_EQ(Dump(), before);
    EXPECT_EQ(RecordCount(), 0);
    // An owned curve in a parameter space is the line of its edge: it may head the list.
    uv->OrFlags(znGeomElem::kOwned);
    EXPECT_NO_THROW(B().Mrkcv(uv));
}

TEST_F(GeometryMarks, ExecutorsFindTheElementsByTheirIds) {
    auto* shared = new znPtData(znVector(1, 2, 3));
    znPoint* a = Point(shared);
    znPoint* b = Point(shared);
    Executors().ExecMrkpd(a->Id(), b->Id());
    EXPECT_EQ(shared->Ring(), a);
    Executors().ExecMrkpt(a->Id(), b->Id());
    EXPECT_EQ(ListHead(ZN_KIND_POINT), a);
    EXPECT_THROW(Executors().ExecMrkcv(a->Id(), 0), znErrInvBasic);  // no curve of that id
    EXPECT_THROW(Executors().ExecMrkcd(99, 0), znErrInvBasic);
    znSurface* s = Surface(nullptr);
    znSurface* t = Surface(nullptr);
    Executors().ExecMrksf(s->Id(), t->Id());
    EXPECT_EQ(ListHead(ZN_KIND_SURFACE), s);
    EXPECT_THROW(Executors().ExecMrksf(a->Id() + 10, 0), znErrInvBasic);
    EXPECT_THROW(Executors().ExecMrksd(99, 0), znErrInvBasic);
}

// Surface data of a class that the raw module shares between elements.
class SharedPlane : public znSfPlane {
  public:
    SharedPlane() : znSfPlane(znVector(0, 0, 0), znVector(0, 0, 1)) { SetClassCode(3); }
    std::unique_ptr<znSfData> Clone() const override { return std::make_unique<SharedPlane>(); }
};

TEST_F(GeometryMarks, SurfaceListAndDataRings) {
    auto* shared = new SharedPlane;
    znSurface* a = Surface(shared);
    znSurface* b = Surface(shared);
    znSurface* owned = Surface(nullptr);
    owned->OrFlags(znGeomElem::kOwned);
    znSurface* bare = Surface(nullptr);
    ASSERT_EQ(ListHead(ZN_KIND_SURFACE), bare);
    ASSERT_EQ(shared->Ring(), b);
    StartRecording();
    const std::string before = Dump();

    EXPECT_EQ(B().Mrksf(a), bare);
    EXPECT_EQ(ListHead(ZN_KIND_SURFACE), a);
    EXPECT_EQ(B().Mrksd(a), b);
    EXPECT_EQ(shared->Ring(), a);
    // The heads again, an owned surface and one without data: nothing moves or is recorded.
    EXPECT_EQ(B().Mrksf(a), a);
    EXPECT_EQ(B().Mrksd(a), a);
    EXPECT_EQ(B().Mrksd(owned), owned);
    EXPECT_EQ(B().Mrksd(bare), bare);
    EXPECT_EQ(Tags(), (Strings{"MRKSF", "MRKSD"}));
    EXPECT_EQ(Fields(1), std::to_string(a->Id()) + " " + std::to_string(b->Id()));
    znSurface free;
    try {
        B().Mrksf(&free);
        ADD_FAILURE() << "accepted a free surface";
    } catch (const znErrInvBasic& e) {
        EXPECT_STREQ(e.File(), "znBasic0List");
    }
    CloseStep(model_);
    const std::string after = Dump();

    UndoStep(model_);
    EXPECT_EQ(Dump(), before);
    EXPECT_EQ(shared->Ring(), b);
    EXPECT_EQ(ListHead(ZN_KIND_SURFACE), bare);
    RedoStep(model_);
    EXPECT_EQ(Dump(), after);
    EXPECT_EQ(shared->Ring(), a);
}

}  // namespace
