// Models of many small shells: a book (triangular pages on one spine) and a stack (one
// triangle again and again on one place). Past a few hundred shells, neighbouring shells
// share their display lists a run at a time; what they show and what a pick names must be
// what a list a shell shows and names.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "SceneDrawKit.h"
#include "znFace.h"
#include "znModel.h"
#include "znShape.h"
#include "znShell.h"
#include "znSsOp.h"
#include "znWorld.h"

namespace {

using roundtest::Mesh;
using scenekit::Close;
using scenekit::kWhite;
using scenekit::Rgb;

// Page i of n on the spine (0,0,0)-(1,0,0), its tip on a circle of radius 1 in x = 0.5.
Mesh Page(int i, int n, const znVector& at) {
    const double a = 2.0 * M_PI * i / n;
    return {{at, at + znVector(1, 0, 0), at + znVector(0.5, std::cos(a), std::sin(a))}, {{0, 1, 2}}};
}

// The triangle of the stack, across the middle of the view.
Mesh Copy(const znVector& at) {
    return {{at + znVector(-0.5, -0.8, 0), at + znVector(1.5, -0.8, 0), at + znVector(0.5, 1, 0.3)}, {{0, 1, 2}}};
}

// A frame's pixels and what picks at a grid of its pixels name, faces, edges and vertices.
struct Seen {
    std::vector<Rgb> pixels;
    std::vector<std::vector<const znElem*>> picks;
    long lists = 0;   // compiled by its first frame
    long shells = 0;  // drawn into them
};

class SceneRuns : public scenekit::SceneDrawTest {
  protected:
    void SetUp() override {
        SceneDrawTest::SetUp();
        lone_ = ktScene::loneShells;
    }
    void TearDown() override {
        ktScene::loneShells = lone_;
        SceneDrawTest::TearDown();
    }

    void Aim(const znVector& at) {
        scene_.SetGazePoint(at + znVector(0.5, 0, 0));
        scene_.SetViewpoint(-30, 25, 0, 8);
    }

    // The model drawn afresh with runs of shells as loneShells makes them, or (0) a list a
    // shell, at the place.
    Seen Draw(long lone, const znVector& at) {
        ktScene::loneShells = lone != 0 ? lone : 1L << 30;
        Aim(at);
        scene_.ReleaseModelLists();
        Seen seen;
        const ktScene::ListCount before = ktScene::listCount;
        Frame(kAll);
        seen.lists = ktScene::listCount.compiled - before.compiled;
        seen.shells = ktScene::listCount.shells - before.shells;
        seen.pixels = FramePixels();
        for (int kind : {38, 36, 33})
            for (int y = 20; y < kSize; y += 23)
                for (int x = 20; x < kSize; x += 23) {
                    const std::unique_ptr<znArray<znElem*>> list(scene_.Pick(kind, x, y, 5, 5));
                    std::vector<const znElem*> named;
                    for (int i = 0; list != nullptr && i < list->Size(); ++i) named.push_back((*list)[i]);
                    seen.picks.push_back(named);
                }
        return seen;
    }

    static int Covered(const std::vector<Rgb>& f) {
        int n = 0;
        for (const Rgb& p : f) n += Close(p, kWhite, 0) ? 0 : 1;
        return n;
    }
    static int Differing(const std::vector<Rgb>& a, const std::vector<Rgb>& b) {
        int n = 0;
        for (std::size_t i = 0; i < a.size(); ++i) n += a[i] == b[i] ? 0 : 1;
        return n;
    }
    static int Named(const Seen& s) {
        int n = 0;
        for (const auto& p : s.picks) n += p.empty() ? 0 : 1;
        return n;
    }

    // A material of the diffuse colour, see-through by the amount.
    static std::vector<double> Material(double r, double g, double b, double clear) {
        std::vector<double> m(17, 0.0);
        for (int i = 0; i < 3; ++i) m[i] = 0.2;
        m[3] = r;
        m[4] = g;
        m[5] = b;
        for (int i = 13; i < 16; ++i) m[i] = clear;
        return m;
    }

    long lone_ = 0;
};

// Each model drawn in runs and a list a shell: the same frame to the pixel, the same
// elements named by every pick, in far fewer lists.
TEST_F(SceneRuns, BooksAndStacksShowAndPickAsAListAShellDoes) {
    const znVector far(1e6, -3e5, 2e6);
    struct Case {
        const char* what;
        int pages;
        std::function<void(int i, int n)> build;
        znVector at;  // where the camera looks
        bool shared;  // neighbours share lists
    };
    const Case cases[] = {
        {"book", 300, [](int i, int n) { Build(Page(i, n, znVector())); }, znVector(), true},
        {"stack", 300, [](int, int) { Build(Copy(znVector())); }, znVector(), true},
        {"book a million away", 300, [&](int i, int n) { Build(Page(i, n, far)); }, far, true},
        // Near and far pages in turn: each keeps its points from another anchor than its
        // neighbours, and has lists of its own.
        {"book beside a far one", 300,
         [&](int i, int n) { Build(Page(i / 2, n / 2, i % 2 == 0 ? znVector() : far)); }, znVector(), false},
        // Pages 100 to 149 see-through, drawn in the second pass, and every seventh page
        // its own colour.
        {"book of colours", 300,
         [](int i, int n) {
             znShell* page = Build(Page(i, n, znVector()));
             if (i >= 100 && i < 150)
                 SetShellReals(page, "S$Material", Material(0.9, 0.2, 0.1, 0.5));
             else if (i % 7 == 0)
                 SetShellReals(page, "S$Material", Material(0.1, 0.3, 0.9, 0.0));
         },
         znVector(), true},
    };
    scene_.SetOption(5, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InStep([&] {
            for (znShell* s = Model()->FirstShell(); s != nullptr; s = Model()->FirstShell())
                zn_World->SurfaceShapeOps()->KillShell(s->SurfaceSet());
        });
        for (int i = 0; i < c.pages; ++i) c.build(i, c.pages);
        const Seen apart = Draw(0, c.at);
        const Seen runs = Draw(16, c.at);
        scenekit::Keep(kSize, kSize, (std::string("runs-") + c.what).c_str());
        ASSERT_GT(Covered(apart.pixels), 3000);
        EXPECT_EQ(Differing(runs.pixels, apart.pixels), 0);
        EXPECT_GT(Named(apart), 30);
        EXPECT_EQ(runs.picks, apart.picks);
        EXPECT_EQ(apart.lists, 3 * c.pages);
        EXPECT_EQ(runs.shells, 3 * c.pages);
        if (c.shared)
            EXPECT_LT(runs.lists, apart.lists / 4);
        else
            EXPECT_EQ(runs.lists, apart.lists);
    }
}

// Past a few hundred shells a first frame compiles a few lists for a run of neighbours, not
// three for every shell: each list the software GL keeps of only a few commands costs a
// search through all the small lists made before it.
TEST_F(SceneRuns, AThousandPagesCompileFewerListsThanPages) {
    const int pages = 1200;
    for (int i = 0; i < pages; ++i) Build(Page(i, pages, znVector()));
    Aim(znVector());
    const long before = ktScene::listCount.compiled;
    Frame(kAll);
    const long lists = ktScene::listCount.compiled - before;
    EXPECT_GT(lists, 3 * 100);
    EXPECT_LT(lists, pages);
    EXPECT_GT(Covered(FramePixels()), 3000);
}

// A page moved, deleted or added compiles the run it is in and leaves the others as they
// were: their lists replay. (A deletion may also move where the model's ring of shells
// begins, and so the runs that meet there.) The frame after each is the frame a list a
// shell draws.
TEST_F(SceneRuns, APageChangedCompilesTheRunsAroundIt) {
    const int pages = 300;
    std::vector<znShell*> book;
    for (int i = 0; i < pages; ++i) book.push_back(Build(Page(i, pages, znVector())));
    // Runs of four pages on average.
    const Seen first = Draw(128, znVector());
    ASSERT_LT(first.lists, 3 * pages / 2);
    struct Edit {
        const char* what;
        std::function<void()> work;
    };
    znSsOp* ops = zn_World->SurfaceShapeOps();
    const Edit edits[] = {
        {"moved", [&] { InStep([&] { ops->MoveShell(book[150]->SurfaceSet(), znVector(0, 0, 0.2)); }); }},
        {"deleted", [&] { InStep([&] { ops->KillShell(book[40]->SurfaceSet()); }); }},
        {"added", [&] { Build(Copy(znVector(0, 0, -0.5))); }},
    };
    for (const Edit& e : edits) {
        SCOPED_TRACE(e.what);
        e.work();
        scene_.RequestRedraw(1, 1);
        const ktScene::ListCount before = ktScene::listCount;
        Frame(kAll);
        EXPECT_LE(ktScene::listCount.compiled - before.compiled, 3 * 3);
        EXPECT_LT(ktScene::listCount.shells - before.shells, 3 * 50);
        const std::vector<Rgb> edited = FramePixels();
        const Seen apart = Draw(0, znVector());
        EXPECT_EQ(Differing(edited, apart.pixels), 0);
        Draw(128, znVector());
    }
}

}  // namespace
