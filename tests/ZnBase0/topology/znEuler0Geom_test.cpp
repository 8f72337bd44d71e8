// The geometry ties of the validating Euler module: new points dragging the free-form
// curves that end at them, curves and surfaces re-tied while their elements keep their
// ids, the refusals that leave the model and its history untouched, and undo and redo of
// every tie back to equal models.
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "GeomKit.h"
#include "ShapeKit.h"
#include "znAtValues.h"
#include "znCurve.h"
#include "znCvBez3.h"
#include "znCvLine.h"
#include "znError.h"
#include "znLibProvider0.h"
#include "znPoint.h"
#include "znPtData.h"
#include "znSurface.h"

namespace {

using shapetest::EulerTest;
using topotest::Strings;

constexpr double kTol = 1e-6;

std::string Text(const znVector& v) {
    return std::to_string(v[0]) + " " + std::to_string(v[1]) + " " + std::to_string(v[2]);
}

znPoint PointAt(const znVector& at, double tol = kTol) {
    return znPoint(new znPtData(at), tol);
}

// A free-form curve between two positions, bulging off the straight segment.
znCurve BezierBetween(const znVector& a, const znVector& b, double tol = kTol) {
    const znVector up(0, 1, 0);
    return znCurve(new znCvBez3(a, a + up, b + up, b), tol);
}

znVector StartOf(const znCurve& c) {
    znVector v;
    c.StartPoint(&v);
    return v;
}
// The second control point tells the free-form curves of these tests apart.
std::string Bulge(const znCurve& c) {
    if (c.GeomData() == nullptr) return "none";
    znVector v;
    c.ControlPoint(&v, 1);
    return Text(v);
}
znVector EndOf(const znCurve& c) {
    znVector v;
    c.EndPoint(&v);
    return v;
}

// A handler type that notes the geometry-tie hooks it is given.
class TieSpy : public znAtInt {
  public:
    TieSpy(Strings* log) : znAtInt("_$TieSpy"), log_(log) {}
    int ValueType() const override { return -1; }
    void BeforeTieSurface(znFace*) override { log_->push_back("BeforeTieSurface"); }
    void AfterTieSurface(znFace*) override { log_->push_back("AfterTieSurface"); }
    void BeforeDetachSurface(znFace*) override { log_->push_back("BeforeDetachSurface"); }
    void AfterDetachSurface(znFace*) override { log_->push_back("AfterDetachSurface"); }
    void BeforeTieCurve(znEdge*) override { log_->push_back("BeforeTieCurve"); }
    void AfterTieCurve(znEdge*) override { log_->push_back("AfterTieCurve"); }
    void BeforeTiePoint(znVertex*) override { log_->push_back("BeforeTiePoint"); }
    void AfterTiePoint(znVertex*) override { log_->push_back("AfterTiePoint"); }

  private:
    Strings* log_;
};

// A shell whose vertices run along a chain of edges; the face is the shell's only face.
struct Chain {
    znShell* shell = nullptr;
    znFace* face = nullptr;
    std::vector<znVertex*> v;
    std::vector<znEdge*> e;
};

class EulerTieTest : public EulerTest {
  protected:
    void SetUp() override {
        EulerTest::SetUp();
        spy_ = znAtDataPtr(new TieSpy(&hooks_));
        zn_World->RegisterAttrType(spy_.Get());
        StartRecording();
        // v0 -(free-form)- v1 -(owned)- v2, in a shell whose surface kind lets class-2
        // curves in.
        main_ = MakeChain({{0, 0, 0}, {3, 0, 0}, {6, 0, 0}}, {true, false}, ZN_KIND_SS, 1);
        topo::CloseStep(model_);
        topo::OpenStep(model_);
        hooks_.clear();
    }

    znPoint* Registered(const znPoint& p) {
        auto* pt = new znPoint(p);
        B().Mpt(pt, model_);
        return pt;
    }
    znCurve* Registered(const znCurve& c) {
        auto* cv = new znCurve(c);
        B().Mcv(cv, model_);
        return cv;
    }
    znSurface* Registered(const znSurface& s) {
        auto* sf = new znSurface(s);
        B().Msf(sf, model_);
        return sf;
    }

    static znVector At(const znVertex* v) { return v->Point()->Position(); }

    // The edges get a free-form curve where freeForm says so and an owned one elsewhere;
    // shapeType (ZN_KIND_SS or ZN_KIND_CS) names the shape element the shell carries.
    Chain MakeChain(const std::vector<znVector>& at, const std::vector<bool>& freeForm,
                    int shapeType, int shapeKind) {
        Chain c;
        znHalfEdge* he = topo::MakeShell(model_);
        c.shell = he->Vertex()->Shell();
        c.face = he->Face();
        c.v.push_back(he->Vertex());
        for (std::size_t i = 1; i < at.size(); ++i) {
            const topo::EdgeMade m = topo::MakeEdgeVertex(he);
            c.v.push_back(m.vertex);
            c.e.push_back(m.edge);
            he = m.second;
        }
        for (std::size_t i = 0; i < at.size(); ++i)
            B().Tpt3(c.v[i], Registered(PointAt(at[i])));
        for (std::size_t i = 0; i < c.e.size(); ++i) {
            znEdge* e = c.e[i];
            const znCurve curve = freeForm[i] ? BezierBetween(At(e->FirstHalfEdge()->Vertex()),
                                                              At(e->SecondHalfEdge()->Vertex()))
                                              : znCurve();
            B().Tcv3(e, Registered(curve));
        }
        if (shapeType == ZN_KIND_SS) {
            znSs* ss = B().Mss(model_);
            B().Ttyss(ss, shapeKind);
            B().Tss(c.shell, ss);
        } else {
            znCs* cs = B().Mcs(model_);
            B().Ttycs(cs, shapeKind);
            B().Tcs(c.shell, cs);
        }
        return c;
    }

    // The curve of the free-form edge as it must be given: from its first vertex.
    znCurve FreeFormAlong(const znEdge* e, const znVector& bulge) const {
        const znVector a = At(e->FirstHalfEdge()->Vertex());
        const znVector b = At(e->SecondHalfEdge()->Vertex());
        return znCurve(new znCvBez3(a, a + bulge, b + bulge, b), kTol);
    }

    znAtDataPtr spy_;
    Strings hooks_;
    Chain main_;
};

// ---- points -----------------------------------------------------------------------------

TEST_F(EulerTieTest, TiePointWithTheVertexOwnPointReTiesItWithoutHooks) {
    znVertex* v = main_.v[1];
    znPoint* own = v->Point();
    const int start = RecordCount();
    const znPoint old = E().TiePoint(v, own);
    Strings tags = Tags();
    tags.erase(tags.begin(), tags.begin() + start);
    EXPECT_EQ(tags, (Strings{"DPT3", "TPT3"}));
    EXPECT_TRUE(hooks_.empty());
    EXPECT_EQ(v->Point(), own);
    EXPECT_EQ(own->Link(), v);
    EXPECT_EQ(old.Id(), 0);
    EXPECT_EQ(old.IsEqual(*own), 1);
}

TEST_F(EulerTieTest, TiePointDragsTheFreeFormEndAndLeavesOwnedCurvesAlone) {
    znVertex* v = main_.v[1];
    znPoint* own = v->Point();
    const int pointId = own->Id();
    znEdge* freeForm = main_.e[0];
    znEdge* owned = main_.e[1];
    znCurve* freeCurve = freeForm->Curve();
    znCurve* ownedCurve = owned->Curve();
    const int freeCurveId = freeCurve->Id();
    const znVector farEnd = At(main_.v[0]);
    const bool startsAtV = freeForm->FirstHalfEdge()->Vertex() == v;

    znPoint to = PointAt(znVector(3, 0, 2));
    const znPoint old = E().TiePoint(v, &to);

    EXPECT_EQ(hooks_, (Strings{"BeforeTiePoint", "AfterTiePoint"}));
    EXPECT_EQ(Text(old.Position()), Text(znVector(3, 0, 0)));
    ASSERT_EQ(v->Point(), own);
    EXPECT_EQ(own->Id(), pointId);
    EXPECT_EQ(Text(own->Position()), Text(znVector(3, 0, 2)));

    // The free-form curve keeps its element and its far end; its end at v follows v.
    ASSERT_EQ(freeForm->Curve(), freeCurve);
    EXPECT_EQ(freeCurve->Id(), freeCurveId);
    EXPECT_EQ(freeCurve->IsOwned(), 0);
    ASSERT_NE(freeCurve->GeomData(), nullptr);
    EXPECT_EQ(Text(startsAtV ? StartOf(*freeCurve) : EndOf(*freeCurve)), Text(znVector(3, 0, 2)));
    EXPECT_EQ(Text(startsAtV ? EndOf(*freeCurve) : StartOf(*freeCurve)), Text(farEnd));

    // The owned curve is computed from its vertices and is not re-tied.
    EXPECT_EQ(owned->Curve(), ownedCurve);
    EXPECT_EQ(ownedCurve->IsOwned(), 1);
    const Strings tags = Tags();
    EXPECT_EQ(std::count(tags.begin(), tags.end(), "DCV3"), 1) << "only the free-form edge";
    EXPECT_EQ(Check(), "");
}

// ---- curves -----------------------------------------------------------------------------

TEST_F(EulerTieTest, TieCurveKeepsTheElementAndReturnsTheOldGeometry) {
    znEdge* e = main_.e[0];
    znCurve* k = e->Curve();
    const int id = k->Id();
    const std::string oldBulge = Bulge(*k);
    znCurve next = FreeFormAlong(e, znVector(0, 0, 4));

    const znCurve old = E().TieCurve(e, &next);
    EXPECT_EQ(hooks_, (Strings{"BeforeTieCurve", "AfterTieCurve"}));
    EXPECT_EQ(e->Curve(), k);
    EXPECT_EQ(k->Id(), id);
    EXPECT_EQ(k->Link(), e);
    EXPECT_EQ(Bulge(*k), Bulge(next));
    EXPECT_EQ(old.Id(), 0);
    EXPECT_EQ(Bulge(old), oldBulge);

    // An empty curve leaves the edge with an owned one; its result is the free-form one.
    hooks_.clear();
    znCurve empty;
    const znCurve before = E().TieCurve(e, &empty);
    EXPECT_EQ(e->Curve(), k);
    EXPECT_EQ(k->IsOwned(), 1);
    EXPECT_EQ(Bulge(before), Bulge(next));

    // The owned curve gives an empty result and needs no hooks to be re-tied.
    hooks_.clear();
    const znCurve ownedOld = E().TieCurve(e, k);
    EXPECT_EQ(ownedOld.GeomData(), nullptr);
    EXPECT_TRUE(hooks_.empty());
    EXPECT_EQ(Check(), "");
}

// A tie goes through a detach and a tie of the same element; between them the faces must
// end up refreshed once, whatever the tie itself skips: the face's cached normal goes and the
// faces keep their structure.
TEST_F(EulerTieTest, TiesDropTheCachedNormalOfTheFacesAround) {
    struct Case {
        const char* name;
        std::function<void()> tie;
    };
    znPoint to = PointAt(At(main_.v[1]) + znVector(0, 0, 1));
    const Case cases[] = {
        {"point", [&] { E().TiePoint(main_.v[1], &to); }},
        {"curve",
         [&] {
             znCurve next = FreeFormAlong(main_.e[0], znVector(0, 0, 2));
             E().TieCurve(main_.e[0], &next);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        main_.face->OrFlags(znFace::kOutNrmCached);
        c.tie();
        EXPECT_EQ(main_.face->Flags() & znFace::kOutNrmCached, 0u);
        EXPECT_EQ(Check(), "");
    }
}

// ---- surfaces ---------------------------------------------------------------------------

TEST_F(EulerTieTest, TieSurfaceOfAnEmptySurfaceMakesItOwnedAndDetachReturnsEmpty) {
    znFace* f = main_.face;
    znSurface empty;
    E().TieSurface(f, &empty);
    ASSERT_NE(f->Surface(), nullptr);
    EXPECT_EQ(f->Surface()->IsOwned(), 1);
    EXPECT_EQ(hooks_, (Strings{"BeforeTieSurface", "AfterTieSurface"}));

    hooks_.clear();
    const znSurface old = E().DetachSurface(f);
    EXPECT_EQ(f->Surface(), nullptr);
    EXPECT_EQ(old.GeomData(), nullptr);
    EXPECT_EQ(old.IsOwned(), 0);
    EXPECT_EQ(hooks_, (Strings{"BeforeDetachSurface", "AfterDetachSurface"}));
    EXPECT_EQ(*model_->RingHeadForKind(ZN_KIND_SURFACE), nullptr);
}

// A face whose loop ring is headed by its hole: the tie keeps the loop of larger area
// outer, and the hole, which turns against it, is accepted as one.
TEST_F(EulerTest, TieSurfaceKeepsTheLargerLoopOuterWhenAHoleHeadsTheRing) {
    StartRecording();
    // A lamina through the corners, in a shell of its own; its half-edge leaving the first.
    const auto lamina = [](const std::vector<znVector>& corners) {
        znPoint first = PointAt(corners[0]);
        znHalfEdge* h0 = E().MakeSs(0, &first, nullptr);
        znHalfEdge* current = h0;
        for (std::size_t i = 1; i < corners.size(); ++i) {
            const znPoint p = PointAt(corners[i]);
            E().Mev(current, &p, nullptr);
            current = current->Prev();
        }
        E().Mef(current, h0, nullptr);
        return h0;
    };
    znHalfEdge* square = lamina({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}});
    // Clockwise where the square turns counterclockwise.
    znHalfEdge* hole = lamina({{1, 1, 0}, {1, 2, 0}, {2, 1, 0}});
    znFace* face = square->Face();
    znLoop* outer = face->OuterLoop();
    E().Kfmrh(face, hole->Loop());
    ASSERT_EQ(face->LoopRing(), hole->Loop());

    E().TieSurface(face, nullptr);
    EXPECT_EQ(face->OuterLoop(), outer);
    EXPECT_EQ(hole->Loop()->Orientation(), 2);
}

TEST_F(EulerTieTest, RetieSurfaceRefreshesTheFaceOwnSurfaceOnly) {
    znFace* f = main_.face;
    E().TieSurface(f, nullptr);
    znSurface* own = f->Surface();
    hooks_.clear();
    const int start = RecordCount();
    const znSurface result = E().RetieSurface(f, own);
    Strings tags = Tags();
    tags.erase(tags.begin(), tags.begin() + start);
    EXPECT_EQ(tags, (Strings{"DSF3", "TSF3"}));
    EXPECT_EQ(f->Surface(), own);
    EXPECT_EQ(own->IsOwned(), 1);
    EXPECT_EQ(result.GeomData(), nullptr);
    EXPECT_TRUE(hooks_.empty());
}

// Raw steps can leave a vertex without a point and an edge without a curve: a tie gives
// them new elements instead of detaching nothing.
TEST_F(EulerTieTest, BareVertexAndEdgeGetNewElementsThatUndoTakesAway) {
    const topo::EdgeMade m = topo::MakeEdgeVertex(topo::MakeShell(model_));
    topo::CloseStep(model_);
    const std::string before = Dump();

    topo::OpenStep(model_);
    znPoint a = PointAt(znVector(0, 0, 9));
    znPoint b = PointAt(znVector(1, 0, 9));
    EXPECT_EQ(E().TiePoint(m.vertex, &a).GeomData(), nullptr);
    EXPECT_EQ(E().TiePoint(m.first->Vertex(), &b).GeomData(), nullptr);
    znCurve c = FreeFormAlong(m.edge, znVector(0, 1, 0));
    EXPECT_EQ(E().TieCurve(m.edge, &c).GeomData(), nullptr);
    ASSERT_NE(m.edge->Curve(), nullptr);
    EXPECT_EQ(Bulge(*m.edge->Curve()), Bulge(c));
    EXPECT_EQ(Text(m.vertex->Point()->Position()), Text(znVector(0, 0, 9)));
    topo::CloseStep(model_);
    const std::string after = Dump();

    topo::UndoStep(model_);
    EXPECT_EQ(Dump(), before);
    topo::RedoStep(model_);
    EXPECT_EQ(Dump(), after);
    topo::OpenStep(model_);
}

// ---- refusals ---------------------------------------------------------------------------

TEST_F(EulerTieTest, EveryRefusalLeavesModelAndHistoryUntouched) {
    // Shells whose shape elements refuse class-2 curves, and a face that has a surface.
    const Chain ssZero = MakeChain({{0, 5, 0}, {1, 5, 0}}, {false}, ZN_KIND_SS, 0);
    const Chain csZero = MakeChain({{0, 7, 0}, {1, 7, 0}}, {false}, ZN_KIND_CS, 0);
    const Chain surfaced = MakeChain({{0, 9, 0}}, {}, ZN_KIND_SS, 2);
    B().Tsf3(surfaced.face, Registered(znSurface()));
    znModel other(zn_World);
    znHalfEdge* foreign = B().Mvfs(&other);
    topo::CloseStep(model_);
    topo::OpenStep(model_);

    znVertex* v = main_.v[1];
    znEdge* e = main_.e[0];
    const znVector a = At(e->FirstHalfEdge()->Vertex());
    const znVector b = At(e->SecondHalfEdge()->Vertex());
    znPoint empty;
    znPoint loosePoint = PointAt(znVector(1, 1, 1), 1e-5);
    znCurve looseCurve = BezierBetween(a, b, 2e-6);
    znCurve offStart = BezierBetween(a + znVector(0, 0, 1), b);
    znCurve offEnd = BezierBetween(a, b + znVector(0, 0, 1));
    znCurve line(new znCvLine(a, b), kTol);
    znCurve onSsZero = BezierBetween(At(ssZero.e[0]->FirstHalfEdge()->Vertex()),
                                     At(ssZero.e[0]->SecondHalfEdge()->Vertex()));
    znCurve onCsZero = BezierBetween(At(csZero.e[0]->FirstHalfEdge()->Vertex()),
                                     At(csZero.e[0]->SecondHalfEdge()->Vertex()));
    znSurface plane(new geomtest::SharedPlane);
    znSurface another;

    struct Refusal {
        const char* name;
        std::function<void()> call;
        int line;  // 0: the refusal of an operation not offered at this level
    };
    const Refusal refusals[] = {
        {"tie surface: no face", [&] { E().TieSurface(nullptr, nullptr); }, 385},
        {"tie surface: another model", [&] { E().TieSurface(foreign->Face(), nullptr); }, 385},
        {"tie surface: has one", [&] { E().TieSurface(surfaced.face, nullptr); }, 390},
        {"tie surface: curve-shape shell", [&] { E().TieSurface(csZero.face, nullptr); }, 397},
        {"tie surface: data at level 0", [&] { E().TieSurface(main_.face, &plane); }, 410},
        {"detach surface: no face", [&] { E().DetachSurface(nullptr); }, 434},
        {"detach surface: none", [&] { E().DetachSurface(main_.face); }, 439},
        {"retie surface: another", [&] { E().RetieSurface(surfaced.face, &another); }, 0},
        {"tie curve: no edge", [&] { E().TieCurve(nullptr, nullptr); }, 483},
        {"tie curve: shape kind 0", [&] { E().TieCurve(ssZero.e[0], &onSsZero); }, 509},
        {"tie curve: curve kind 0", [&] { E().TieCurve(csZero.e[0], &onCsZero); }, 514},
        {"tie curve: class 1 at level 0", [&] { E().TieCurve(e, &line); }, 529},
        {"tie curve: tolerance", [&] { E().TieCurve(e, &looseCurve); }, 541},
        {"tie curve: start off", [&] { E().TieCurve(e, &offStart); }, 553},
        {"tie curve: end off", [&] { E().TieCurve(e, &offEnd); }, 557},
        {"tie point: no vertex", [&] { E().TiePoint(nullptr, nullptr); }, 595},
        {"tie point: no data", [&] { E().TiePoint(v, &empty); }, 612},
        {"tie point: tolerance", [&] { E().TiePoint(v, &loosePoint); }, 617},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.name);
        const std::string before = Dump();
        const int records = RecordCount();
        if (r.line == 0) {
            EXPECT_THROW(r.call(), znErrNoModule);
        } else {
            try {
                r.call();
                ADD_FAILURE() << "accepted";
            } catch (const znErrInvEuler& err) {
                EXPECT_EQ(err.Line(), r.line);
            }
        }
        EXPECT_EQ(Dump(), before);
        EXPECT_EQ(RecordCount(), records);
        EXPECT_TRUE(hooks_.empty());
    }
    topo::DeleteShells(&other);
}

// A curve is taken exactly when each end coincides with its vertex's point as the
// intersection library judges two points: within the larger tolerance, by distance rather
// than by coordinate. Each offset moves the start away from the first vertex.
TEST_F(EulerTieTest, TieCurveTakesAnEndExactlyWhenItCoincidesWithTheVertexPoint) {
    znEdge* e = main_.e[0];
    const znPoint* p1 = e->FirstHalfEdge()->Vertex()->Point();
    const znVector a = At(e->FirstHalfEdge()->Vertex());
    const znVector b = At(e->SecondHalfEdge()->Vertex());
    struct Case {
        const char* name;
        znVector offset;
        bool taken;
    };
    const Case cases[] = {
        {"on the point", {0, 0, 0}, true},
        {"half the tolerance", {0, 0, 0.5e-6}, true},
        {"just inside", {0, 0.99e-6, 0}, true},
        {"just outside", {1.01e-6, 0, 0}, false},
        {"inside on each axis, outside by distance", {0.8e-6, 0.8e-6, 0}, false},
        {"inside by distance on a diagonal", {0.55e-6, 0.55e-6, 0.55e-6}, true},
        {"far off", {0, 0, 3e-6}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        znCurve curve = BezierBetween(a + c.offset, b);
        EXPECT_EQ(p1->Coincides(PointAt(a + c.offset), nullptr) == 1, c.taken);
        const std::string before = Dump();
        bool taken = true;
        try {
            E().TieCurve(e, &curve);
        } catch (const znErrInvEuler& err) {
            taken = false;
            EXPECT_EQ(err.Line(), 553);
        }
        EXPECT_EQ(taken, c.taken);
        if (!taken) {
            EXPECT_EQ(Dump(), before);
        }
        EXPECT_EQ(Check(), "");
    }
}

TEST_F(EulerTieTest, ClosedHistoryRefusesBeforeHooksOrChanges) {
    topo::CloseStep(model_);
    const std::string before = Dump();
    znPoint to = PointAt(znVector(3, 0, 2));
    EXPECT_THROW(E().TiePoint(main_.v[1], &to), znErrHstClosed);
    EXPECT_THROW(E().TieSurface(main_.face, nullptr), znErrHstClosed);
    EXPECT_EQ(Dump(), before);
    EXPECT_TRUE(hooks_.empty());
    topo::OpenStep(model_);
}

// ---- undo and redo ----------------------------------------------------------------------

TEST_F(EulerTieTest, UndoAndRedoOfEachTieGiveEqualModels) {
    struct Case {
        const char* name;
        std::function<void()> call;
        bool changes;  // re-ties of a face's or vertex's own element leave equal models
    };
    znPoint to = PointAt(znVector(3, 0, 2));
    znCurve empty;
    const Case cases[] = {
        {"tie point", [&] { E().TiePoint(main_.v[1], &to); }, true},
        {"tie own point", [&] { E().TiePoint(main_.v[0], main_.v[0]->Point()); }, false},
        {"tie curve",
         [&] {
             znCurve c = FreeFormAlong(main_.e[0], znVector(0, 0, 4));
             E().TieCurve(main_.e[0], &c);
         },
         true},
        {"tie empty curve", [&] { E().TieCurve(main_.e[0], &empty); }, true},
        {"tie curve on owned edge",
         [&] {
             znCurve c = FreeFormAlong(main_.e[1], znVector(0, 0, -1));
             E().TieCurve(main_.e[1], &c);
         },
         true},
        {"tie surface", [&] { E().TieSurface(main_.face, nullptr); }, true},
        {"retie surface", [&] { E().RetieSurface(main_.face, main_.face->Surface()); }, false},
        {"detach surface", [&] { E().DetachSurface(main_.face); }, true},
    };
    topo::CloseStep(model_);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string before = Dump();
        topo::OpenStep(model_);
        c.call();
        topo::CloseStep(model_);
        const std::string after = Dump();
        EXPECT_EQ(after != before, c.changes);
        EXPECT_EQ(Check(), "");
        topo::UndoStep(model_);
        EXPECT_EQ(Dump(), before);
        topo::RedoStep(model_);
        EXPECT_EQ(Dump(), after);
    }
    topo::OpenStep(model_);
}

}  // namespace
