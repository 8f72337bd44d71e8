// Face division and bridging: faces replaced by the pieces the surface module divides them
// into, and pairs of faces replaced by a ring of quadrilaterals that tunnels through a
// solid or joins two shells. Every edit leaves a sound model that one undo takes back;
// every refusal changes nothing.
#include <string>
#include <vector>

#include "Invariants.h"
#include "LocalEditKit.h"

namespace {

using localedit::Box;
using localedit::LocalEditTest;
using localedit::Mesh;
using localedit::Moved;

// The box with the face list turned so that its bottom loop starts at another corner.
Mesh TurnedBox() {
    Mesh m = Box();
    m.faces[0] = {2, 1, 0, 3};
    return m;
}

// A prism over the triangle (0, 0), (1, 0), (0, 1), from z to z + 1.
Mesh Prism(double z) {
    return {{{0, 0, z}, {1, 0, z}, {0, 1, z}, {0, 0, z + 1}, {1, 0, z + 1}, {0, 1, z + 1}},
            {{0, 2, 1}, {3, 4, 5}, {0, 1, 4, 3}, {1, 2, 5, 4}, {2, 0, 3, 5}}};
}

// A prism over the polygon (counter-clockwise seen from above), from z = 0 to z = 1.
Mesh PrismOver(const std::vector<znVector>& base) {
    Mesh m;
    const int n = static_cast<int>(base.size());
    for (const znVector& p : base)
        m.points.push_back(p);
    for (const znVector& p : base)
        m.points.push_back(p + znVector(0, 0, 1));
    std::vector<int> bottom, top;
    for (int i = 0; i < n; ++i) {
        bottom.push_back(n - 1 - i);
        top.push_back(n + i);
        const int j = (i + 1) % n;
        m.faces.push_back({i, j, n + j, n + i});
    }
    m.faces.push_back(bottom);
    m.faces.push_back(top);
    return m;
}

using DivideTest = LocalEditTest;

const std::vector<znVector> kNotched = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {1, 1, 0}, {0, 2, 0}};
const std::vector<znVector> kPentagon = {{0, 0, 0}, {2, 0, 0}, {3, 1, 0}, {1, 3, 0}, {-1, 1, 0}};

TEST_F(DivideTest, FacesAreReplacedByTheirPiecesSewnIntoTheShell) {
    znShell* box = Build(Box(), 0);
    znShell* notchedPolygon = Build(PrismOver(kNotched), 0);
    znShell* notchedGregory = Build(PrismOver(kNotched), 1);
    Begin();
    const struct Case {
        const char* label;
        znShell* shell;
        std::vector<znVector> corners;  // of the face divided
        std::vector<std::size_t> sides;  // of the pieces, in order
    } cases[] = {
        {"a polygon quad: a fan of triangles", box, {{0, 0, 1}, {1, 1, 1}}, {3, 3, 3, 3}},
        {"a notched polygon face", notchedPolygon, {{0, 0, 1}, {1, 1, 1}, {0, 2, 1}},
         {3, 3, 3, 3, 3}},
        {"a notched Gregory face: cut at its reflex corner", notchedGregory,
         {{0, 0, 1}, {1, 1, 1}, {0, 2, 1}}, {4, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        UndoneAfter([&] {
            const std::size_t facesBefore = topo::FacesOf(c.shell).size();
            znFace* face = FaceThrough(c.shell, c.corners);
            const int faceId = face->Id();
            const znArray<znSurface*> pieces = S().DivideFace(face->Surface());
            std::vector<std::size_t> sides;
            for (std::int32_t i = 0; i < pieces.Size(); ++i) {
                const auto* f = static_cast<const znFace*>(pieces[i]->Link());
                EXPECT_EQ(f->Shell(), c.shell);
                EXPECT_NE(f->Id(), faceId);
                sides.push_back(topo::HalfEdgesOf(f->OuterLoop()).size());
            }
            EXPECT_EQ(sides, c.sides);
            // The face's place is filled by the pieces alone: nothing bare, nothing open.
            EXPECT_EQ(topo::FacesOf(c.shell).size(), facesBefore + c.sides.size() - 1);
            EXPECT_EQ(BareFaces(c.shell), 0);
            EXPECT_EQ(OpenEdges(c.shell), 0);
        });
    }
}

TEST_F(DivideTest, FacesBesideOpeningsAreReplacedInTheirOwnShell) {
    // A lamina: one surfaced face with a bare face on its back.
    znShell* lamina = Build(Mesh{{{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}}, {{0, 1, 2, 3}}}, 0);
    znShell* notched = Build(Mesh{kNotched, {{0, 1, 2, 3, 4}}}, 1);
    znShell* grid = Build(Moved(localedit::Grid(2, 2), {5, 0, 0}), 0);
    Begin();
    const struct Case {
        const char* label;
        znShell* shell;
        std::vector<znVector> corners;  // of the face divided
        std::size_t pieces;
    } cases[] = {
        {"a polygon lamina", lamina, {{0, 0, 0}, {2, 2, 0}}, 4},
        {"a Gregory lamina cut at its reflex corner", notched, {{0, 0, 0}, {1, 1, 0}}, 2},
        {"a corner face of an open grid", grid, {{5, 0, 0}, {6, 1, 0}}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        UndoneAfter([&] {
            const std::size_t shells = topo::ShellsOf(model_).size();
            const std::size_t faces = topo::FacesOf(c.shell).size();
            const int bare = BareFaces(c.shell);
            const znArray<znSurface*> pieces =
                S().DivideFace(FaceThrough(c.shell, c.corners)->Surface());
            ASSERT_EQ(pieces.Size(), static_cast<std::int32_t>(c.pieces));
            for (std::int32_t i = 0; i < pieces.Size(); ++i)
                EXPECT_EQ(static_cast<const znFace*>(pieces[i]->Link())->Shell(), c.shell);
            // No shell of the pieces' own, no bare face doubling the old one.
            EXPECT_EQ(topo::ShellsOf(model_).size(), shells);
            EXPECT_EQ(topo::FacesOf(c.shell).size(), faces + c.pieces - 1);
            EXPECT_EQ(BareFaces(c.shell), bare);
            for (const znEdge* e : topo::EdgesOf(c.shell))
                EXPECT_TRUE(e->FirstHalfEdge()->Face()->Surface() != nullptr ||
                            e->SecondHalfEdge()->Face()->Surface() != nullptr);
        });
    }
}

TEST_F(DivideTest, AFaceTheModuleLeavesWholeIsNotTouched) {
    znShell* prism = Build(Prism(0), 0);
    znShell* pentagon = Build(PrismOver(kPentagon), 1);
    Begin();
    znFace* holed = HoledSquare(0, true);
    const struct Case {
        const char* label;
        znFace* face;
    } cases[] = {
        {"a polygon triangle fills as one polygon", FaceThrough(prism, {{0, 0, 1}, {1, 0, 1}, {0, 1, 1}})},
        {"a convex Gregory pentagon has no corner to cut at",
         FaceThrough(pentagon, {{0, 0, 1}, {3, 1, 1}, {-1, 1, 1}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string before = Dump();
        const int records = RecordCount();
        const znArray<znSurface*> out = S().DivideFace(c.face->Surface());
        ASSERT_EQ(out.Size(), 1);
        EXPECT_EQ(out[0], c.face->Surface());
        EXPECT_EQ(Dump(), before);
        EXPECT_EQ(RecordCount(), records);
    }
    // A polygon face with a hole cannot be filled as one loop.
    RefusedUnchanged<znErrNoIntpl>([&] { S().DivideFace(holed->Surface()); });
}

class BridgeTest : public LocalEditTest {
  protected:
    static bool Joined(const znShell* shell, const znVector& a, const znVector& b) {
        for (znEdge* e : topo::EdgesOf(shell)) {
            const znVector p = e->FirstHalfEdge()->Vertex()->Position();
            const znVector q = e->SecondHalfEdge()->Vertex()->Position();
            if ((shellops::Near(p, a) && shellops::Near(q, b)) ||
                (shellops::Near(p, b) && shellops::Near(q, a)))
                return true;
        }
        return false;
    }
    static int Edges(const znShell* shell, const znVector& a, const znVector& b) {
        int n = 0;
        for (znEdge* e : topo::EdgesOf(shell)) {
            const znVector p = e->FirstHalfEdge()->Vertex()->Position();
            const znVector q = e->SecondHalfEdge()->Vertex()->Position();
            if ((shellops::Near(p, a) && shellops::Near(q, b)) ||
                (shellops::Near(p, b) && shellops::Near(q, a)))
                ++n;
        }
        return n;
    }
};

TEST_F(BridgeTest, ATunnelThroughABoxJoinsTheGivenCorners) {
    znShell* box = Build(Box(), 0);
    Begin();
    // Faces are looked up afresh in each case: an undo brings removed ones back as new
    // objects.
    const auto top = [&] { return FaceThrough(box, {{0, 0, 1}, {1, 1, 1}}); };
    const auto bottom = [&] { return FaceThrough(box, {{0, 0, 0}, {1, 1, 0}}); };
    const struct Case {
        const char* label;
        znVector startA, startB;
    } cases[] = {
        {"straight through", {0, 0, 1}, {0, 0, 0}},
        {"twisted a quarter", {0, 0, 1}, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        UndoneAfter([&] {
            const znSurface* topSurface = top()->Surface();
            const znArray<znSurface*> ring = S().BridgeFaces(
                top()->Surface(), bottom()->Surface(), PointOf(box, c.startA), PointOf(box, c.startB));
            ASSERT_EQ(ring.Size(), 4);
            EXPECT_EQ(ring[0], topSurface);
            EXPECT_EQ(Counts(box), "8 16 8 8");
            EXPECT_EQ(topo::ShellGenus(*box), 1);
            for (std::int32_t i = 0; i < ring.Size(); ++i) {
                const auto* f = static_cast<const znFace*>(ring[i]->Link());
                EXPECT_EQ(topo::HalfEdgesOf(f->OuterLoop()).size(), 4u);
            }
            // The side edge stays and the tunnel adds one beside it where they coincide.
            EXPECT_EQ(Edges(box, c.startA, c.startB), c.startB.GetX() == 0 ? 2 : 1);
        });
    }
    // Without starts the top and bottom are refused: side edges join them already.
    RefusedUnchanged<znErrInvSurface>(
        [&] { S().BridgeFaces(top()->Surface(), bottom()->Surface(), nullptr, nullptr); });
}

TEST_F(BridgeTest, AHandleBetweenTwoShellsPairsTheNearestCorners) {
    znShell* lower = Build(Box(), 0);
    znShell* upper = Build(Moved(TurnedBox(), {0, 0, 2}), 0);
    Begin();
    const int upperId = upper->Id();
    const struct Case {
        const char* label;
        bool oneStartOnly;
    } cases[] = {{"no starts", false}, {"one start counts as none", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        UndoneAfter([&] {
            znPoint* startA = c.oneStartOnly ? PointOf(lower, {1, 1, 1}) : nullptr;
            znFace* top = FaceThrough(lower, {{0, 0, 1}, {1, 1, 1}});
            znFace* bottom = FaceThrough(ShellById(upperId), {{0, 0, 2}, {1, 1, 2}});
            const znArray<znSurface*> ring =
                S().BridgeFaces(top->Surface(), bottom->Surface(), startA, nullptr);
            ASSERT_EQ(ring.Size(), 4);
            EXPECT_EQ(ShellById(upperId), nullptr);
            EXPECT_EQ(Counts(lower), "16 28 14 14");
            for (const znVector& xy : {znVector(0, 0, 0), znVector(1, 0, 0), znVector(1, 1, 0),
                                       znVector(0, 1, 0)})
                EXPECT_TRUE(Joined(lower, xy + znVector(0, 0, 1), xy + znVector(0, 0, 2)));
        });
    }
}

TEST_F(BridgeTest, UnfitPairsAreRefusedBeforeAnyChange) {
    znShell* box = Build(Box(), 0);
    znShell* other = Build(Moved(Box(), {0, 0, 2}), 0);
    znShell* grouped = Build(Moved(Box(), {0, 0, 4}), 0);
    znShell* prism = Build(Prism(2), 0);
    znShell* gregory = Build(Moved(Box(), {0, 0, 6}), 1);
    Begin();
    E().AddShellToGroup(E().MakeGroup(), grouped);
    znFace* top = FaceThrough(box, {{0, 0, 1}, {1, 1, 1}});
    znFace* front = FaceThrough(box, {{0, 0, 0}, {1, 0, 1}});
    const auto bottomOf = [&](znShell* s, double z) {
        return FaceThrough(s, {{0, 0, z}, {1, 0, z}, {0, 1, z}});
    };
    const struct Case {
        const char* label;
        znFace* b;
    } cases[] = {
        {"the same face", top},
        {"a quad and a triangle", bottomOf(prism, 2)},
        {"faces sharing corners", front},
        {"shells in different groups", bottomOf(grouped, 4)},
        {"another shape kind", bottomOf(gregory, 6)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        RefusedUnchanged<znErrInvSurface>(
            [&] { S().BridgeFaces(top->Surface(), c.b->Surface(), nullptr, nullptr); });
    }
    // A start that is not on its face's loop.
    RefusedUnchanged<znErrInvSurface>([&] {
        S().BridgeFaces(top->Surface(), bottomOf(other, 2)->Surface(), PointOf(box, {0, 0, 0}),
                        PointOf(other, {0, 0, 2}));
    });
}

}  // namespace
