// Numbers that are not finite never enter a model through the validating entries: arguments
// that are not finite are refused, and so are shell, group and model changes whose results
// would not be, before anything changes. The writer refuses to write such a number, so a
// model that holds one (made through the raw primitives) fails to save and the old file
// stays; a model at the edge of the finite range saves and reads back.
#include <dirent.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

#include "CubeFixture.h"
#include "GeomKit.h"
#include "GroupKit.h"
#include "znAtValues.h"
#include "znCurve.h"
#include "znCvBez3.h"
#include "znError.h"
#include "znGroup.h"
#include "znHstOp.h"
#include "znMatrix.h"
#include "znPoint.h"
#include "znPtData.h"
#include "znSurface.h"

namespace {

using shapetest::EulerTest;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kTol = 1e-6;

template <class Value, class T>
znAtDataPtr ValueOf(const char* name, const T& v) {
    znAtDataPtr value(new Value(name));
    value->SetValues(&v, 1);
    return value;
}

znMatrix Scaled(double s) {
    znMatrix m;
    for (int i = 0; i < 3; ++i)
        m.Element(i, i) = s;
    m.SetFlags(0, 0);
    return m;
}

znMatrix WithElement(int i, int j, double v) {
    znMatrix m;
    m.Element(i, j) = v;
    m.SetFlags(0, 0);
    return m;
}

znPoint PointAt(const znVector& p, double tol = kTol) {
    return znPoint(new znPtData(p), tol);
}

// A cubic from a to b with its inner control points at a + bend and b + bend.
znCurve CurveFrom(const znVector& a, const znVector& b, const znVector& bend) {
    return znCurve(new znCvBez3(a, a + bend, b + bend, b), kTol);
}

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> Entries(const std::string& dir) {
    std::vector<std::string> names;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (const dirent* e = ::readdir(d)) {
            const std::string name = e->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        ::closedir(d);
    }
    return names;
}

// A cube of unit size with points at its corners, a free-form curve on its first edge, a
// points and a normals value on its top face; with a history, built in one closed step.
class FiniteTest : public EulerTest {
  protected:
    void SetUp() override {
        EulerTest::SetUp();
        zn_World->RegisterAttrType(znAtDataPtr(new znAtPoints("G$Place")).Get());
        StartRecording();
        cube_ = topo::BuildCube(model_);
        for (std::size_t i = 0; i < cube_.vertices.size(); ++i) {
            auto* p = new znPoint(new znPtData(znVector(static_cast<double>(i & 1),
                                                        static_cast<double>((i >> 1) & 1),
                                                        static_cast<double>((i >> 2) & 1))),
                                  kTol);
            B().Mpt(p, model_);
            B().Tpt3(cube_.vertices[i], p);
        }
        znEdge* e = Edge();
        auto* c = new znCurve(CurveFrom(At(e->FirstHalfEdge()), At(e->SecondHalfEdge()),
                                        znVector(0, 0, 0.25)));
        B().Mcv(c, model_);
        B().Tcv3(e, c);
        B().Setat(cube_.top, ValueOf<znAtPoints>("F@PgmPnt", znVector(0.5, 0.5, 1)).Get());
        B().Setat(cube_.top, ValueOf<znAtNormals>("F@PgmNrm", znVector(0, 0, 1)).Get());
        topo::CloseStep(model_);
    }
    void TearDown() override {
        grouptest::DropGroups(model_);
        EulerTest::TearDown();
    }

    znShell* Shell() const { return cube_.shell; }
    znEdge* Edge() const { return cube_.shell->EdgeRing(); }
    static znVector At(const znHalfEdge* he) { return he->Vertex()->Point()->Position(); }

    // The dump and the groups' matrices, which the dump only names.
    std::string State() const {
        std::ostringstream s;
        s << Dump();
        s.precision(17);
        for (znGroup* g = model_->FirstGroup(); g != nullptr; g = g->Next()) {
            if (const znMatrix* t = g->Transform()) {
                for (int k = 0; k < 16; ++k)
                    s << ' ' << t->Data()[k] << ' ' << g->Inverse()->Data()[k];
            }
        }
        return s.str();
    }

    struct Refusal {
        const char* what;
        std::function<void()> setup;  // may be empty; must succeed
        std::function<void()> op;     // must be refused
        const std::type_info& error;
    };
    // Each row runs in a cancellable step: after its setup the operation must throw the
    // row's error class and leave the model and the step's records as they were; the
    // cancel then takes the setup back.
    void ExpectRefusals(const std::vector<Refusal>& rows) {
        const std::string base = State();
        for (const Refusal& row : rows) {
            SCOPED_TRACE(row.what);
            zn_World->HistoryOps()->Open(model_, 1);
            if (row.setup) row.setup();
            const std::string before = State();
            const int records = RecordCount();
            try {
                row.op();
                ADD_FAILURE() << "not refused";
            } catch (const znError& e) {
                EXPECT_EQ(typeid(e), row.error)
                    << typeid(e).name() << " " << e.File() << " " << e.Line();
            }
            EXPECT_EQ(State(), before);
            EXPECT_EQ(RecordCount(), records);
            zn_World->HistoryOps()->Cancel(model_);
            ASSERT_EQ(State(), base);
        }
    }

    topo::CubeParts cube_;
};

const std::type_info& kEuler = typeid(znErrInvEuler);
const std::type_info& kMatrix = typeid(znErrInvMatrix);
const std::type_info& kBasic = typeid(znErrInvBasic);

TEST_F(FiniteTest, ShellMotionsWhoseResultsWouldNotBeFiniteAreRefused) {
    const znVector z(0, 0, 1);
    const auto move = [&](const znVector& v) { return [this, v] { E().MoveShell(Shell(), v); }; };
    const auto scale = [&](double f) {
        return [this, f] { E().ScaleShell(Shell(), znVector(), f); };
    };
    ExpectRefusals({
        {"move by a NaN", {}, move(znVector(kNaN, 0, 0)), kEuler},
        {"move by an infinity", {}, move(znVector(0, -kInf, 0)), kEuler},
        {"move by 1e308 twice", move(znVector(1e308, 0, 0)), move(znVector(1e308, 0, 0)),
         kEuler},
        {"rotate about an infinite point", {},
         [&] { E().RotateShell(Shell(), znVector(kInf, 0, 0), z, 1.0); }, kEuler},
        {"rotate by a NaN angle", {}, [&] { E().RotateShell(Shell(), znVector(), z, kNaN); },
         kEuler},
        {"half turn about an axis at the edge of the range", {},
         [&] { E().RotateShell(Shell(), znVector(1.7e308, 0, 0), z, M_PI); }, kEuler},
        {"scale by 1e200, whose inverse cannot be built", {}, scale(1e200), kEuler},
        {"scale by an infinity", {}, scale(kInf), kEuler},
        {"scale by 1e8 a shell out at 1e301", move(znVector(0, 0, 1e301)), scale(1e8), kEuler},
        {"scale about an infinite centre", {},
         [&] { E().ScaleShell(Shell(), znVector(0, kInf, 0), 2.0); }, kEuler},
        {"mirror in a plane through a NaN", {},
         [&] { E().MirrorShell(Shell(), znVector(kNaN, 0, 0), z); }, kEuler},
        {"mirror in a plane at the edge of the range", {},
         [&] { E().MirrorShell(Shell(), znVector(0, 0, 1e308), z); }, kEuler},
        {"transform by a matrix with a NaN", {},
         [&] { E().TransformShell(Shell(), WithElement(1, 0, kNaN)); }, kMatrix},
        {"transform by an infinite translation", {},
         [&] { E().TransformShell(Shell(), WithElement(3, 1, kInf)); }, kMatrix},
        {"transform by a scale of 1e5 a shell out at 1e305", move(znVector(1e305, 0, 0)),
         [&] { E().TransformShell(Shell(), Scaled(1e5)); }, kEuler},
        // What the motion counts besides the points: curve data and attribute values.
        {"a control point that the move would take past the range",
         [&] {
             const znEdge* e = Edge();
             znCurve far = CurveFrom(At(e->FirstHalfEdge()), At(e->SecondHalfEdge()),
                                     znVector(1.5e308, 0, 0));
             E().TieCurve(Edge(), &far);
         },
         move(znVector(1e308, 0, 0)), kEuler},
        {"a normals value that the scale would take past the range",
         [&] {
             E().SetAttribute(cube_.top,
                              ValueOf<znAtNormals>("F@PgmNrm", znVector(0, 0, 1e301)).Get());
         },
         scale(1e8), kEuler},
        {"a points value that the move would take past the range",
         [&] {
             E().SetAttribute(cube_.top,
                              ValueOf<znAtPoints>("F@PgmPnt", znVector(1.7e308, 0, 0)).Get());
         },
         move(znVector(1e308, 0, 0)), kEuler},
        // The raw slots, which undo and redo replay, refuse the same.
        {"raw move by 1e308 twice", [&] { B().Mvshl(Shell(), znVector(1e308, 0, 0)); },
         [&] { B().Mvshl(Shell(), znVector(1e308, 0, 0)); }, kBasic},
        {"raw transform by a scale of 1e5 a shell out at 1e305",
         [&] { B().Mvshl(Shell(), znVector(1e305, 0, 0)); },
         [&] { B().Trsshl(Shell(), Scaled(1e5)); }, kBasic},
    });
}

TEST_F(FiniteTest, GroupTransformsThatAreNotFiniteAreRefused) {
    topo::OpenStep(model_);
    znGroup* g = E().MakeGroup();
    topo::CloseStep(model_);
    const auto transform = [&](const znMatrix& m) {
        return [this, g, m] { E().TransformGroup(g, m); };
    };
    ExpectRefusals({
        {"a NaN element", {}, transform(WithElement(0, 1, kNaN)), kMatrix},
        {"an infinite translation", {}, transform(WithElement(3, 2, kInf)), kMatrix},
        {"an infinite translation on a placed group", transform(grouptest::Moved(1, 2, 3)),
         transform(WithElement(3, 0, -kInf)), kMatrix},
        {"a scale of 1e200 composed twice", transform(Scaled(1e200)), transform(Scaled(1e200)),
         kMatrix},
        {"a group value that the scale would take past the range",
         [&] { E().SetAttribute(g, ValueOf<znAtPoints>("G$Place", znVector(1e300, 0, 0)).Get()); },
         transform(Scaled(1e9)), kMatrix},
        {"raw composition of a scale of 1e200 twice", transform(Scaled(1e200)),
         [&] { B().Trsgrp(g, Scaled(1e200)); }, kBasic},
    });
}

TEST_F(FiniteTest, GeometryAndValuesThatAreNotFiniteAreRefused) {
    znHalfEdge* he = cube_.bottom->OuterLoop()->FirstHalfEdge();
    const znVector from = At(he);
    const znVector nanBend(0, kNaN, 0);
    ExpectRefusals({
        {"surface shell at a NaN", {},
         [&] {
             znPoint p = PointAt(znVector(kNaN, 0, 0));
             E().MakeSs(0, &p, nullptr);
         },
         kEuler},
        {"curve shell at a point of infinite tolerance", {},
         [&] {
             znPoint p = PointAt(znVector(), kInf);
             E().MakeCs(0, &p);
         },
         kEuler},
        {"edge to an infinite point", {},
         [&] {
             znPoint p = PointAt(znVector(0, kInf, 0));
             E().Mev(he, &p, nullptr);
         },
         kEuler},
        {"edge to a point of infinite tolerance", {},
         [&] {
             znPoint p = PointAt(znVector(3, 0, 0), kInf);
             E().Mev(he, &p, nullptr);
         },
         kEuler},
        {"edge along a curve with a NaN control point", {},
         [&] {
             const znVector to(3, 0, 0);
             znPoint p = PointAt(to);
             const znCurve c = CurveFrom(from, to, nanBend);
             E().Mev(he, &p, &c);
         },
         kEuler},
        {"edge split at a NaN", {},
         [&] {
             znPoint p = PointAt(znVector(0, 0, kNaN));
             E().Mve(he, &p);
         },
         kEuler},
        {"face cut along a curve with a NaN control point", {},
         [&] {
             znHalfEdge* across = he->Next()->Next();
             const znCurve c = CurveFrom(from, At(across), nanBend);
             E().Mef(he, across, &c);
         },
         kEuler},
        {"edge of its own along a curve with a NaN control point", {},
         [&] {
             const znCurve c = CurveFrom(znVector(5, 0, 0), znVector(6, 0, 0), nanBend);
             E().MakeEdge(nullptr, nullptr, &c, nullptr, nullptr, -1, 0);
         },
         kEuler},
        {"vertex tied to a NaN", {},
         [&] {
             znPoint p = PointAt(znVector(kNaN, kNaN, kNaN));
             E().TiePoint(he->Vertex(), &p);
         },
         kEuler},
        {"edge tied to a curve with a NaN control point", {},
         [&] {
             const znEdge* e = Edge();
             znCurve c = CurveFrom(At(e->FirstHalfEdge()), At(e->SecondHalfEdge()), nanBend);
             E().TieCurve(Edge(), &c);
         },
         kEuler},
        {"a normals value with a NaN", {},
         [&] {
             E().SetAttribute(cube_.top, ValueOf<znAtNormals>("F@PgmNrm", nanBend).Get());
         },
         kEuler},
        {"a real value that is infinite", {},
         [&] { E().SetAttribute(Shell(), ValueOf<znAtReal>("S@RndFact", kInf).Get()); }, kEuler},
        {"a vector value changed to a NaN", {},
         [&] {
             E().ChangeAttribute(he, ValueOf<znAtVector>("H@RndFact", nanBend).Get(), 0, 0);
         },
         kEuler},
        {"scale infinite", {}, [&] { E().SetScale(model_, kInf, 0); }, kEuler},
        {"scale NaN", {}, [&] { E().SetScale(model_, kNaN, 1); }, kEuler},
        {"rescale by 1e300 a shell out at 1e10",
         [&] { E().MoveShell(Shell(), znVector(1e10, 0, 0)); },
         [&] { E().SetScale(model_, 1e-300, 1); }, kEuler},
        {"tolerance infinite", {}, [&] { E().SetTolerance(model_, kInf); }, kEuler},
        {"tolerance NaN", {}, [&] { E().SetTolerance(model_, kNaN); }, kEuler},
    });
}

// Saves to a folder of its own, so that anything a failed save leaves beside the file shows.
class FiniteFileTest : public FiniteTest {
  protected:
    void SetUp() override {
        FiniteTest::SetUp();
        char pattern[] = "/tmp/zn_finite_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = pattern;
        path_ = dir_ + "/model.dmd";
    }
    void TearDown() override {
        for (const std::string& name : Entries(dir_))
            std::remove((dir_ + "/" + name).c_str());
        ::rmdir(dir_.c_str());
        FiniteTest::TearDown();
    }
    // The model read back from the file, compared with the model and deleted again.
    void ExpectReadsBack(int text) {
        SCOPED_TRACE(text);
        E().SaveModel(model_, path_.c_str(), text, 1, 0);
        znModel* read = E().LoadModel(path_.c_str(), nullptr, nullptr);
        EXPECT_EQ(topo::DumpStructure(*read), Structure());
        E().DeleteModel(read, nullptr);
    }

    std::string dir_;
    std::string path_;
};

TEST_F(FiniteFileTest, ModelsAtTheEdgeOfTheFiniteRangeSaveAndReadBack) {
    // Without rescaling only the number changes; with it the unit cube grows to 1e300.
    for (int rescale : {0, 1}) {
        SCOPED_TRACE(rescale);
        E().SetScale(model_, 1e-300, rescale);
        ExpectReadsBack(1);
        ExpectReadsBack(0);
        E().SetScale(model_, 1.0, rescale);
    }
    topo::OpenStep(model_);
    E().MoveShell(Shell(), znVector(-1e308, 0, 1e308));
    topo::CloseStep(model_);
    ExpectReadsBack(1);
    ExpectReadsBack(0);
}

TEST_F(FiniteFileTest, SaveOfANumberThatIsNotFiniteFailsAndKeepsTheOldFile) {
    E().SaveModel(model_, path_.c_str(), 1, 1, 1);
    const std::string old = Slurp(path_);
    const std::string before = Dump();
    // The raw primitives check nothing: a NaN point value on a face of the shell, which the
    // dump could not show either.
    topo::OpenStep(model_);
    B().Setat(cube_.bottom, ValueOf<znAtPoints>("F@PgmPnt", znVector(0, kNaN, 0)).Get());
    topo::CloseStep(model_);
    for (int text : {1, 0}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(E().SaveModel(model_, path_.c_str(), text, 1, 1), znErrInvFormat);
        EXPECT_THROW(E().SaveModel(model_, path_.c_str(), text, 0, 0), znErrInvFormat);
        znArray<znShell*> shells;
        shells.Add(Shell());
        EXPECT_THROW(E().SaveShells(shells, path_.c_str(), text, 1), znErrInvFormat);
        EXPECT_EQ(Slurp(path_), old);
        EXPECT_EQ(Entries(dir_), std::vector<std::string>{"model.dmd"});
        EXPECT_EQ(zn_World->CurrentModel(), model_);
        EXPECT_EQ(Check(), "");
    }
    // The failed saves changed nothing: without the value the model is as it was and saves.
    topo::UndoStep(model_);
    EXPECT_EQ(Dump(), before);
    E().SaveModel(model_, path_.c_str(), 0, 1, 1);
    EXPECT_NE(Slurp(path_), old);
}

}  // namespace
