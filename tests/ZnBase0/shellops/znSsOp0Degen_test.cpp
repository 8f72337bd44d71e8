// Cleaning a shell of edges shrunk to a point and of faces without area or surface, and
// sewing it again: which edges count as shrunk at which tolerance, how each kind of such
// edge goes, and when the shell goes with them.
#include <functional>
#include <string>
#include <vector>

#include "GeomKit.h"
#include "LaminaKit.h"
#include "znBasic.h"

namespace {

using shellops::LaminaTest;
using shellops::Near;
using shellops::PointAt;

class DegenTest : public LaminaTest {
  protected:
    static bool HasVertexAt(const znShell* shell, const znVector& p) {
        for (const znVertex* v : topo::VerticesOf(shell)) {
            if (Near(v->Position(), p, 1e-12)) return true;
        }
        return false;
    }
    // A one-edge shell from a to b; its only face is bare.
    static znShell* Strut(const znVector& a, const znVector& b) {
        znPoint pa = PointAt(a);
        znHalfEdge* h = E().MakeSs(0, &pa, nullptr);
        const znPoint pb = PointAt(b);
        E().Mev(h, &pb, nullptr);
        return h->Vertex()->Shell();
    }
    // A plane of its own data on the face, in place of what it carried: its parameter
    // origin, at the model's origin, holds a vertex that sits there.
    void PlaneOnto(znFace* face) {
        if (face->Surface() != nullptr) E().DetachSurface(face);
        znSurface* plane = geomtest::NewSurface(true);
        B().Msf(plane, model_);
        B().Tsf3(face, plane);
    }
    // Two triangles sharing the corner at the origin, the larger towards +x and +y, the
    // smaller towards -x and -y. The bare face round both passes the origin twice; a
    // zero-length edge there splits it into one loop round each triangle. The ids of the
    // faces of those two loops go to large and small.
    static znShell* BowTie(int& large, int& small) {
        znShell* shell = PinchedLamina({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
                                       {{0, 0, 0}, {-0.5, 0, 0}, {0, -0.5, 0}});
        const std::vector<znHalfEdge*> twice = BareFromOrigin(shell);
        EXPECT_EQ(twice.size(), 2u);
        E().Mef(twice[0], twice[1], nullptr);
        znEdge* closed = twice[0]->Prev()->Edge();
        for (znHalfEdge* h : {closed->FirstHalfEdge(), closed->SecondHalfEdge()}) {
            bool reachesX = false;
            for (const znHalfEdge* g : topo::HalfEdgesOf(h->Loop()))
                reachesX = reachesX || Near(g->Vertex()->Position(), {1, 0, 0});
            (reachesX ? large : small) = h->Face()->Id();
        }
        return shell;
    }
    // The bare half-edges leaving the origin.
    static std::vector<znHalfEdge*> BareFromOrigin(const znShell* shell) {
        std::vector<znHalfEdge*> found;
        for (znEdge* e : topo::EdgesOf(shell)) {
            for (znHalfEdge* h : {e->FirstHalfEdge(), e->SecondHalfEdge()}) {
                if (Near(h->Vertex()->Position(), {0, 0, 0}) && h->Face()->Surface() == nullptr)
                    found.push_back(h);
            }
        }
        return found;
    }
    static bool FaceAlive(int id) {
        return zn_World->CurrentModel()->ElementTable()->Find(ZN_KIND_FACE, id) != nullptr;
    }
};

TEST_F(DegenTest, DegenerateEdgesCollapseCutOffOrTakeAFace) {
    struct Built {
        znShell* shell;
        std::function<void(const znShell*)> check;  // after the removal; may be empty
    };
    const double gapShort = 4e-7;
    const double gapLong = 2e-6;
    // A lamina over the unit square with an extra corner gap above (1, 0, 0).
    const auto notched = [](double gap, int kind = 0, const std::vector<znCurve>& curves = {}) {
        return Lamina({{0, 0, 0}, {1, 0, 0}, {1, gap, 0}, {1, 1, 0}, {0, 1, 0}}, kind, curves);
    };
    const struct Case {
        const char* label;
        std::function<Built()> build;
        double tolerance;
        int nearBareOnly;
        const char* countsAfter;  // "": the shell is gone
    } cases[] = {
        {"nothing degenerate: unchanged",
         [&] { return Built{Lamina({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}), {}}; }, 0.0,
         0, "3 3 2 2"},
        {"tolerance 0 counts as 1e-6: a short edge goes to its midpoint",
         [&] {
             return Built{notched(gapShort), [=](const znShell* s) {
                              EXPECT_TRUE(HasVertexAt(s, {1, gapShort / 2, 0}));
                          }};
         },
         0.0, 0, "4 4 2 2"},
        {"tolerance below 1e-6 counts as 1e-6", [&] { return Built{notched(gapShort), {}}; },
         1e-7, 0, "4 4 2 2"},
        {"an edge longer than 1e-6 stays at tolerance 0",
         [&] { return Built{notched(gapLong), {}}; }, 0.0, 0, "5 5 2 2"},
        {"a larger tolerance takes it", [&] { return Built{notched(gapLong), {}}; },
         1e-5, 0, "4 4 2 2"},
        {"negative: the curve's own loose tolerance takes a short cubic",
         [&] {
             const znVector a(1, 0, 0), b(1, 1e-4, 0);
             const znVector d = (b - a) * (1.0 / 3.0);
             std::vector<znCurve> curves(5);
             curves[1] = znCurve(new znCvBez3(a, a + d, a + d * 2.0, b), 1e-3);
             znShell* s = notched(1e-4, 1, curves);
             EXPECT_GE(HalfEdgeFrom(s, a, b)->Edge()->Curve()->Tolerance(), 1e-3);
             return Built{s, {}};
         },
         -1.0, 0, "4 4 2 2"},
        {"tolerance 0 leaves that cubic",
         [&] {
             const znVector a(1, 0, 0), b(1, 1e-4, 0);
             const znVector d = (b - a) * (1.0 / 3.0);
             std::vector<znCurve> curves(5);
             curves[1] = znCurve(new znCvBez3(a, a + d, a + d * 2.0, b), 1e-3);
             return Built{notched(1e-4, 1, curves), {}};
         },
         0.0, 0, "5 5 2 2"},
        {"an end on a corner of a surface of its own holds: the other end moves onto it",
         [&] {
             znShell* s = Lamina({{0, 0, 0}, {gapLong, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
             PlaneOnto(HalfEdgeFrom(s, {0, 0, 0}, {gapLong, 0, 0})->Face());
             return Built{s, [=](const znShell* after) {
                              EXPECT_TRUE(HasVertexAt(after, {0, 0, 0}));
                              EXPECT_FALSE(HasVertexAt(after, {gapLong, 0, 0}));
                          }};
         },
         1e-5, 0, "4 4 2 2"},
        {"a dangling short edge is cut off",
         [&] {
             znShell* s = Lamina({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
             const znPoint p = PointAt({1e-7, 1e-7, 0});
             E().Mev(HalfEdgeFrom(s, {0, 0, 0}, {1, 0, 0}), &p, nullptr);
             return Built{s, [](const znShell* after) {
                              EXPECT_TRUE(HasVertexAt(after, {0, 0, 0}));
                          }};
         },
         0.0, 0, "4 4 2 2"},
        {"a closed edge round a loop of its own takes that loop's face",
         [&] {
             znShell* s = Lamina({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
             znHalfEdge* h = HalfEdgeFrom(s, {0, 0, 0}, {1, 0, 0});
             E().Mef(h, h, nullptr);
             return Built{s, [](const znShell* after) { EXPECT_EQ(BareFaces(after), 1); }};
         },
         0.0, 0, "4 4 2 2"},
        {"a closed edge takes the face of its smaller loop",
         [&] {
             int large = 0, small = 0;
             znShell* s = BowTie(large, small);
             return Built{s, [=](const znShell*) {
                              EXPECT_TRUE(FaceAlive(large));
                              EXPECT_FALSE(FaceAlive(small));
                          }};
         },
         0.0, 0, "5 6 3 3"},
        {"near bare only: an edge among surfaced faces stays",
         [&] {
             znShell* s = notched(gapShort);
             for (znFace* f : topo::FacesOf(s)) {
                 if (f->Surface() == nullptr) Tie(f);
             }
             return Built{s, {}};
         },
         0.0, 1, "5 5 2 2"},
        {"near bare only: an edge at an opening goes", [&] { return Built{notched(gapShort), {}}; },
         0.0, 1, "4 4 2 2"},
        {"cutting off the only edge deletes the shell",
         [&] { return Built{Strut({0, 0, 0}, {1e-7, 0, 0}), {}}; }, 0.0, 0, ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.label);
        const Built built = k.build();
        znShell* shell = built.shell;
        const int id = shell->Id();
        UndoneAfter([&] {
            const znArray<znShell*> out =
                znSsOp0::RemoveDegenerateEdges(shell, k.tolerance, k.nearBareOnly);
            if (std::string(k.countsAfter).empty()) {
                EXPECT_EQ(out.Size(), 0);
                EXPECT_FALSE(Alive(id));
                return;
            }
            ASSERT_EQ(out.Size(), 1);
            EXPECT_EQ(out[0], shell);
            EXPECT_EQ(Counts(shell), k.countsAfter);
            if (built.check) built.check(shell);
        });
        if (Alive(id)) E().KillShell(ShellById(id));
    }
}

TEST_F(DegenTest, ResewDropsFacesWithoutAreaAndSewsWhatIsLeft) {
    const struct Case {
        const char* label;
        std::function<znShell*()> build;
        int secondPass;
        const char* countsAfter;  // "": the shell is gone and nothing is sewn
        int bareAfter;
    } cases[] = {
        {"a face without area gives up its surface and merges into the opening",
         [] {
             const std::vector<znVector> pts = {
                 {0, 0, 0}, {0.5, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
             znShell* s = Lamina(pts);
             const znFace* opening = FreeFrom(s, pts[1], pts[0])->Face();
             // A chord along the bottom side cuts a flat triangle off the square.
             E().Mef(HalfEdgeFrom(s, pts[0], pts[1]), HalfEdgeFrom(s, pts[2], pts[3]), nullptr);
             for (znFace* f : topo::FacesOf(s)) {
                 if (f->Surface() == nullptr && f != opening) Tie(f);
             }
             return s;
         },
         0, "4 4 2 2", 1},
        {"a closed pillow is sewn with itself and stays",
         [] {
             znShell* s = Lamina({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
             for (znFace* f : topo::FacesOf(s)) {
                 if (f->Surface() == nullptr) Tie(f);
             }
             return s;
         },
         1, "3 3 2 2", 0},
        {"a shell of bare faces goes", [] { return Strut({0, 0, 0}, {1, 0, 0}); }, 0, "", 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.label);
        znShell* shell = k.build();
        const int id = shell->Id();
        UndoneAfter([&] {
            const znArray<znShell*> out = znSsOp0::ResewShell(shell, k.secondPass);
            if (std::string(k.countsAfter).empty()) {
                EXPECT_EQ(out.Size(), 0);
                EXPECT_FALSE(Alive(id));
                return;
            }
            ASSERT_EQ(out.Size(), 1);
            EXPECT_EQ(out[0], shell);
            EXPECT_EQ(Counts(shell), k.countsAfter);
            EXPECT_EQ(BareFaces(shell), k.bareAfter);
        });
        if (Alive(id)) E().KillShell(ShellById(id));
    }
}

}  // namespace
