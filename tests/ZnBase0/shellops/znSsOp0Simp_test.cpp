// Shell simplification: shrunk edges removed and the shell sewn again (mode 0), faces on
// one surface merged and vertices of two edges removed where the edges can be one curve
// (mode 1), other modes leaving the shell alone. Every simplification leaves a sound
// model that one undo takes back.
#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "LocalEditKit.h"

namespace {

using localedit::Box;
using localedit::LocalEditTest;
using localedit::Mesh;
using localedit::Grid;

// The handle of a cubic that follows a 45 degree arc of the unit circle.
const double kHalfArc = 4.0 / 3.0 * std::tan(std::numbers::pi / 16.0);
const double kC = std::sqrt(0.5);

znCurve Cubic(const znVector& p0, const znVector& p1, const znVector& p2, const znVector& p3) {
    return znCurve(new znCvBez3(p0, p1, p2, p3), 0.0);
}

class SimplifyTest : public LocalEditTest {
  protected:
    static znSs* Shape(const znShell* shell) { return static_cast<znSs*>(shell->Shape()); }
    // The face's surface keeps the plane built from its boundary as geometry of its own.
    // The kernel registers no plane of a face's own, so the owned flag is taken off the
    // built one.
    static void KeepPlane(znFace* face) {
        znSurface* s = face->Surface();
        s->MakeOwnedData(1);
        s->SetFlags(s->Flags() & ~znGeomElem::kOwned);
    }
    // A Gregory lamina of the quarter disc: two 45 degree arcs from (1, 0) to (0, 1) that
    // meet at a vertex of two edges, and two straight edges back through the origin.
    static znShell* QuarterDisc() {
        const double k = kHalfArc;
        const znVector a(1, 0, 0), m(kC, kC, 0), b(0, 1, 0), o(0, 0, 0);
        return Lamina({a, m, b, o}, 1,
                      {Cubic(a, {1, k, 0}, {kC + k * kC, kC - k * kC, 0}, m),
                       Cubic(m, {kC - k * kC, kC + k * kC, 0}, {k, 1, 0}, b), znCurve(),
                       znCurve()});
    }
};

TEST_F(SimplifyTest, OtherModesAnswerTheElementAndChangeNothing) {
    znShell* box = Build(Box(), 0);
    Begin();
    for (int mode : {2, 7, -1}) {
        SCOPED_TRACE(mode);
        const std::string before = Dump();
        const int records = RecordCount();
        const znArray<znSs*> out = S().SimplifySs(Shape(box), mode, 0.0);
        ASSERT_EQ(out.Size(), 1);
        EXPECT_EQ(out[0], Shape(box));
        EXPECT_EQ(Dump(), before);
        EXPECT_EQ(RecordCount(), records);
    }
    EXPECT_THROW(S().SimplifySs(nullptr, 0, 0.0), znErrTempElem);
}

TEST_F(SimplifyTest, ShrunkEdgesGoWithinTheToleranceOrTheDistanceTolerance) {
    Begin();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct Case {
        const char* label;
        double gap;  // the length of the shrunk edge
        double tolerance;
        const char* counts;
    } cases[] = {
        {"tolerance 0", 5e-7, 0.0, "4 4 2 2"},
        {"tolerance NaN", 5e-7, nan, "4 4 2 2"},
        {"a negative tolerance", 5e-7, -1.0, "4 4 2 2"},
        {"a tolerance below the distance tolerance", 5e-7, 1e-9, "4 4 2 2"},
        {"longer than the distance tolerance", 5e-6, 0.0, "5 5 2 2"},
        {"within a larger tolerance", 5e-6, 1e-5, "4 4 2 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        znShell* s = Lamina({{0, 0, 5}, {c.gap, 0, 5}, {1, 0, 5}, {1, 1, 5}, {0, 1, 5}});
        UndoneAfter([&] {
            const znArray<znSs*> out = S().SimplifySs(Shape(s), 0, c.tolerance);
            ASSERT_EQ(out.Size(), 1);
            EXPECT_EQ(out[0], Shape(s));
            EXPECT_EQ(Counts(s), c.counts);
        });
    }
}

TEST_F(SimplifyTest, AShellTheSimplificationTakesGivesAnEmptyAnswer) {
    Begin();
    const struct Case {
        const char* label;
        int mode;
        znVector end;
    } cases[] = {
        {"mode 0: the only edge has shrunk", 0, {1e-7, 0, 0}},
        {"mode 1: the only edge dangles", 1, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        znShell* strut = Wire(0, {{0, 0, 0}, c.end}, false, true)->Vertex()->Shell();
        const int id = strut->Id();
        UndoneAfter([&] {
            EXPECT_EQ(S().SimplifySs(Shape(strut), c.mode, 0.0).Size(), 0);
            EXPECT_FALSE(Alive(id));
        });
    }
}

TEST_F(SimplifyTest, FacesOnOneSurfaceMergeAndTheirSpareEdgesAndVerticesGo) {
    znShell* sheet = Build(Grid(2, 1), 0);
    // Two squares back to back on one plane: every edge has faces that face apart.
    znShell* pillow = Build({{{0, 0, 3}, {1, 0, 3}, {1, 1, 3}, {0, 1, 3}}, {{0, 1, 2, 3}, {0, 3, 2, 1}}},
                            0);
    znShell* box = Build(Box(), 0);
    Begin();
    // A strut hangs into the box's top.
    znFace* top = FaceThrough(box, {{0, 0, 1}, {1, 1, 1}});
    const znPoint inside = shellops::PointAt({0.5, 0.5, 1});
    E().Mev(topotest::Leaving(top, VertexAt(box, {0, 0, 1})), &inside, nullptr);
    // A bridge joins a square's outer boundary to its hole.
    znFace* holed = HoledSquare(0, false);
    znShell* bridged = holed->Shell();
    const std::string holedCounts = Counts(bridged);
    std::vector<znLoop*> loops = topo::LoopsOf(holed);
    E().Mekr(loops[0]->FirstHalfEdge(), loops[1]->FirstHalfEdge(), nullptr);
    // A lamina whose one side runs straight through a vertex of two edges, and whose
    // corners are vertices of two edges at an angle.
    znShell* straight = Lamina({{0, 0, 7}, {1, 0, 7}, {2, 0, 7}, {2, 1, 7}, {0, 1, 7}});

    const struct Case {
        const char* label;
        znShell* shell;
        std::string counts;  // afterwards
    } cases[] = {
        {"two coplanar squares: one face, its straight-through vertices gone", sheet, "4 4 2 2"},
        {"faces that face apart stay", pillow, "4 4 2 2"},
        {"a dangling edge in a face goes", box, "8 12 6 6"},
        {"a bridge between a face's boundaries goes", bridged, holedCounts},
        {"a vertex between collinear edges goes, corners stay", straight, "4 4 2 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        UndoneAfter([&] {
            const int bare = BareFaces(c.shell);
            const znArray<znSs*> out = S().SimplifySs(Shape(c.shell), 1, 0.0);
            ASSERT_EQ(out.Size(), 1);
            EXPECT_EQ(out[0], Shape(c.shell));
            EXPECT_EQ(Counts(c.shell), c.counts);
            EXPECT_EQ(BareFaces(c.shell), bare);
        });
    }
}

TEST_F(SimplifyTest, OnAGregoryShellAVertexGoesWhenTheSpanningCubicPassesWithinTheTolerance) {
    Begin();
    znShell* disc = QuarterDisc();
    const znVector joint(kC, kC, 0);
    const struct Case {
        const char* label;
        double tolerance;
        const char* counts;
    } cases[] = {
        {"within the tolerance", 0.05, "3 3 2 2"},
        {"outside it", 1e-3, "4 4 2 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        UndoneAfter([&] {
            S().SimplifySs(Shape(disc), 1, c.tolerance);
            EXPECT_EQ(Counts(disc), c.counts);
            if (std::string(c.counts) != "3 3 2 2") return;
            znCurve spanning;
            HalfEdge(disc, {1, 0, 0}, {0, 1, 0})->GetCurve(spanning);
            ASSERT_EQ(spanning.DataClass(), 2);
            znVector foot;
            double t = 0.0, distance = 1.0;
            ASSERT_NE(spanning.ProjectPoint(joint, &foot, &t, &distance, 1, 0.0, 1, 0.5), 0);
            EXPECT_LT(distance, c.tolerance);
            EXPECT_GT(distance, 1e-3);
        });
    }
}

TEST_F(SimplifyTest, AnOwnedAndAnUnownedSurfaceOnOnePlaneAreRefused) {
    znShell* sheet = Build(Grid(2, 1), 0);
    KeepPlane(FaceThrough(sheet, {{1, 0, 0}, {2, 1, 0}}));
    Begin();
    EXPECT_THROW(S().SimplifySs(Shape(sheet), 1, 0.0), znErrNoModule);
}

}  // namespace
