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
#include <ostream>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

#include "CubeFixture.h"
#include "GroupKit.h"
#include "znAtValues.h"
#include "znCurve.h"
#include "znCvBez3.h"
#include "znError.h"
#include "znGroup.h"
#include "znMatrix.h"
#include "znPoint.h"
#include "znPtData.h"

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
    m.Scale(s);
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

// A Gregory cube of unit size with points at its corners, a free-form curve on its first
// edge, a points and a normals value on its top face, and a group; with a history, built in
// one closed step.
class FiniteTest : public EulerTest {
  public:
    // For the tables of cases.
    static znEuler0& Euler() { return E(); }
    static znBasic0& Raw() { return B(); }
    znModel* Model() const { return model_; }
    znShell* Shell() const { return cube_.shell; }
    znEdge* Edge() const { return cube_.shell->EdgeRing(); }
    znFace* Top() const { return cube_.top; }
    znHalfEdge* BottomHalfEdge() const { return cube_.bottom->OuterLoop()->FirstHalfEdge(); }
    znGroup* Group() const { return group_; }
    static znVector At(const znHalfEdge* he) { return he->Vertex()->Point()->Position(); }

  protected:
    void SetUp() override {
        EulerTest::SetUp();
        zn_World->RegisterAttrType(znAtDataPtr(new znAtPoints("G$Place")).Get());
        StartRecording();
        cube_ = topo::BuildCube(model_);
        for (std::size_t i = 0; i < cube_.vertices.size(); ++i) {
            auto* p = new znPoint(
                new znPtData(znVector(static_cast<double>(i & 1), static_cast<double>((i >> 1) & 1),
                                      static_cast<double>((i >> 2) & 1))),
                kTol);
            B().Mpt(p, model_);
            B().Tpt3(cube_.vertices[i], p);
        }
        znEdge* e = Edge();
        auto* c = new znCurve(
            CurveFrom(At(e->FirstHalfEdge()), At(e->SecondHalfEdge()), znVector(0, 0, 0.25)));
        B().Mcv(c, model_);
        B().Tcv3(e, c);
        // The other edges get the straight curves the Euler operators would give them: a
        // read refuses a shaped shell with an edge without curve.
        for (znEdge* straight = e->Next(); straight != nullptr; straight = straight->Next()) {
            auto* blank = new znCurve;
            B().Mcv(blank, model_);
            B().Tcv3(straight, blank);
        }
        // A Gregory shell: one that takes free-form curves and can be read back.
        znSs* ss = B().Mss(model_);
        B().Ttyss(ss, 1);
        B().Tss(cube_.shell, ss);
        B().Setat(cube_.top, ValueOf<znAtPoints>("F@PgmPnt", znVector(0.5, 0.5, 1)).Get());
        B().Setat(cube_.top, ValueOf<znAtNormals>("F@PgmNrm", znVector(0, 0, 1)).Get());
        group_ = B().Gengrp(model_);
        topo::CloseStep(model_);
    }
    void TearDown() override {
        grouptest::DropGroups(model_);
        EulerTest::TearDown();
    }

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

    topo::CubeParts cube_;
    znGroup* group_ = nullptr;
};

using Op = std::function<void(FiniteTest&)>;

// One refusal: after the setup, which must succeed, the operation must throw the error.
struct Refusal {
    const char* name;
    Op setup;  // may be empty
    Op op;
    const std::type_info* error;
};

std::string NameOf(const ::testing::TestParamInfo<Refusal>& info) {
    return info.param.name;
}

void PrintTo(const Refusal& row, std::ostream* out) {
    *out << row.name;
}

const std::type_info* const kEuler = &typeid(znErrInvEuler);
const std::type_info* const kMatrix = &typeid(znErrInvMatrix);
const std::type_info* const kBasic = &typeid(znErrInvBasic);

class RefusalTest : public FiniteTest, public ::testing::WithParamInterface<Refusal> {};

// The operation throws the row's error class and leaves the model and the open step's
// records as the setup left them.
TEST_P(RefusalTest, ChangesNothing) {
    const Refusal& row = GetParam();
    topo::OpenStep(model_);
    if (row.setup) row.setup(*this);
    const std::string before = State();
    const int records = RecordCount();
    try {
        row.op(*this);
        ADD_FAILURE() << "not refused";
    } catch (const znError& e) {
        EXPECT_EQ(typeid(e), *row.error) << typeid(e).name() << " " << e.File() << " " << e.Line();
    }
    EXPECT_EQ(State(), before);
    EXPECT_EQ(RecordCount(), records);
    topo::CloseStep(model_);
}

const znVector kZ(0, 0, 1);

Op Move(const znVector& v) {
    return [v](FiniteTest& t) { t.Euler().MoveShell(t.Shell(), v); };
}

Op Scale(double f) {
    return [f](FiniteTest& t) { t.Euler().ScaleShell(t.Shell(), znVector(), f); };
}

Op Transform(const znMatrix& m) {
    return [m](FiniteTest& t) { t.Euler().TransformShell(t.Shell(), m); };
}

Op TransformGroup(const znMatrix& m) {
    return [m](FiniteTest& t) { t.Euler().TransformGroup(t.Group(), m); };
}

// A value of the name on the face (group, shell), set through the Euler module.
template <class Value, class T>
Op SetOn(znElem* (*where)(FiniteTest&), const char* name, const T& v) {
    return [where, name, v](FiniteTest& t) {
        t.Euler().SetAttribute(where(t), ValueOf<Value>(name, v).Get());
    };
}

znElem* TopOf(FiniteTest& t) {
    return t.Top();
}

const Refusal kShellMotions[] = {
    {"MoveByNaN", {}, Move(znVector(kNaN, 0, 0)), kEuler},
    {"MoveByInfinity", {}, Move(znVector(0, -kInf, 0)), kEuler},
    {"MoveBy1e308Twice", Move(znVector(1e308, 0, 0)), Move(znVector(1e308, 0, 0)), kEuler},
    {"RotateAboutAnInfinitePoint",
     {},
     [](FiniteTest& t) { t.Euler().RotateShell(t.Shell(), znVector(kInf, 0, 0), kZ, 1.0); },
     kEuler},
    {"RotateByNaN",
     {},
     [](FiniteTest& t) { t.Euler().RotateShell(t.Shell(), znVector(), kZ, kNaN); },
     kEuler},
    {"HalfTurnAboutAnAxisAtTheEdgeOfTheRange",
     {},
     [](FiniteTest& t) { t.Euler().RotateShell(t.Shell(), znVector(1.7e308, 0, 0), kZ, M_PI); },
     kEuler},
    // The matrix code could not build the scale that undoes it.
    {"ScaleBy1e200", {}, Scale(1e200), kEuler},
    {"ScaleByInfinity", {}, Scale(kInf), kEuler},
    {"ScaleBy1e8AShellOutAt1e301", Move(znVector(0, 0, 1e301)), Scale(1e8), kEuler},
    {"ScaleAboutAnInfiniteCentre",
     {},
     [](FiniteTest& t) { t.Euler().ScaleShell(t.Shell(), znVector(0, kInf, 0), 2.0); },
     kEuler},
    {"MirrorInAPlaneThroughNaN",
     {},
     [](FiniteTest& t) { t.Euler().MirrorShell(t.Shell(), znVector(kNaN, 0, 0), kZ); },
     kEuler},
    {"MirrorInAPlaneAtTheEdgeOfTheRange",
     {},
     [](FiniteTest& t) { t.Euler().MirrorShell(t.Shell(), znVector(0, 0, 1e308), kZ); },
     kEuler},
    {"TransformByNaN", {}, Transform(WithElement(1, 0, kNaN)), kMatrix},
    {"TransformByAnInfiniteTranslation", {}, Transform(WithElement(3, 1, kInf)), kMatrix},
    {"TransformByScale1e5AShellOutAt1e305", Move(znVector(1e305, 0, 0)), Transform(Scaled(1e5)),
     kEuler},
    // Its inverse, by which undo transforms, does not invert in its turn.
    {"TransformByScale1e10", {}, Transform(Scaled(1e10)), kEuler},
    // Besides the points a motion counts the curve data and the attribute values.
    {"ControlPointMovedPastTheRange",
     [](FiniteTest& t) {
         const znEdge* e = t.Edge();
         znCurve far = CurveFrom(t.At(e->FirstHalfEdge()), t.At(e->SecondHalfEdge()),
                                 znVector(1.5e308, 0, 0));
         t.Euler().TieCurve(t.Edge(), &far);
     },
     Move(znVector(1e308, 0, 0)), kEuler},
    {"NormalScaledPastTheRange", SetOn<znAtNormals>(TopOf, "F@PgmNrm", znVector(0, 0, 1e301)),
     Scale(1e8), kEuler},
    {"PointValueMovedPastTheRange", SetOn<znAtPoints>(TopOf, "F@PgmPnt", znVector(1.7e308, 0, 0)),
     Move(znVector(1e308, 0, 0)), kEuler},
};
INSTANTIATE_TEST_SUITE_P(ShellMotions, RefusalTest, ::testing::ValuesIn(kShellMotions), NameOf);

const Refusal kGroupTransforms[] = {
    {"NaN", {}, TransformGroup(WithElement(0, 1, kNaN)), kMatrix},
    {"InfiniteTranslation", {}, TransformGroup(WithElement(3, 2, kInf)), kMatrix},
    {"InfiniteTranslationOfAPlacedGroup", TransformGroup(grouptest::Moved(1, 2, 3)),
     TransformGroup(WithElement(3, 0, -kInf)), kMatrix},
    {"CompositionThatOverflows", TransformGroup(grouptest::Moved(1e308, 0, 0)),
     TransformGroup(grouptest::Moved(1e308, 0, 0)), kMatrix},
    // Undo, dismantling and saving invert the placement's inverse again.
    {"ScaleWhoseInverseDoesNotInvert", {}, TransformGroup(Scaled(1e200)), kMatrix},
    {"ValueMovedPastTheRange",
     SetOn<znAtPoints>([](FiniteTest& t) -> znElem* { return t.Group(); }, "G$Place",
                       znVector(1.7e308, 0, 0)),
     TransformGroup(grouptest::Moved(1e308, 0, 0)), kMatrix},
    // The raw slot, which undo, redo and files replay, refuses a composition that overflows.
    {"RawCompositionThatOverflows", TransformGroup(grouptest::Moved(1e308, 0, 0)),
     [](FiniteTest& t) { t.Raw().Trsgrp(t.Group(), grouptest::Moved(1e308, 0, 0)); }, kBasic},
    {"RawNaN",
     {},
     [](FiniteTest& t) { t.Raw().Trsgrp(t.Group(), WithElement(2, 2, kNaN)); },
     kBasic},
};
INSTANTIATE_TEST_SUITE_P(GroupTransforms, RefusalTest, ::testing::ValuesIn(kGroupTransforms),
                         NameOf);

const znVector kNaNBend(0, kNaN, 0);

const Refusal kArguments[] = {
    {"SurfaceShellAtNaN",
     {},
     [](FiniteTest& t) {
         znPoint p = PointAt(znVector(kNaN, 0, 0));
         t.Euler().MakeSs(0, &p, nullptr);
     },
     kEuler},
    {"CurveShellAtAPointOfInfiniteTolerance",
     {},
     [](FiniteTest& t) {
         znPoint p = PointAt(znVector(), kInf);
         t.Euler().MakeCs(0, &p);
     },
     kEuler},
    {"EdgeToAnInfinitePoint",
     {},
     [](FiniteTest& t) {
         znPoint p = PointAt(znVector(0, kInf, 0));
         t.Euler().Mev(t.BottomHalfEdge(), &p, nullptr);
     },
     kEuler},
    {"EdgeToAPointOfInfiniteTolerance",
     {},
     [](FiniteTest& t) {
         znPoint p = PointAt(znVector(3, 0, 0), kInf);
         t.Euler().Mev(t.BottomHalfEdge(), &p, nullptr);
     },
     kEuler},
    {"EdgeAlongACurveWithNaN",
     {},
     [](FiniteTest& t) {
         const znVector to(3, 0, 0);
         znPoint p = PointAt(to);
         const znCurve c = CurveFrom(t.At(t.BottomHalfEdge()), to, kNaNBend);
         t.Euler().Mev(t.BottomHalfEdge(), &p, &c);
     },
     kEuler},
    {"EdgeSplitAtNaN",
     {},
     [](FiniteTest& t) {
         znPoint p = PointAt(znVector(0, 0, kNaN));
         t.Euler().Mve(t.BottomHalfEdge(), &p);
     },
     kEuler},
    {"FaceCutAlongACurveWithNaN",
     {},
     [](FiniteTest& t) {
         znHalfEdge* he = t.BottomHalfEdge();
         znHalfEdge* across = he->Next()->Next();
         const znCurve c = CurveFrom(t.At(he), t.At(across), kNaNBend);
         t.Euler().Mef(he, across, &c);
     },
     kEuler},
    {"EdgeOfItsOwnAlongACurveWithNaN",
     {},
     [](FiniteTest& t) {
         const znCurve c = CurveFrom(znVector(5, 0, 0), znVector(6, 0, 0), kNaNBend);
         t.Euler().MakeEdge(nullptr, nullptr, &c, nullptr, nullptr, -1, 0);
     },
     kEuler},
    {"VertexTiedToNaN",
     {},
     [](FiniteTest& t) {
         znPoint p = PointAt(znVector(kNaN, kNaN, kNaN));
         t.Euler().TiePoint(t.BottomHalfEdge()->Vertex(), &p);
     },
     kEuler},
    {"EdgeTiedToACurveWithNaN",
     {},
     [](FiniteTest& t) {
         const znEdge* e = t.Edge();
         znCurve c = CurveFrom(t.At(e->FirstHalfEdge()), t.At(e->SecondHalfEdge()), kNaNBend);
         t.Euler().TieCurve(t.Edge(), &c);
     },
     kEuler},
    {"NormalWithNaN", {}, SetOn<znAtNormals>(TopOf, "F@PgmNrm", kNaNBend), kEuler},
    {"InfiniteReal",
     {},
     [](FiniteTest& t) {
         t.Euler().SetAttribute(t.Shell(), ValueOf<znAtReal>("S@RndFact", kInf).Get());
     },
     kEuler},
    {"VectorChangedToNaN",
     {},
     [](FiniteTest& t) {
         t.Euler().ChangeAttribute(t.BottomHalfEdge(),
                                   ValueOf<znAtVector>("H@RndFact", kNaNBend).Get(), 0, 0);
     },
     kEuler},
    {"InfiniteScale", {}, [](FiniteTest& t) { t.Euler().SetScale(t.Model(), kInf, 0); }, kEuler},
    {"NaNScale", {}, [](FiniteTest& t) { t.Euler().SetScale(t.Model(), kNaN, 1); }, kEuler},
    {"RescaleBy1e300AShellOutAt1e10", Move(znVector(1e10, 0, 0)),
     [](FiniteTest& t) { t.Euler().SetScale(t.Model(), 1e-300, 1); }, kEuler},
    {"InfiniteTolerance",
     {},
     [](FiniteTest& t) { t.Euler().SetTolerance(t.Model(), kInf); },
     kEuler},
    {"NaNTolerance", {}, [](FiniteTest& t) { t.Euler().SetTolerance(t.Model(), kNaN); }, kEuler},
};
INSTANTIATE_TEST_SUITE_P(Arguments, RefusalTest, ::testing::ValuesIn(kArguments), NameOf);

// A scale so far from the old one that the ratio underflows would collapse the geometry to
// the origin beyond undoing.
TEST_F(FiniteTest, RescaleByARatioThatUnderflowsIsRefused) {
    E().SetScale(model_, 1e-300, 0);
    const std::string before = Dump();
    const znHistory* history = model_->History();
    EXPECT_THROW(E().SetScale(model_, 1e300, 1), znErrInvEuler);
    EXPECT_EQ(Dump(), before);
    EXPECT_EQ(model_->History(), history);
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
    // Saves the model in both encodings and reads it back; the binary file gives back the
    // same numbers (the text keeps 16 digits, which not every number survives).
    void ExpectReadsBack() {
        for (int text : {1, 0}) {
            SCOPED_TRACE(text);
            E().SaveModel(model_, path_.c_str(), text, 1, 0);
            znModel* read = E().LoadModel(path_.c_str(), nullptr, nullptr);
            if (text == 0) {
                EXPECT_EQ(topo::DumpStructure(*read), Structure());
            }
            E().DeleteModel(read, nullptr);
        }
    }

    std::string dir_;
    std::string path_;
};

TEST_F(FiniteFileTest, ModelsAtTheEdgeOfTheFiniteRangeSaveAndReadBack) {
    // Without rescaling only the number changes; with it the unit cube grows to 1e300.
    for (int rescale : {0, 1}) {
        SCOPED_TRACE(rescale);
        E().SetScale(model_, 1e-300, rescale);
        ExpectReadsBack();
        E().SetScale(model_, 1.0, rescale);
    }
    topo::OpenStep(model_);
    E().MoveShell(Shell(), znVector(-1e308, 0, 1e308));
    topo::CloseStep(model_);
    ExpectReadsBack();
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
        shells.Append(Shell());
        EXPECT_THROW(E().SaveShells(shells, path_.c_str(), text, 1), znErrInvFormat);
        EXPECT_EQ(Slurp(path_), old);
        EXPECT_EQ(Entries(dir_), std::vector<std::string>{"model.dmd"});
        EXPECT_EQ(zn_World->CurrentModel(), model_);
        EXPECT_EQ(Check(), "");
    }
    // The failed saves changed nothing: without the value the model is as it was and saves
    // (its history, which can still redo the value, cannot).
    topo::UndoStep(model_);
    EXPECT_EQ(Dump(), before);
    EXPECT_THROW(E().SaveModel(model_, path_.c_str(), 0, 1, 1), znErrInvFormat);
    E().SaveModel(model_, path_.c_str(), 0, 1, 0);
    EXPECT_NE(Slurp(path_), old);
}

}  // namespace
