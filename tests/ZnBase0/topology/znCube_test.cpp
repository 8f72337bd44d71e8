// The cube script: the primitives build a closed shell that passes the structure checks,
// and the one step that built it undoes to nothing and redoes to the same cube.
#include <gtest/gtest.h>

#include "CubeFixture.h"
#include "ModelDump.h"
#include "TopologyBuilder.h"
#include "znElHash.h"

namespace {

using namespace topo;

TEST_F(CubeFixture, EightVerticesTwelveEdgesSixQuadrilaterals) {
    EXPECT_EQ(CheckStructure(*model_), "");
    EXPECT_EQ(ShellsOf(model_).size(), 1u);
    for (znFace* f : cube_.faces) {
        const std::vector<znLoop*> loops = LoopsOf(f);
        ASSERT_EQ(loops.size(), 1u);
        EXPECT_EQ(HalfEdgesOf(loops[0]).size(), 4u);
    }
    // Closed: every edge has a face on either side, and every vertex meets three edges.
    for (znEdge* e : cube_.edges)
        EXPECT_NE(e->FirstHalfEdge()->Face(), e->SecondHalfEdge()->Face());
    for (znVertex* v : cube_.vertices)
        EXPECT_EQ(Fan(v).size(), 3u);
    // 8 + 12 + 6 + 6 loops + 24 half-edges + the shell.
    EXPECT_EQ(model_->ElementTable()->LiveCount(), 57);
}

class CubeWithHistory : public CubeFixture {
  protected:
    void SetUp() override {
        withHistory_ = true;
        CubeFixture::SetUp();
    }
};

TEST_F(CubeWithHistory, TheScriptIsOneStepThatUndoesAndRedoes) {
    const std::string built = DumpModel(*model_);
    UndoStep(model_);
    EXPECT_EQ(model_->FirstShell(), nullptr);
    EXPECT_EQ(model_->ElementTable()->LiveCount(), 0);
    RedoStep(model_);
    EXPECT_EQ(DumpModel(*model_), built);
    EXPECT_EQ(CheckStructure(*model_), "");
}

}  // namespace
