// Picking by replaying the drawing in selection mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include "SceneDrawKit.h"
#include "znCurve.h"
#include "znCvBez3.h"
#include "znEdge.h"
#include "znElHash.h"
#include "znError.h"
#include "znEuler.h"
#include "znFace.h"
#include "znLoop.h"
#include "znHalfEdge.h"
#include "znHstOp.h"
#include "znModel.h"
#include "znPoint.h"
#include "znPtData.h"
#include "znSurface.h"
#include "znShell.h"
#include "znVertex.h"
#include "znWorld.h"

namespace {

using List = std::unique_ptr<znArray<znElem*>>;

class ScenePick : public scenekit::SceneDrawTest {
  public:
    List Pick(int kind, int x, int y, int w, int h) {
        List list(scene_.Pick(kind, x, y, w, h));
        EXPECT_EQ(ktScene::polygonOffset, 1);
        return list;
    }
};

const znVertex* VertexOf(const znShell* s) { return s->VertexRing(); }

// Every element is of the kind and belongs to the shell.
void ExpectAllOf(const znArray<znElem*>* list, int kind, const znShell* shell, const std::string& what) {
    ASSERT_NE(list, nullptr) << what;
    ASSERT_GT(list->Size(), 0) << what;
    for (int i = 0; i < list->Size(); ++i) {
        const znElem* e = (*list)[i];
        EXPECT_EQ(e->Type(), kind) << what;
        const znShell* owner = kind == 33   ? static_cast<const znVertex*>(e)->Shell()
                               : kind == 36 ? static_cast<const znEdge*>(e)->Shell()
                               : kind == 38 ? static_cast<const znFace*>(e)->Shell()
                                            : static_cast<const znShell*>(e);
        EXPECT_EQ(owner, shell) << what;
    }
}

TEST_F(ScenePick, Table) {
    struct Case {
        const char* what;
        std::function<void(ScenePick&)> run;
    };
    const Case cases[] = {
        {"overlapping vertices, nearer first",
         [](ScenePick& t) {
             // The eye is at z = 10 and the near plane at 0.1: z = 9.85 lies at a third of
             // the depth range, the others beyond its half.
             const double pairs[][2] = {{2, 0}, {9.85, 0}, {0, 9.85}};
             for (const auto& zs : pairs) {
                 const znShell* first = LoneVertex(znVector(0, 0, zs[0]));
                 const znShell* second = LoneVertex(znVector(0, 0, zs[1]));
                 t.scene_.RequestRedraw(1, 1);
                 t.Frame(0);
                 const List list = t.Pick(33, 100, 100, 4, 4);
                 ASSERT_NE(list, nullptr);
                 const std::vector<const znElem*> got(list->Data(), list->Data() + list->Size());
                 const bool firstNearer = zs[0] > zs[1];
                 const znElem* nearer = VertexOf(firstNearer ? first : second);
                 const znElem* farther = VertexOf(firstNearer ? second : first);
                 // Earlier pairs lie on the same line of sight: the nearer of these two comes
                 // before the farther.
                 const auto at = [&](const znElem* e) { return std::find(got.begin(), got.end(), e); };
                 ASSERT_NE(at(nearer), got.end());
                 ASSERT_NE(at(farther), got.end());
                 EXPECT_LT(at(nearer), at(farther)) << zs[0] << " " << zs[1];
             }
         }},
        {"a shell under two of its faces comes once",
         [](ScenePick& t) {
             znShell* cube = Build(roundtest::Cube());
             t.scene_.SetViewpoint(-30, 20, 0, 10);
             const List faces = t.Pick(38, 100, 100, 200, 200);
             ASSERT_NE(faces, nullptr);
             EXPECT_GE(faces->Size(), 2);
             const List shells = t.Pick(40, 100, 100, 200, 200);
             ASSERT_NE(shells, nullptr);
             ASSERT_EQ(shells->Size(), 1);
             EXPECT_EQ((*shells)[0], cube);
         }},
        {"face mode over a rounded shell gives the control face",
         [](ScenePick& t) {
             znShell* control = RoundedCube();
             const List list = t.Pick(38, 100, 100, 2, 2);
             ExpectAllOf(list.get(), 38, control, "faces");
             // The front face is the nearest.
             const znFace* front = static_cast<const znFace*>((*list)[0]);
             EXPECT_NEAR(front->OuterLoop()->Center()[2], 1.0, 1e-9);
         }},
        {"rounded edges and vertices are never picked",
         [](ScenePick& t) {
             znShell* control = RoundedCube();
             ExpectAllOf(t.Pick(36, 100, 100, 200, 200).get(), 36, control, "edges");
             ExpectAllOf(t.Pick(33, 100, 100, 200, 200).get(), 33, control, "vertices");
         }},
        {"an empty rectangle and kind 37 give null",
         [](ScenePick& t) {
             Build(roundtest::Cube());
             EXPECT_EQ(t.Pick(38, 3, 3, 2, 2), nullptr);
             EXPECT_EQ(t.Pick(37, 100, 100, 200, 200), nullptr);
         }},
        {"an overflowing pick draws again into room for every hit",
         [](ScenePick& t) {
             Build(roundtest::Moved(roundtest::Grid(12, 12), znVector(-6, -6, 0)));
             t.scene_.SetZoom(0.1);
             const List list = t.Pick(33, 100, 100, 200, 200);
             ASSERT_NE(list, nullptr);
             EXPECT_EQ(list->Size(), 13 * 13);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case on a model of its own.
        znModel* model = zn_World->Euler()->CreateModel(1);
        zn_World->Euler()->SetCurrentModel(model);
        scene_.SetViewpoint(0, 0, 0, 10);
        scene_.SetZoom(1);
        scene_.RequestRedraw(1, -1);
        Frame(0);
        c.run(*this);
    }
}

TEST_F(ScenePick, StaleListsGiveOnlyLiveElementsOfTheCurrentModel) {
    Build(roundtest::Cube());
    Frame(kAll);
    znModel* next = zn_World->Euler()->CreateModel(1);
    zn_World->Euler()->SetCurrentModel(next);
    Build(roundtest::Grid(2, 2));
    for (int kind : {33, 36, 38, 40}) {
        const List list = Pick(kind, 100, 100, 200, 200);
        if (list == nullptr) continue;
        for (int i = 0; i < list->Size(); ++i) {
            const znElem* e = (*list)[i];
            EXPECT_EQ(zn_World->CurrentModel()->ElementTable()->Find(e->Type(), e->Id()), e);
        }
    }
}

}  // namespace

namespace {

// The half-edge of the loop that leaves the vertex.
znHalfEdge* LeavingIn(znLoop* loop, const znVertex* v) {
    znHalfEdge* he = loop->FirstHalfEdge();
    for (int i = 0; i < 1000 && he->Vertex() != v; ++i) he = he->Next();
    return he;
}

znCurve Bezier(const znVector& a, const znVector& b, const znVector& c, const znVector& d) {
    return znCurve(new znCvBez3(a, b, c, d), 0.0);
}

znVertex* VertexAt(znShell* shell, const znVector& p) {
    for (znVertex* v = shell->VertexRing(); v != nullptr; v = v->Next())
        if (v->Position()[0] == p[0] && v->Position()[1] == p[1] && v->Position()[2] == p[2]) return v;
    return nullptr;
}

// A shell of free-form curves around the points (curve i from point i to the next), in a
// step of its own; both faces get a surface of their own, meshed from their loops.
void CurveLoop(const std::vector<znVector>& points, const std::vector<znCurve>& curves) {
    znModel* model = zn_World->CurrentModel();
    zn_World->HistoryOps()->Open(model, 0);
    {
        znEuler& euler = *zn_World->Euler();
        znPoint first(new znPtData(points[0]), 0.0);
        znHalfEdge* h = euler.MakeSs(1, &first, nullptr);
        znShell* shell = h->Vertex()->Shell();
        for (std::size_t i = 1; i < points.size(); ++i) {
            znPoint next(new znPtData(points[i]), 0.0);
            euler.Mev(LeavingIn(h->Loop(), VertexAt(shell, points[i - 1])), &next, &curves[i - 1]);
        }
        znLoop* loop = h->Loop();
        znHalfEdge* a = LeavingIn(loop, VertexAt(shell, points.back()));
        znHalfEdge* b = LeavingIn(loop, VertexAt(shell, points[0]));
        euler.Mef(a, b, &curves.back());
        for (znFace* f = shell->FaceRing(); f != nullptr; f = f->Next()) {
            if (f->Surface() != nullptr) continue;
            znSurface own;
            euler.TieSurface(f, &own);
        }
    }
    zn_World->HistoryOps()->Close(model);
}

TEST_F(ScenePick, FacesThatCannotCarryAPatchAreNeitherDrawnNorPicked) {
    struct Case {
        const char* what;
        std::function<void()> make;
        bool shown;
    };
    const Case cases[] = {
        {"a sound quad", [] { Build(roundtest::Moved(roundtest::Grid(1, 1), znVector(-0.5, -0.5, 0))); }, true},
        {"two boundary curves",
         [] {
             const znVector o(-0.5, 0, 0), far(0.5, 0, 0);
             CurveLoop({o, far}, {Bezier(o, o + znVector(0.3, 0.5, 0), far + znVector(-0.3, 0.5, 0), far),
                                  Bezier(far, far + znVector(-0.3, -0.5, 0), o + znVector(0.3, -0.5, 0), o)});
         },
         false},
        {"a zero end tangent",
         [] {
             const znVector p0(-0.5, -0.5, 0), p1(0.5, -0.5, 0), p2(0, 0.5, 0);
             // The first control point sits on the start: the curve leaves it with no speed.
             CurveLoop({p0, p1, p2}, {Bezier(p0, p0, p0 + (p1 - p0) * (2.0 / 3.0), p1),
                                      Bezier(p1, p1 + (p2 - p1) / 3.0, p1 + (p2 - p1) * (2.0 / 3.0), p2),
                                      Bezier(p2, p2 + (p0 - p2) / 3.0, p2 + (p0 - p2) * (2.0 / 3.0), p0)});
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        znModel* model = zn_World->Euler()->CreateModel(1);
        zn_World->Euler()->SetCurrentModel(model);
        try {
            c.make();
        } catch (const znError& e) {
            FAIL() << (e.Name() ? e.Name() : "") << " " << e.File() << " " << e.Line();
        }
        scene_.RequestRedraw(1, -1);
        Frame(ktScene::kShade);
        EXPECT_EQ(CountNot(100, 100, 20, scenekit::kWhite) > 0, c.shown);
        const List faces = Pick(38, 100, 100, 40, 40);
        EXPECT_EQ(faces != nullptr, c.shown);
    }
}

}  // namespace
