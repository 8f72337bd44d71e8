// The data header (reference count, validity test) and the point data.
#include "znGeomData.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "GeomTestWorld.h"
#include "znCvLine.h"
#include "znElHash.h"
#include "znError.h"
#include "znModel.h"
#include "znPtData.h"
#include "znSfPlane.h"

namespace {

class PtDataTest : public GeomTest {};

// Tolerance 0 and negative tolerances stand for 1e-9 with parametric data and 1e-6 with
// 3D data; different space types never compare equal.
TEST_F(PtDataTest, EqualityAndPlaneTests) {
    struct Case {
        int space1, space2;
        double dx;  // offset of the second position along x
        double tol;
        int equal;
    };
    const Case cases[] = {
        {0, 0, 0.9e-6, 0.0, 1},  {0, 0, 1.1e-6, 0.0, 0}, {0, 0, 1.1e-6, -1.0, 0},
        {0, 0, 1.1e-6, 2e-6, 1}, {1, 1, 0.9e-9, 0.0, 1}, {1, 1, 1.1e-9, -5.0, 0},
        {2, 2, 0.9e-9, 0.0, 1},  {2, 2, 0.9e-6, 0.0, 0}, {0, 1, 0.0, 1.0, 0},
        {1, 2, 0.0, 0.0, 0},     {2, 0, 0.0, 10.0, 0},
    };
    for (const Case& c : cases) {
        const znPtData a(znVector(1, 2, 0), c.space1);
        const znPtData b(znVector(1 + c.dx, 2, 0), c.space2);
        EXPECT_EQ(a.IsEqual(b, c.tol), c.equal) << c.space1 << " " << c.space2 << " " << c.dx;
        if (c.space1 == c.space2) {
            // The same default tolerance decides whether b lies on the plane x = 1.
            EXPECT_EQ(b.IsOnPlane(znVector(1, 0, 0), znVector(1, 0, 0), c.tol), c.equal);
        }
    }
}

TEST_F(PtDataTest, CloneAndBox) {
    // Held once, so that the clone's fresh state shows.
    auto* d = new znPtData(znVector(3, 4, 0), znGeomData::kSpaceSurface);
    d->SetId(7);
    d->AddRef();
    auto c = d->Clone();
    EXPECT_TRUE(SameBits(c->Position(), d->Position()));
    EXPECT_EQ(c->SpaceType(), 1);
    EXPECT_EQ(c->Id(), 0);
    EXPECT_EQ(c->RefCount(), 0u);
    EXPECT_EQ(c->Type(), ZN_KIND_PT_DATA);

    znBox box;
    d->Box(box, 0.0);
    EXPECT_EQ(box.SpaceType(), 1);
    EXPECT_EQ(box.Tolerance(), 1e-9);
    EXPECT_TRUE(SameBits(box.Min(), d->Position()));
    EXPECT_TRUE(SameBits(box.Max(), d->Position()));
    znPtData(znVector(), 0).Box(box, -1.0);
    EXPECT_EQ(box.Tolerance(), 1e-6);
    d->Box(box, 0.25);
    EXPECT_EQ(box.Tolerance(), 0.25);
    EXPECT_EQ(d->Release(), 0u);
}

// Holders count; the one that drops the count to zero deletes the data.
TEST_F(PtDataTest, LastHolderDeletes) {
    struct Watched : znPtData {
        explicit Watched(bool* gone) : znPtData(znVector()), gone_(gone) {}
        ~Watched() override { *gone_ = true; }
        bool* gone_;
    };
    bool gone = false;
    auto* d = new Watched(&gone);
    d->AddRef();
    d->AddRef();
    EXPECT_EQ(d->Release(), 1u);
    EXPECT_FALSE(gone);
    EXPECT_EQ(d->Release(), 0u);
    EXPECT_TRUE(gone);
}

// A stand-in for the curve, surface and model elements of later work.
class FakeElem : public znRingNode {
  public:
    explicit FakeElem(int kind) : kind_(kind) {}
    int Type() const override { return kind_; }

  private:
    int kind_;
};

// Curve data whose kind is not curve data: a broken object.
class WrongKindLine : public znCvLine {
  public:
    WrongKindLine() : znCvLine(znVector(), znVector(1, 0, 0)) {}
    int Type() const override { return ZN_KIND_SF_DATA; }
};

class CheckTest : public GeomTest {
  protected:
    void SetUp() override {
        GeomTest::SetUp();
        model_ = new znModel(zn_World);
        curve_.Link(&curveHead_, model_);
        surface_.Link(&surfaceHead_, model_);
        notAModel_.Link(&strayHead_, &stray_);
    }
    void TearDown() override {
        curve_.UnlinkFrom(&curveHead_);
        surface_.UnlinkFrom(&surfaceHead_);
        delete model_;
        GeomTest::TearDown();
    }

    // How the model knows a registered datum.
    enum Registry { kNone, kInTable, kCounterOnly };

    znModel* model_ = nullptr;
    FakeElem stray_{ZN_KIND_SHELL};      // an owner that is not a model
    FakeElem notAModel_{ZN_KIND_CURVE};  // a curve owned by it
    znRingNode* strayHead_ = nullptr;
    FakeElem curve_{ZN_KIND_CURVE};
    FakeElem surface_{ZN_KIND_SURFACE};
    FakeElem orphan_{ZN_KIND_CURVE};  // in no model
    znRingNode* curveHead_ = nullptr;
    znRingNode* surfaceHead_ = nullptr;
};

TEST_F(CheckTest, BrokenObjects) {
    struct Case {
        const char* what;
        bool surface;  // plane data, else line data
        int id;
        znRingNode* ring;
        Registry registry;
        int line;  // 0: sound
    };
    const Case cases[] = {
        {"free", false, 0, nullptr, kNone, 0},
        {"free surface", true, 0, nullptr, kNone, 0},
        {"registered", false, 4, &curve_, kInTable, 0},
        {"registered surface", true, 4, &surface_, kInTable, 0},
        {"free with a ring element", false, 0, &curve_, kNone, 42},
        {"free surface with a ring element", true, 0, &surface_, kNone, 42},
        {"registered without ring element", false, 3, nullptr, kNone, 46},
        {"curve data held by a surface", false, 3, &surface_, kNone, 50},
        {"surface data held by a curve", true, 3, &curve_, kNone, 50},
        {"negative id", false, -2, &curve_, kNone, 57},
        {"ring element in no model", false, 2, &orphan_, kNone, 57},
        {"ring element owned by a non-model", false, 2, &notAModel_, kNone, 57},
        {"model's table lacks the id", true, 9, &surface_, kCounterOnly, 57},
        {"id above the model's counter", false, 9, &curve_, kNone, 57},
    };
    for (const Case& c : cases) {
        std::unique_ptr<znGeomData> data;
        std::function<int()> check;
        if (c.surface) {
            auto p = std::make_unique<znSfPlane>(znVector(), znVector(0, 0, 1));
            check = [q = p.get()] { return q->Check(); };
            data = std::move(p);
        } else {
            auto l = std::make_unique<znCvLine>(znVector(), znVector(1, 0, 0));
            check = [q = l.get()] { return q->Check(); };
            data = std::move(l);
        }
        data->SetId(c.id);
        data->SetRing(c.ring);
        const int kind = c.surface ? ZN_KIND_SF_DATA : ZN_KIND_CV_DATA;
        model_->SetIdCounter(kind, c.registry == kNone ? 0 : c.id);
        if (c.registry == kInTable) model_->ElementTable()->Insert(data.get());
        const char* file = c.surface ? "znSfData" : "znCvData";
        if (c.line == 0) {
            EXPECT_EQ(check(), 0) << c.what;
        } else {
            EXPECT_TRUE(ThrowsAt<znErrDestroyed>(check, file, c.line)) << c.what;
        }
        if (c.registry == kInTable) model_->ElementTable()->Remove(data.get());
    }
    EXPECT_TRUE(ThrowsAt<znErrDestroyed>([] { WrongKindLine().Check(); }, "znCvData", 38));
}

// After the shared header test the plane adds its own, answering -1.
TEST_F(CheckTest, UnsoundPlanes) {
    const znVector O(1, 2, 3), X(1, 0, 0), Y(0, 1, 0), Z(0, 0, 1);
    struct Case {
        const char* what;
        std::function<void(znSfPlane&)> make;
        int result;
    };
    const Case cases[] = {
        {"sound", [&](znSfPlane& p) { p.Init(1, 1, O, X, Y, Z, 0, 0, 2, 3); }, 0},
        {"mirrored sound",
         [&](znSfPlane& p) {
             p.Init(1, 1, O, X, Y, Z, 0, 0, 2, 3);
             p.Mirror(O, Y);
         },
         0},
        {"left-handed frame", [&](znSfPlane& p) { p.Init(1, 1, O, X, Y, -Z, 0, 0, 2, 3); }, -1},
        {"axis not unit", [&](znSfPlane& p) { p.Init(1, 1, O, X * 1.001, Y, Z, 0, 0, 2, 3); }, -1},
        {"zero width", [&](znSfPlane& p) { p.Init(1, 1, O, X, Y, Z, 1, 0, 1, 3); }, -1},
        {"negative scale",
         [&](znSfPlane& p) {
             p.Init(1, 1, O, X, Y, Z, 0, 0, 2, 3);
             p.Scale(O, -2);
         },
         -1},
        {"never initialised", [](znSfPlane&) {}, -1},
    };
    for (const Case& c : cases) {
        znSfPlane p;
        c.make(p);
        EXPECT_EQ(p.Check(), c.result) << c.what;
    }
}

}  // namespace
