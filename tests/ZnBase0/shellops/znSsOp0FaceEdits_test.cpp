// Face merging, holes and openings: groups of faces merged into one, faces turned into
// holes of another face and back, openings covered and faces stripped to openings. Every
// edit leaves a sound model that one undo takes back; every refusal changes nothing.
#include <algorithm>
#include <string>
#include <vector>

#include "LocalEditKit.h"
#include "znGroup.h"

namespace {

using localedit::Box;
using localedit::LocalEditTest;
using localedit::Mesh;
using localedit::Moved;

class FaceEditTest : public LocalEditTest {
  protected:
    static znArray<znSurface*> Surfaces(const std::vector<znFace*>& faces) {
        znArray<znSurface*> out;
        for (znFace* f : faces)
            out.Append(f->Surface());
        return out;
    }
    std::size_t ModelFaces() const {
        std::size_t n = 0;
        for (znShell* s : topo::ShellsOf(model_))
            n += topo::FacesOf(s).size();
        return n;
    }
    std::size_t ModelShells() const { return topo::ShellsOf(model_).size(); }
};

// The box without its bottom face, its side x = 0 cut into two triangles along 3-4.
Mesh SplitSideOpenBox() {
    Mesh m = Box();
    m.faces.erase(m.faces.begin());
    m.faces.back() = {3, 0, 4};
    m.faces.push_back({3, 4, 7});
    return m;
}

// The box's four sides: a tube open at both ends.
Mesh Tube() {
    Mesh m = Box();
    m.faces.erase(m.faces.begin(), m.faces.begin() + 2);
    return m;
}

// A square at z, counter-clockwise seen from below when down is set.
Mesh Plate(double z, bool down) {
    Mesh m{{{0.25, 0.25, z}, {0.75, 0.25, z}, {0.75, 0.75, z}, {0.25, 0.75, z}}, {{0, 1, 2, 3}}};
    if (down) m.faces[0] = {0, 3, 2, 1};
    return m;
}

TEST_F(FaceEditTest, MergingTheHalvesOfASideClosesTheBoxAndLeavesOldOpeningsBare) {
    znShell* box = Build(SplitSideOpenBox(), 0);
    Begin();
    EXPECT_EQ(Counts(box), "8 13 7 7");
    ASSERT_EQ(BareFaces(box), 1);
    UndoneAfter([&] {
        znFace* lower = FaceThrough(box, {{0, 1, 0}, {0, 0, 0}, {0, 0, 1}});
        znFace* upper = FaceThrough(box, {{0, 1, 0}, {0, 0, 1}, {0, 1, 1}});
        const znArray<znSurface*> made = S().MergeFaces(Surfaces({lower, upper}));
        ASSERT_EQ(made.Size(), 1);
        const auto* merged = static_cast<const znFace*>(made[0]->Link());
        EXPECT_EQ(merged->Shell(), box);
        EXPECT_EQ(topo::HalfEdgesOf(merged->OuterLoop()).size(), 4u);
        EXPECT_EQ(Counts(box), "8 12 6 6");
        EXPECT_EQ(BareFaces(box), 1);
        EXPECT_EQ(ModelShells(), 1u);
    });
}

TEST_F(FaceEditTest, MergingEveryFaceOfAClosedShellIsRefusedButAnOpenOneBecomesOneFace) {
    znShell* box = Build(Box(), 0);
    Mesh bottomless = Box();
    bottomless.faces.erase(bottomless.faces.begin());
    znShell* cup = Build(Moved(bottomless, {3, 0, 0}), 0);
    Begin();
    const auto surfaced = [](const znShell* shell) {
        std::vector<znFace*> out;
        for (znFace* f : topo::FacesOf(shell))
            if (f->Surface() != nullptr) out.push_back(f);
        return out;
    };
    // Nothing of the closed box would be left to make the one face over.
    RefusedUnchanged<znErrInvFcSet>([&] { S().MergeFaces(Surfaces(surfaced(box))); });
    // The cup keeps its rim: its five faces become one face over the rim.
    UndoneAfter([&] {
        const znArray<znSurface*> made = S().MergeFaces(Surfaces(surfaced(cup)));
        ASSERT_EQ(made.Size(), 1);
        EXPECT_EQ(static_cast<const znFace*>(made[0]->Link())->Shell(), cup);
        EXPECT_EQ(surfaced(cup).size(), 1u);
        EXPECT_EQ(ModelShells(), 2u);
    });
}

TEST_F(FaceEditTest, HolesMadeAndSplitAgainGiveTheFacesBack) {
    znShell* box = Build(Box(), 0);
    znShell* plate = Build(Plate(1, true), 0);
    Begin();
    znFace* top = FaceThrough(box, {{0, 0, 1}, {1, 1, 1}});
    znFace* plateFace = FaceThrough(plate, {{0.25, 0.25, 1}});
    const std::size_t faces = ModelFaces();
    UndoneAfter([&] {
        EXPECT_EQ(S().MakeFaceHoles(top->Surface(), Surfaces({plateFace})), 1);
        EXPECT_EQ(ModelShells(), 1u);
        EXPECT_EQ(topo::LoopsOf(top).size(), 2u);
        EXPECT_EQ(ModelFaces(), faces - 1);
        const znArray<znSurface*> split = S().SplitFaceHoles(top->Surface());
        ASSERT_EQ(split.Size(), 1);
        // The face made of the hole gets a surface of its own like the one it came from.
        ASSERT_NE(split[0], nullptr);
        EXPECT_NE(split[0], top->Surface());
        EXPECT_EQ(topo::LoopsOf(top).size(), 1u);
        EXPECT_EQ(ModelFaces(), faces);
        EXPECT_EQ(ModelShells(), 2u);
        EXPECT_EQ(S().SplitFaceHoles(top->Surface()).Size(), 0);
    });
}

TEST_F(FaceEditTest, MakeFaceHolesRefusesAnyUnfitFaceBeforeChangingOne) {
    znShell* box = Build(Box(), 0);
    znShell* plate = Build(Plate(1, true), 0);
    znShell* gregory = Build(Plate(1.5, true), 1);
    znShell* grouped = Build(Plate(2, true), 0);
    Begin();
    E().AddShellToGroup(E().MakeGroup(), grouped);
    znFace* holed = HoledSquare(0, true);
    const znSurface* top = FaceThrough(box, {{0, 0, 1}, {1, 1, 1}})->Surface();
    znFace* fit = FaceThrough(plate, {{0.25, 0.25, 1}});
    const struct Case {
        const char* label;
        znFace* unfit;
    } cases[] = {
        {"another shape kind", FaceThrough(gregory, {{0.25, 0.25, 1.5}})},
        {"another group", FaceThrough(grouped, {{0.25, 0.25, 2}})},
        {"a face with a hole", holed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        RefusedUnchanged<znErrInvSurface>([&] {
            S().MakeFaceHoles(const_cast<znSurface*>(top), Surfaces({fit, c.unfit}));
        });
    }
}

TEST_F(FaceEditTest, CoverBareFacesCoversEachOpeningOnce) {
    znShell* tube = Build(Tube(), 0);
    Begin();
    ASSERT_EQ(BareFaces(tube), 2);
    const auto rim = [&](double z) {
        std::vector<znCurve*> edges;
        for (int i = 0; i < 4; ++i) {
            const znVector a(i == 1 || i == 2 ? 1 : 0, i >= 2 ? 1 : 0, z);
            const znVector b(i == 0 || i == 1 ? 1 : 0, i == 1 || i == 2 ? 1 : 0, z);
            edges.push_back(CurveOf(tube, a, b));
        }
        return edges;
    };
    const std::vector<znCurve*> top = rim(1), bottom = rim(0);
    const struct Case {
        const char* label;
        std::vector<znCurve*> edges;
        int covered;
    } cases[] = {
        {"one rim edge", {top[0]}, 1},
        {"a whole rim", top, 1},
        {"both rims, every edge", {top[0], bottom[0], top[1], bottom[1], top[2], top[3]}, 2},
        {"a side edge: nothing bare beside it", {CurveOf(tube, {0, 0, 0}, {0, 0, 1})}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        UndoneAfter([&] {
            znArray<znCurve*> edges;
            for (znCurve* e : c.edges)
                edges.Append(e);
            const znArray<znSurface*> made = S().CoverBareFaces(edges);
            EXPECT_EQ(made.Size(), c.covered);
            EXPECT_EQ(BareFaces(tube), 2 - c.covered);
            for (std::int32_t i = 0; i < made.Size(); ++i)
                EXPECT_EQ(static_cast<const znFace*>(made[i]->Link())->Surface(), made[i]);
        });
    }
}

TEST_F(FaceEditTest, StripFacesLeavesOneOpeningPerRegionAndReportsAnEdgeOfEach) {
    znShell* box = Build(Box(), 0);
    Mesh bottomless = Box();
    bottomless.faces.erase(bottomless.faces.begin());
    for (znVector& p : bottomless.points)
        p += znVector(0, 0, 3);
    znShell* cup = Build(bottomless, 0);
    Begin();
    const std::vector<znVector> top = {{0, 0, 1}, {1, 1, 1}};
    const std::vector<znVector> front = {{0, 0, 0}, {1, 0, 1}};
    const std::vector<std::vector<znVector>> sides = {
        front, {{1, 0, 0}, {1, 1, 1}}, {{1, 1, 0}, {0, 1, 1}}, {{0, 1, 0}, {0, 0, 1}}};
    const struct Case {
        const char* label;
        znShell* shell;
        std::vector<std::vector<znVector>> faces;
        int openings;
        std::size_t shells;  // the shells the stripped faces' shell becomes
        const char* counts;  // of that shell afterwards
    } cases[] = {
        {"the top of a closed box", box, {top}, 1, 1, "8 12 6 6"},
        {"two faces side by side: one opening", box, {top, front}, 1, 1, "8 11 5 5"},
        {"a ring of faces round the box: one opening a rim", box, sides, 2, 2, "4 4 2 2"},
        {"an opening that was there is not reported", cup, {{{0, 0, 4}, {1, 1, 4}}}, 1, 1,
         "8 12 6 6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        UndoneAfter([&] {
            std::vector<znFace*> faces;
            std::vector<const znEdge*> stripped;
            for (const auto& corners : c.faces) {
                faces.push_back(FaceThrough(c.shell, corners));
                for (const znHalfEdge* h : topo::HalfEdgesOf(faces.back()->OuterLoop()))
                    stripped.push_back(h->Edge());
            }
            const std::size_t shellsBefore = ModelShells();
            const int bareBefore = BareFaces(c.shell);
            const znArray<znCurve*> curves = S().StripFaces(Surfaces(faces));
            ASSERT_EQ(curves.Size(), c.openings);
            for (std::int32_t i = 0; i < curves.Size(); ++i) {
                const auto* e = static_cast<const znEdge*>(curves[i]->Link());
                EXPECT_NE(std::find(stripped.begin(), stripped.end(), e), stripped.end());
                const bool bare1 = e->FirstHalfEdge()->Face()->Surface() == nullptr;
                const bool bare2 = e->SecondHalfEdge()->Face()->Surface() == nullptr;
                EXPECT_NE(bare1, bare2);
            }
            EXPECT_EQ(ModelShells(), shellsBefore + c.shells - 1);
            EXPECT_EQ(Counts(c.shell), c.counts);
            if (c.shells == 1) {
                EXPECT_EQ(BareFaces(c.shell), bareBefore + 1);
            }
        });
    }
    // A face with a hole is refused, with the fit faces before it untouched.
    znFace* holed = HoledSquare(0, true);
    RefusedUnchanged<znErrInvSurface>(
        [&] { S().StripFaces(Surfaces({FaceThrough(box, top), holed})); });
}

}  // namespace
