// Geometry in the validating Euler module: the new points, curves and surfaces it makes
// like given ones (sharing data within the model, copying it across models), the points of
// one-vertex shells through make, kill, undo and redo, and the clean-up that keeps shape
// and geometry elements from outliving their model or their shell.
#include <functional>
#include <memory>
#include <string>

#include "ShapeKit.h"
#include "znCurve.h"
#include "znCvBez3.h"
#include "znError.h"
#include "znFace.h"
#include "znGroup.h"
#include "znPoint.h"
#include "znPtData.h"
#include "znSfPlane.h"
#include "znSurface.h"
#include "znVertex.h"

namespace {

using shapetest::EulerTest;
using topotest::Strings;

// Surface data of the class a model registers at this level; its clone keeps the class.
class Class3Plane : public znSfPlane {
  public:
    Class3Plane(const znVector& origin, const znVector& normal)
        : znSfPlane(origin, normal), origin_(origin), normal_(normal) {
        SetClassCode(3);
    }
    std::unique_ptr<znSfData> Clone() const override {
        return std::make_unique<Class3Plane>(origin_, normal_);
    }

  private:
    znVector origin_, normal_;
};

znPoint PointAt(double x, double y, double z) {
    return znPoint(new znPtData(znVector(x, y, z)), 1e-6);
}

std::string Text(const znVector& v) {
    return std::to_string(v[0]) + " " + std::to_string(v[1]) + " " + std::to_string(v[2]);
}

znCurve Bezier() {
    return znCurve(
        new znCvBez3(znVector(0, 0, 0), znVector(1, 2, 0), znVector(3, 2, 0), znVector(4, -1, 0)),
        1e-6);
}

class EulerGeometryTest : public EulerTest {
  protected:
    void SetUp() override {
        EulerTest::SetUp();
        other_ = std::make_unique<znModel>(zn_World);
        zn_World->SetCurrentModel(model_);
    }
    void TearDown() override {
        topo::DeleteShells(other_.get());
        other_.reset();
        EulerTest::TearDown();
    }
    // The tags recorded since start.
    Strings TagsSince(int start) const {
        Strings tags = Tags();
        tags.erase(tags.begin(), tags.begin() + start);
        return tags;
    }
    template <class T, class Make>
    T* RegisterIn(znModel* model, T element, Make make) {
        auto* e = new T(element);
        make(e, model);
        return e;
    }
    znPoint* PointIn(znModel* m, double x) {
        return RegisterIn(m, PointAt(x, 0, 0), [](znPoint* e, znModel* to) { B().Mpt(e, to); });
    }
    znCurve* CurveIn(znModel* m) {
        return RegisterIn(m, Bezier(), [](znCurve* e, znModel* to) { B().Mcv(e, to); });
    }
    znSurface* SurfaceIn(znModel* m) {
        return RegisterIn(m, znSurface(new Class3Plane(znVector(), znVector(0, 0, 1))),
                          [](znSurface* e, znModel* to) { B().Msf(e, to); });
    }

    std::unique_ptr<znModel> other_;
};

// How the new element holds its data.
enum class Holds { Nothing, Source, Clone };

template <class T>
void ExpectMade(const T* made, const T* source, Holds holds) {
    ASSERT_NE(made, nullptr);
    EXPECT_NE(made->Id(), 0);
    EXPECT_NE(zn_World->Basic()->InCurrentModel(made), 0);
    EXPECT_EQ(made->Link(), nullptr);
    switch (holds) {
        case Holds::Nothing:
            EXPECT_EQ(made->GeomData(), nullptr);
            break;
        case Holds::Source:
            EXPECT_EQ(made->GeomData(), source->GeomData());
            EXPECT_NE(made->GeomData()->Id(), 0);
            break;
        case Holds::Clone:
            ASSERT_NE(made->GeomData(), nullptr);
            EXPECT_NE(made->GeomData(), source->GeomData());
            EXPECT_NE(made->GeomData()->Id(), 0);
            EXPECT_EQ(made->GeomData()->ClassCode(), source->GeomData()->ClassCode());
            break;
    }
}

// ---- elements like given ones -------------------------------------------------------------

TEST_F(EulerGeometryTest, NewPointLikeSharesWithinTheModelAndCopiesAcross) {
    StartRecording();
    const znPoint empty;
    const znPoint unused = PointAt(1, 2, 3);
    const znPoint* here = PointIn(model_, 4);
    const znPoint* there = PointIn(other_.get(), 5);
    const struct Case {
        const char* name;
        const znPoint* source;
        Strings tags;
        Holds holds;
    } cases[] = {
        {"null", nullptr, {"MPT"}, Holds::Nothing},
        {"no data", &empty, {"MPT"}, Holds::Nothing},
        {"data used in this model", here, {"MPT", "CPT"}, Holds::Source},
        {"data used in another model", there, {"MPT"}, Holds::Clone},
        {"data used by no element", &unused, {"MPT"}, Holds::Source},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int start = RecordCount();
        const znPoint* made = znEuler0::NewPointLike(c.source);
        EXPECT_EQ(TagsSince(start), c.tags);
        ExpectMade(made, c.source, c.holds);
        if (c.holds != Holds::Nothing) {
            EXPECT_EQ(Text(made->Position()), Text(c.source->Position()));
        }
        if (c.holds == Holds::Source) {
            EXPECT_EQ(made->Tolerance(), c.source->Tolerance());
        }
    }
    EXPECT_EQ(there->Data()->RefCount(), 1u) << "the other model's data stays its own";
}

TEST_F(EulerGeometryTest, NewCurveLikeSharesWithinTheModelAndCopiesAcross) {
    StartRecording();
    const znCurve empty;
    znCurve owned = Bezier();
    owned.OrFlags(znGeomElem::kOwned);
    const znCurve unused = Bezier();
    znCurve* here = CurveIn(model_);
    const znCurve* there = CurveIn(other_.get());
    const struct Case {
        const char* name;
        const znCurve* source;
        int reversed;
        Strings tags;
        Holds holds;
    } cases[] = {
        {"null", nullptr, 1, {"MCV"}, Holds::Nothing},
        {"no data", &empty, 0, {"MCV"}, Holds::Nothing},
        {"owned", &owned, 0, {"MCV"}, Holds::Nothing},
        {"data used in this model", here, 0, {"MCV", "CCV"}, Holds::Source},
        {"data used in this model, reversed", here, 1, {"MCV", "CCV"}, Holds::Source},
        {"data used in another model", there, 0, {"MCV"}, Holds::Clone},
        {"data used in another model, reversed", there, 1, {"MCV"}, Holds::Clone},
        {"data used by no element, reversed", &unused, 1, {"MCV"}, Holds::Source},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int start = RecordCount();
        const znCurve* made = znEuler0::NewCurveLike(c.source, c.reversed);
        EXPECT_EQ(TagsSince(start), c.tags);
        ExpectMade(made, c.source, c.holds);
        EXPECT_EQ(made->IsOwned(), 0);
        if (c.holds != Holds::Nothing) {
            EXPECT_EQ(made->IsReversed(), c.source->IsReversed() ^ c.reversed);
        }
        if (c.holds == Holds::Source) {
            EXPECT_EQ(made->Tolerance(), c.source->Tolerance());
        }
    }
    // The flag is taken from the given curve, not from the head of its data's ring.
    const znCurve* flipped = znEuler0::NewCurveLike(here, 1);
    ASSERT_EQ(here->GeomData()->Ring(), flipped);
    const znCurve* again = znEuler0::NewCurveLike(here);
    EXPECT_EQ(again->GeomData(), here->GeomData());
    EXPECT_EQ(again->IsReversed(), 0);
}

TEST_F(EulerGeometryTest, NewSurfaceLikeSharesWithinTheModelAndCopiesAcross) {
    StartRecording();
    const znSurface empty;
    znSurface owned(new Class3Plane(znVector(), znVector(1, 0, 0)));
    owned.OrFlags(znGeomElem::kOwned);
    const znSurface unused(new Class3Plane(znVector(), znVector(0, 1, 0)));
    const znSurface* here = SurfaceIn(model_);
    const znSurface* there = SurfaceIn(other_.get());
    const struct Case {
        const char* name;
        const znSurface* source;
        int reversed;
        Strings tags;
        Holds holds;
    } cases[] = {
        {"no data", &empty, 1, {"MSF"}, Holds::Nothing},
        {"owned", &owned, 0, {"MSF"}, Holds::Nothing},
        {"data used in this model", here, 0, {"MSF", "CSF"}, Holds::Source},
        {"data used in this model, reversed", here, 1, {"MSF", "CSF"}, Holds::Source},
        {"data used in another model, reversed", there, 1, {"MSF"}, Holds::Clone},
        {"data used by no element", &unused, 0, {"MSF"}, Holds::Source},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int start = RecordCount();
        const znSurface* made = znEuler0::NewSurfaceLike(c.source, c.reversed);
        EXPECT_EQ(TagsSince(start), c.tags);
        ExpectMade(made, c.source, c.holds);
        if (c.holds != Holds::Nothing) {
            EXPECT_EQ(made->IsReversed(), c.source->IsReversed() ^ c.reversed);
        }
    }
    const int start = RecordCount();
    EXPECT_EQ(znEuler0::NewSurfaceLike(nullptr, 1), nullptr);
    EXPECT_EQ(RecordCount(), start);
}

// ---- points of one-vertex shells ---------------------------------------------------------

TEST_F(EulerGeometryTest, MakeSsSharesAPointOfThisModelAndCopiesOneOfAnother) {
    StartRecording();
    const znPoint* here = PointIn(model_, 7);
    const znPoint* there = PointIn(other_.get(), 8);
    const struct Case {
        const char* name;
        const znPoint* given;
        Strings tags;
        Holds holds;
    } cases[] = {
        {"this model", here, {"MVFS", "MPT", "CPT", "TPT3", "MSS", "TTYSS", "TSS"}, Holds::Source},
        {"another model", there, {"MVFS", "MPT", "TPT3", "MSS", "TTYSS", "TSS"}, Holds::Clone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int start = RecordCount();
        znHalfEdge* he = E().MakeSs(1, const_cast<znPoint*>(c.given), nullptr);
        EXPECT_EQ(TagsSince(start), c.tags);
        const znPoint* tied = he->Vertex()->Point();
        ASSERT_NE(tied, nullptr);
        EXPECT_EQ(tied->Link(), he->Vertex());
        EXPECT_EQ(Text(tied->Position()), Text(c.given->Position()));
        EXPECT_EQ(tied->GeomData() == c.given->GeomData(), c.holds == Holds::Source);
    }
}

TEST_F(EulerGeometryTest, ShellsWithPointsKillUndoAndRedoToEqualModels) {
    StartRecording();
    topo::CloseStep(model_);
    const std::string start = Dump();

    topo::OpenStep(model_);
    znPoint p = PointAt(1, 2, 3);
    znPoint q = PointAt(4, 5, 6);
    znHalfEdge* ss = E().MakeSs(2, &p, nullptr);
    znHalfEdge* cs = E().MakeCs(1, &q);
    // The given points share the data their copies registered; the records do not.
    p.Release();
    q.Release();
    topo::CloseStep(model_);
    const std::string made = Dump();

    topo::OpenStep(model_);
    znPoint outS;
    znPoint outC;
    int kind = -1;
    E().KillSs(ss, &kind, &outS, nullptr);
    EXPECT_EQ(Tags(), (Strings{"DSS", "DTYSS", "KSS", "DPT3", "MRKPT", "KPT", "MRKSHL", "KVFS"}));
    E().KillCs(cs, &kind, &outC);
    EXPECT_EQ(Text(outS.Position()), Text(znVector(1, 2, 3)));
    EXPECT_EQ(Text(outC.Position()), Text(znVector(4, 5, 6)));
    EXPECT_EQ(outS.Id(), 0);
    EXPECT_EQ(*model_->RingHeadForKind(ZN_KIND_POINT), nullptr);
    EXPECT_EQ(model_->ElementTable()->LiveCount(), 0);
    topo::CloseStep(model_);
    const std::string killed = Dump();
    EXPECT_NE(made, killed);

    topo::UndoStep(model_);
    EXPECT_EQ(Dump(), made);
    topo::UndoStep(model_);
    EXPECT_EQ(Dump(), start);
    topo::RedoStep(model_);
    EXPECT_EQ(Dump(), made);
    topo::RedoStep(model_);
    EXPECT_EQ(Dump(), killed);
}

TEST_F(EulerGeometryTest, ShellKillsRefuseBeforeAnyChange) {
    StartRecording();
    znPoint p = PointAt(0, 0, 1);
    znHalfEdge* withSurface = E().MakeSs(0, &p, nullptr);
    const znSurface empty;
    B().Tsf3(withSurface->Face(), znEuler0::NewSurfaceLike(&empty));
    znGroup group(model_);
    znHalfEdge* groupedSs = E().MakeSs(0, &p, nullptr);
    znHalfEdge* groupedCs = E().MakeCs(0, &p);
    groupedSs->Vertex()->Shell()->SetGroup(&group);
    groupedCs->Vertex()->Shell()->SetGroup(&group);
    // Releasing a shell from its group is not provided at this level.
    const struct Case {
        const char* name;
        std::function<void()> kill;
        int line;
    } cases[] = {
        {"face with a surface", [&] { E().KillSs(withSurface, nullptr, &p, nullptr); }, 1558},
        {"surface shell in a group", [&] { E().KillSs(groupedSs, nullptr, &p, nullptr); }, 0},
        {"curve shell in a group", [&] { E().KillCs(groupedCs, nullptr, &p); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string before = Dump();
        const int records = RecordCount();
        try {
            c.kill();
            ADD_FAILURE() << "the kill went through";
        } catch (const znErrInvEuler& e) {
            EXPECT_EQ(e.Line(), c.line);
        } catch (const znErrNoModule&) {
            EXPECT_EQ(c.line, 0);
        }
        EXPECT_EQ(Dump(), before);
        EXPECT_EQ(RecordCount(), records);
        EXPECT_EQ(Text(p.Position()), Text(znVector(0, 0, 1)));
    }
    groupedSs->Vertex()->Shell()->SetGroup(nullptr);
    groupedCs->Vertex()->Shell()->SetGroup(nullptr);
}

// ---- clean-up ----------------------------------------------------------------------------

TEST_F(EulerGeometryTest, KvfsRefusesAShellThatStillHasAShapeElement) {
    StartRecording();
    znHalfEdge* he = B().Mvfs(model_);
    znSs* ss = B().Mss(model_);
    B().Tss(he->Vertex()->Shell(), ss);
    const std::string before = Dump();
    const int records = RecordCount();
    try {
        B().Kvfs(he);
        ADD_FAILURE() << "the shell went with its shape element tied";
    } catch (const znErrInvBasic& e) {
        EXPECT_STREQ(e.File(), "znBasic0Topo");
        EXPECT_EQ(e.Line(), 183);
    }
    EXPECT_EQ(Dump(), before);
    EXPECT_EQ(RecordCount(), records);
    EXPECT_EQ(ss->Shell(), he->Vertex()->Shell());
}

TEST_F(EulerGeometryTest, ModelDestroysItsShapeAndGeometryElementsAfterItsShells) {
    auto model = std::make_unique<znModel>(zn_World);
    zn_World->SetCurrentModel(model.get());
    znPoint p = PointAt(1, 1, 1);
    znHalfEdge* he = E().MakeSs(1, &p, nullptr);
    E().MakeCs(0, &p);
    znPtData* data = he->Vertex()->Point()->Data();
    data->AddRef();
    znEuler0::NewCurveLike(nullptr);
    zn_World->SetCurrentModel(model_);
    topo::DeleteShells(model.get());
    model.reset();
    // The point and the vertex's shell are gone; what is left of the data is ours.
    EXPECT_EQ(data->RefCount(), 2u) << "the given point still holds it";
    p.Release();
    EXPECT_EQ(data->Release(), 0u);
}

}  // namespace
