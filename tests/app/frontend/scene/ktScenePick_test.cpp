// Picking by replaying the drawing in selection mode.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "SceneDrawKit.h"
#include "znEdge.h"
#include "znElHash.h"
#include "znEuler.h"
#include "znFace.h"
#include "znLoop.h"
#include "znModel.h"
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
             const znShell* far = LoneVertex(znVector(0, 0, 0));
             const znShell* near = LoneVertex(znVector(0, 0, 2));
             const List list = t.Pick(33, 100, 100, 4, 4);
             ASSERT_NE(list, nullptr);
             ASSERT_EQ(list->Size(), 2);
             EXPECT_EQ((*list)[0], VertexOf(near));
             EXPECT_EQ((*list)[1], VertexOf(far));
         }},
        {"a depth beyond half the range sorts after a nearer one",
         [](ScenePick& t) {
             // The eye is at z = 10 and the near plane at 0.1: the first vertex lies at a
             // third of the depth range, the second near its end.
             const znShell* near = LoneVertex(znVector(0, 0, 9.85));
             const znShell* far = LoneVertex(znVector(0, 0, 0));
             const List list = t.Pick(33, 100, 100, 4, 4);
             ASSERT_NE(list, nullptr);
             ASSERT_EQ(list->Size(), 2);
             EXPECT_EQ((*list)[0], VertexOf(near));
             EXPECT_EQ((*list)[1], VertexOf(far));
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
