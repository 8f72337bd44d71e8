// Lists that name an element more than once. An edit that would use a listed element after
// an earlier entry freed or changed it refuses the list before any change; an operation
// for which a repeat means nothing more than the element once takes it once.
#include <functional>
#include <string>
#include <vector>

#include "LocalEditKit.h"
#include "RefusalKit.h"
#include "znShape.h"

namespace {

using localedit::Box;
using localedit::LocalEditTest;
using localedit::Mesh;
using refusal::ErrorOf;
using refusal::List;
using refusal::SameDump;

// A square at z, counter-clockwise seen from below when down is set.
Mesh Plate(double z, bool down) {
    Mesh m{{{0.25, 0.25, z}, {0.75, 0.25, z}, {0.75, 0.75, z}, {0.25, 0.75, z}}, {{0, 1, 2, 3}}};
    if (down) m.faces[0] = {0, 3, 2, 1};
    return m;
}

class RepeatTest : public LocalEditTest {
  protected:
    void SetUp() override {
        LocalEditTest::SetUp();
        box_ = Build(Box(), 0);
        plate_ = Build(Plate(1, true), 0);
        Begin();
        top_ = FaceThrough(box_, {{0, 0, 1}, {1, 1, 1}})->Surface();
        front_ = FaceThrough(box_, {{0, 0, 0}, {1, 0, 1}})->Surface();
        hole_ = FaceThrough(plate_, {{0.25, 0.25, 1}})->Surface();
        // Two unit squares side by side, their facing edges open.
        left_ = Lamina(shellops::Square(3, false));
        right_ = Lamina(shellops::Square(3, false, 1, 0));
        leftSide_ = FreeFrom(left_, {1, 1, 3}, {1, 0, 3});
        rightSide_ = FreeFrom(right_, {1, 0, 3}, {1, 1, 3});
        farSide_ = FreeFrom(right_, {2, 1, 3}, {2, 0, 3});
        ASSERT_NE(leftSide_, nullptr);
        ASSERT_NE(rightSide_, nullptr);
        ASSERT_NE(farSide_, nullptr);
    }

    znShell* box_ = nullptr;
    znShell* plate_ = nullptr;
    znShell* left_ = nullptr;
    znShell* right_ = nullptr;
    znSurface* top_ = nullptr;
    znSurface* front_ = nullptr;
    znSurface* hole_ = nullptr;
    znHalfEdge* leftSide_ = nullptr;
    znHalfEdge* rightSide_ = nullptr;
    znHalfEdge* farSide_ = nullptr;
};

TEST_F(RepeatTest, EditsRefuseAListThatNamesAnElementTwiceBeforeAnyChange) {
    using Halves = std::vector<znHalfEdge*>;
    const refusal::Case cases[] = {
        {"faces merged, one of them twice", "znErrInvFcSet",
         [&] { S().MergeFaces(List<znSurface>({top_, front_, top_})); }},
        {"faces separated, one of them twice", "znErrInvFcSet",
         [&] { S().SeparateFaces(List<znSurface>({top_, top_}), 1); }},
        {"a face made a hole twice", "znErrInvFcSet",
         [&] { S().MakeFaceHoles(top_, List<znSurface>({hole_, hole_})); }},
        {"a face made a hole of itself", "znErrInvFcSet",
         [&] { S().MakeFaceHoles(top_, List<znSurface>({hole_, top_})); }},
        {"a face stripped twice", "znErrInvFcSet",
         [&] { S().StripFaces(List<znSurface>({front_, top_, front_})); }},
        {"an edge pair twice", "znErrInvEdSeq",
         [&] {
             S().PairAndSew(List(Halves{leftSide_, leftSide_}), List(Halves{rightSide_, rightSide_}));
         }},
        {"a free side in two pairs", "znErrInvEdSeq",
         [&] {
             S().PairAndSew(List(Halves{leftSide_, farSide_}), List(Halves{rightSide_, rightSide_}));
         }},
        {"a free side paired with itself", "znErrInvEdSeq",
         [&] { S().PairAndSew(List(Halves{leftSide_}), List(Halves{leftSide_})); }},
        {"a free side paired with the other side of its edge", "znErrInvEdSeq",
         [&] { S().PairAndSew(List(Halves{leftSide_}), List(Halves{leftSide_->Mate()})); }},
    };
    for (const refusal::Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string before = Dump();
        const int records = RecordCount();
        EXPECT_EQ(ErrorOf(c.call), c.error);
        EXPECT_TRUE(SameDump(before, Dump()));
        EXPECT_EQ(RecordCount(), records);
    }
}

TEST_F(RepeatTest, AShellNamedTwiceMakesOneControlMesh) {
    znSs* box = static_cast<znSs*>(box_->Shape());
    const std::size_t before = topo::ShellsOf(model_).size();
    const znArray<znSs*> meshes = S().MakeZentracMesh(List<znSs>({box, box}), 1, 0.5, 0.5);
    EXPECT_EQ(meshes.Size(), 1);
    EXPECT_EQ(topo::ShellsOf(model_).size(), before + 1);
    EXPECT_EQ(Invariants(), "");
}

}  // namespace
