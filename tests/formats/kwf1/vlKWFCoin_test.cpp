// Written KWF version 1 files beside Coin3D, another VRML97 reader: every file Save writes
// (a gzip member) reads without an error, with the Switches, Shapes, face sets and line
// sets of the scene written, and the same index lists.
#include <gtest/gtest.h>

#include <Inventor/SoDB.h>
#include <Inventor/SoInput.h>
#include <Inventor/VRMLnodes/SoVRMLIndexedFaceSet.h>
#include <Inventor/VRMLnodes/SoVRMLIndexedLineSet.h>
#include <Inventor/errors/SoReadError.h>
#include <Inventor/nodes/SoSeparator.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "CoinWalk.h"
#include "KwfKit.h"
#include "RoundFixture.h"
#include "znCurve.h"
#include "znEdge.h"
#include "znFace.h"
#include "znFileKWF.h"
#include "znHalfEdge.h"
#include "znLoop.h"
#include "znPoint.h"
#include "znShape.h"
#include "znSsOp.h"
#include "znVertex.h"

namespace {

using kwfkit::KwfTest;

// Nodes of the four classes that carry a KWF scene, each node once, and the index lists.
struct Picture {
    std::map<std::string, int> counts;
    std::vector<std::string> indices;
    friend bool operator==(const Picture&, const Picture&) = default;
};

constexpr const char* kCounted[] = {"Switch", "Shape", "IndexedFaceSet", "IndexedLineSet"};

bool Counted(const std::string& name) {
    return std::find(std::begin(kCounted), std::end(kCounted), name) != std::end(kCounted);
}

std::string Ints(const int* values, int count) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text += std::to_string(values[i]) + " ";
    return text;
}

class CoinPicture {
  public:
    explicit CoinPicture(SoNode* root) {
        Walk(root);
        std::sort(picture.indices.begin(), picture.indices.end());
    }
    Picture picture;

  private:
    void Walk(SoNode* root) {
        auto visit = [this](SoNode* node) {
            std::string name = node->getTypeId().getName().getString();
            if (name.rfind("VRML", 0) == 0) name.erase(0, 4);
            if (Counted(name)) ++picture.counts[name];
            if (node->isOfType(SoVRMLIndexedFaceSet::getClassTypeId())) {
                const auto& index = static_cast<SoVRMLIndexedFaceSet*>(node)->coordIndex;
                picture.indices.push_back(Ints(index.getValues(0), index.getNum()));
            } else if (node->isOfType(SoVRMLIndexedLineSet::getClassTypeId())) {
                const auto& index = static_cast<SoVRMLIndexedLineSet*>(node)->coordIndex;
                picture.indices.push_back(Ints(index.getValues(0), index.getNum()));
            }
        };
        // The scene Coin reads is a Separator of the file's roots.
        auto* group = static_cast<SoGroup*>(root);
        for (int i = 0; i < group->getNumChildren(); ++i)
            cointest::WalkCoinNodes(group->getChild(i), seen_, visit);
    }
    std::set<SoNode*> seen_;
};

Picture PartitionPicture(const VlPartition& partition) {
    Picture picture;
    std::set<const VlNode*> seen;
    std::vector<VlNode*> stack;
    for (int i = 0; i < partition.GetNodeCount(); ++i)
        stack.push_back(partition.GetNode(i));
    while (!stack.empty()) {
        VlNode* node = stack.back();
        stack.pop_back();
        if (node == nullptr || !seen.insert(node).second) continue;
        const std::string name = node->GetClassName() + 2;
        if (Counted(name)) ++picture.counts[name];
        if (auto* faces = dynamic_cast<VlIndexedFaceSet*>(node))
            picture.indices.push_back(
                Ints(faces->coordIndex.Values().data(), faces->coordIndex.GetCount()));
        else if (auto* lines = dynamic_cast<VlIndexedLineSet*>(node))
            picture.indices.push_back(
                Ints(lines->coordIndex.Values().data(), lines->coordIndex.GetCount()));
        for (int i = 0; i < node->GetMemberCount(); ++i) {
            const VlField* field = node->GetMember(i).field;
            if (const auto* one = dynamic_cast<const VlSFNode*>(field))
                stack.push_back(one->GetValue());
            else if (const auto* list = dynamic_cast<const VlMFNode*>(field))
                stack.insert(stack.end(), list->Values().begin(), list->Values().end());
        }
    }
    std::sort(picture.indices.begin(), picture.indices.end());
    return picture;
}

int readErrors = 0;
void CountReadError(const SoError*, void*) {
    ++readErrors;
}

class KwfCoinTest : public KwfTest {
  protected:
    static void SetUpTestSuite() { SoDB::init(); }
};

TEST_F(KwfCoinTest, EveryWrittenFileLoadsInCoin) {
    SoReadError::setHandlerCallback(CountReadError, nullptr);
    znSsOp& ops = *zn_World->SurfaceShapeOps();
    struct Case {
        const char* name;
        std::function<void()> make;
    };
    const Case cases[] = {
        {"a polygon cube with factors",
         [&] {
             znShell* cube = Build(roundtest::Cube());
             InStep([&] {
                 ops.SetEdgeRoundFactor(cube->EdgeRing()->Curve(), 0.5);
                 ops.SetVertexRoundFactor(cube->VertexRing()->Point(), 0.25);
                 ops.SetShellRoundFactor(cube->SurfaceSet(), 0.0, 1);
             });
         }},
        {"a rounded cube", [&] {
             znShell* cube = Build(roundtest::Cube());
             InStep([&] { ops.RoundShell(cube->SurfaceSet()); });
         }},
        {"a cube with a closed edge and a bare face",
         [&] {
             znShell* cube = Build(roundtest::Cube());
             InStep([&] {
                 znHalfEdge* h = cube->FaceRing()->OuterLoop()->FirstHalfEdge();
                 zn_World->Euler()->Mef(h, h, nullptr);
                 zn_World->Euler()->DetachSurface(cube->FaceRing()->Next());
             });
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (znShell* s : cmdkit::Shells(Model()))
            InStep([&] { zn_World->Euler()->KillShell(s); });
        c.make();
        const std::string path = File("coin.kwf");
        znFileKWF::Write(Model()->GetShells(), path.c_str(), 0);
        const Picture ours = PartitionPicture(
            *kwfkit::SceneOf(kwfkit::TextOf(*vlWriteKWFFile(Model()->GetShells()))));
        EXPECT_GT(ours.counts.at("IndexedFaceSet"), 0);

        readErrors = 0;
        SoInput input;
        ASSERT_TRUE(input.openFile(path.c_str()));
        SoSeparator* scene = SoDB::readAll(&input);
        ASSERT_NE(scene, nullptr);
        scene->ref();
        EXPECT_EQ(readErrors, 0);
        EXPECT_EQ(CoinPicture(scene).picture, ours);
        scene->unref();
    }
    SoReadError::setHandlerCallback(nullptr, nullptr);
}

}  // namespace
