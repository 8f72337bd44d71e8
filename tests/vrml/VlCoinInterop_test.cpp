// The partition beside Coin3D: files written here read by Coin, files Coin writes read
// here, and real exporters' files read by both, each compared by node counts per class
// and by the coordinates, indices and colours they hold.
#include <gtest/gtest.h>

#include <Inventor/SoDB.h>
#include <Inventor/SoInput.h>
#include <Inventor/SoOutput.h>
#include <Inventor/VRMLnodes/SoVRMLColor.h>
#include <Inventor/VRMLnodes/SoVRMLCoordinate.h>
#include <Inventor/VRMLnodes/SoVRMLGroup.h>
#include <Inventor/VRMLnodes/SoVRMLIndexedFaceSet.h>
#include <Inventor/VRMLnodes/SoVRMLIndexedLineSet.h>
#include <Inventor/VRMLnodes/SoVRMLMaterial.h>
#include <Inventor/actions/SoWriteAction.h>
#include <Inventor/fields/SoMFNode.h>
#include <Inventor/fields/SoSFNode.h>
#include <Inventor/lists/SoFieldList.h>
#include <Inventor/nodes/SoSeparator.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "CoinWalk.h"
#include "PartitionTestSupport.h"
#include "VlAppearanceNodes.h"
#include "VlGeometryNodes.h"
#include "VlGroupNodes.h"
#include "VlNodeFactory.h"
#include "VlPartition.h"
#include "VlPropertyNodes.h"

namespace {

using vrmltest::CapturedDiagnostics;
using vrmltest::SceneText;

// What both sides are compared by: nodes per class (VRML97 names), and the point,
// index and colour lists, each list as text, sorted.
struct Contents {
    std::map<std::string, int> counts;
    std::vector<std::string> points;
    std::vector<std::string> indices;
    std::vector<std::string> colours;

    void Sort() {
        std::sort(points.begin(), points.end());
        std::sort(indices.begin(), indices.end());
        std::sort(colours.begin(), colours.end());
    }
    // The same without the classes the library does not hold yet.
    Contents HeldOnly() const {
        Contents held = *this;
        std::erase_if(held.counts, [](const auto& entry) {
            return !VlHasNodeClass(entry.first.c_str());
        });
        return held;
    }
    friend bool operator==(const Contents&, const Contents&) = default;
};

std::string Numbers(const float* values, int count) {
    std::string text;
    char number[32];
    for (int i = 0; i < count; ++i) {
        std::snprintf(number, sizeof number, "%.9g ", static_cast<double>(values[i]));
        text += number;
    }
    return text;
}

std::string Ints(const int* values, int count) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text += std::to_string(values[i]) + " ";
    return text;
}

// Coin's scene, every node once, through the nodes its node-valued fields hold (Coin's
// search action does not enter them).
class CoinContents {
  public:
    explicit CoinContents(SoNode* root) {
        if (root->isOfType(SoGroup::getClassTypeId()) && root->getTypeId() == SoSeparator::getClassTypeId()) {
            auto* group = static_cast<SoGroup*>(root);
            for (int i = 0; i < group->getNumChildren(); ++i)
                Walk(group->getChild(i));
        } else {
            Walk(root);
        }
        contents.Sort();
    }
    Contents contents;

  private:
    void Walk(SoNode* root) {
        auto visit = [this](SoNode* node) {
            std::string name = node->getTypeId().getName().getString();
            if (name.rfind("VRML", 0) == 0) name.erase(0, 4);
            ++contents.counts[name];
            if (node->isOfType(SoVRMLCoordinate::getClassTypeId())) {
                const auto& point = static_cast<SoVRMLCoordinate*>(node)->point;
                contents.points.push_back(Numbers(point.getValues(0)[0].getValue(), 3 * point.getNum()));
            } else if (node->isOfType(SoVRMLColor::getClassTypeId())) {
                const auto& color = static_cast<SoVRMLColor*>(node)->color;
                contents.colours.push_back(Numbers(color.getValues(0)[0].getValue(), 3 * color.getNum()));
            } else if (node->isOfType(SoVRMLMaterial::getClassTypeId())) {
                const SbColor& diffuse = static_cast<SoVRMLMaterial*>(node)->diffuseColor.getValue();
                contents.colours.push_back(Numbers(diffuse.getValue(), 3));
            } else if (node->isOfType(SoVRMLIndexedFaceSet::getClassTypeId())) {
                const auto& index = static_cast<SoVRMLIndexedFaceSet*>(node)->coordIndex;
                contents.indices.push_back(Ints(index.getValues(0), index.getNum()));
            } else if (node->isOfType(SoVRMLIndexedLineSet::getClassTypeId())) {
                const auto& index = static_cast<SoVRMLIndexedLineSet*>(node)->coordIndex;
                contents.indices.push_back(Ints(index.getValues(0), index.getNum()));
            }
        };
        cointest::WalkCoinNodes(root, seen_, visit);
    }
    std::set<SoNode*> seen_;
};

// The same of a partition.
Contents PartitionContents(const VlPartition& partition) {
    Contents contents;
    std::set<const VlNode*> seen;
    std::vector<VlNode*> stack;
    for (int i = partition.GetNodeCount() - 1; i >= 0; --i)
        stack.push_back(partition.GetNode(i));
    while (!stack.empty()) {
        VlNode* node = stack.back();
        stack.pop_back();
        if (node == nullptr || !seen.insert(node).second) continue;
        ++contents.counts[node->GetClassName() + 2];
        if (auto* coordinate = dynamic_cast<VlCoordinate*>(node)) {
            std::vector<float> xyz;
            for (const VlVec3f& p : coordinate->point.Values())
                xyz.insert(xyz.end(), {p.x, p.y, p.z});
            contents.points.push_back(Numbers(xyz.data(), static_cast<int>(xyz.size())));
        } else if (auto* color = dynamic_cast<VlColor*>(node)) {
            std::vector<float> rgb;
            for (const VlCol& c : color->color.Values())
                rgb.insert(rgb.end(), {c.r, c.g, c.b});
            contents.colours.push_back(Numbers(rgb.data(), static_cast<int>(rgb.size())));
        } else if (auto* material = dynamic_cast<VlMaterial*>(node)) {
            const VlCol& c = material->diffuseColor.GetValue();
            const float rgb[] = {c.r, c.g, c.b};
            contents.colours.push_back(Numbers(rgb, 3));
        } else if (auto* faces = dynamic_cast<VlIndexedFaceSet*>(node)) {
            contents.indices.push_back(Ints(faces->coordIndex.Values().data(), faces->coordIndex.GetCount()));
        } else if (auto* lines = dynamic_cast<VlIndexedLineSet*>(node)) {
            contents.indices.push_back(Ints(lines->coordIndex.Values().data(), lines->coordIndex.GetCount()));
        }
        for (int i = node->GetMemberCount() - 1; i >= 0; --i) {
            const VlField* field = node->GetMember(i).field;
            if (const auto* one = dynamic_cast<const VlSFNode*>(field)) {
                stack.push_back(one->GetValue());
            } else if (const auto* list = dynamic_cast<const VlMFNode*>(field)) {
                for (int j = list->GetCount() - 1; j >= 0; --j)
                    stack.push_back(list->Values()[static_cast<std::size_t>(j)]);
            }
        }
    }
    contents.Sort();
    return contents;
}

std::string ShowCounts(const Contents& contents) {
    std::string text;
    for (const auto& [name, count] : contents.counts)
        text += name + "=" + std::to_string(count) + " ";
    return text;
}

// Coin's read of a file; null when it fails.
SoSeparator* CoinRead(const std::string& path) {
    SoInput input;
    if (!input.openFile(path.c_str())) return nullptr;
    SoSeparator* scene = SoDB::readAll(&input);
    if (scene != nullptr) scene->ref();
    return scene;
}

// Coin's write of the top-level nodes of scene under the VRML97 header, held by one VRML97
// Group (the Separator that holds them is Coin's own, no VRML97 node).
std::string CoinWrite(SoSeparator* scene, const std::string& path) {
    SoOutput output;
    if (!output.openFile(path.c_str())) return "";
    output.setHeaderString("#VRML V2.0 utf8");
    auto* group = new SoVRMLGroup;
    group->ref();
    for (int i = 0; i < scene->getNumChildren(); ++i)
        group->addChild(scene->getChild(i));
    SoWriteAction action(&output);
    action.apply(group);
    output.closeFile();
    group->unref();
    return vrmltest::ReadWholeFile(path);
}

class CoinInterop : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { SoDB::init(); }

    static std::vector<std::filesystem::path> Scenes() {
        std::vector<std::filesystem::path> paths;
        for (const auto& entry : std::filesystem::directory_iterator(VRML_SCENES_DIR))
            if (entry.path().extension() == ".wrl") paths.push_back(entry.path());
        std::sort(paths.begin(), paths.end());
        return paths;
    }

    vrmltest::TempDirectory directory_;
};

TEST_F(CoinInterop, FilesWrittenHereReadInCoin) {
    int compared = 0;
    for (const auto& path : Scenes()) {
        SCOPED_TRACE(path.filename().string());
        const CapturedDiagnostics diagnostics;
        VlPartition partition;
        ASSERT_EQ(partition.ReadFile(path.c_str()), 0);
        const std::string out = (directory_.Path() / path.filename()).string();
        {
            VlFileOutStream stream;
            ASSERT_EQ(stream.Open(out.c_str()), 0);
            ASSERT_EQ(partition.WriteVrml(stream), 0);
            ASSERT_EQ(stream.Close(), 0);
        }
        // Names that are not single words are written quoted, and Shift_JIS characters
        // whose second byte is a backslash are written as such: only this reader takes
        // either back (Coin reads bytes, not Shift_JIS).
        if (vrmltest::ReadWholeFile(out).find("DEF \"") != std::string::npos) continue;
        if (!partition.TextsAreUtf8()) continue;
        SoSeparator* scene = CoinRead(out);
        ASSERT_NE(scene, nullptr);
        const Contents ours = PartitionContents(partition);
        const Contents coins = CoinContents(scene).contents;
        EXPECT_EQ(ShowCounts(coins), ShowCounts(ours));
        EXPECT_TRUE(coins == ours);
        scene->unref();
        ++compared;
    }
    EXPECT_GE(compared, 4);
}

TEST_F(CoinInterop, FilesCoinWritesReadHere) {
    int compared = 0;
    for (const auto& path : Scenes()) {
        SCOPED_TRACE(path.filename().string());
        SoSeparator* scene = CoinRead(path.string());
        if (scene == nullptr) continue;  // quoted names and Shift_JIS Coin cannot read
        const std::string out = (directory_.Path() / ("coin_" + path.filename().string())).string();
        ASSERT_FALSE(CoinWrite(scene, out).empty());
        Contents coins = CoinContents(scene).contents.HeldOnly();
        ++coins.counts["Group"];  // the one that holds them
        scene->unref();
        const CapturedDiagnostics diagnostics;
        VlPartition partition;
        EXPECT_EQ(partition.ReadFile(out.c_str()), 0);
        EXPECT_EQ(vrmltest::BesidesClassesToCome(diagnostics.Error()), "") << vrmltest::ReadWholeFile(out);
        const Contents ours = PartitionContents(partition);
        EXPECT_EQ(ShowCounts(ours), ShowCounts(coins));
        EXPECT_TRUE(ours == coins);
        ++compared;
    }
    EXPECT_GE(compared, 4);
}

TEST_F(CoinInterop, RealExportersFilesReadAsCoinReadsThem) {
    const std::vector<std::string> files = {"/usr/share/assimp/models/WRL/Wuson.wrl",
                                            "/usr/share/assimp/models/WRL/MotionCaptureROM.WRL"};
    for (const std::string& path : files) {
        SCOPED_TRACE(path);
        SoSeparator* scene = CoinRead(path);
        ASSERT_NE(scene, nullptr);
        const Contents coins = CoinContents(scene).contents;
        scene->unref();
        const CapturedDiagnostics diagnostics;
        VlPartition partition;
        ASSERT_EQ(partition.ReadFile(path.c_str()), 0);
        const Contents ours = PartitionContents(partition);
        EXPECT_EQ(ShowCounts(ours), ShowCounts(coins.HeldOnly()));
        EXPECT_TRUE(ours == coins.HeldOnly());
        EXPECT_GT(ours.counts.at("IndexedFaceSet"), 0);
        EXPECT_TRUE(coins.HeldOnly() == coins);  // every class Coin met is held

        // Our write of it reads back equal.
        const std::string text = vrmltest::WrittenSceneFile(partition);
        VlPartition again;
        EXPECT_EQ(vrmltest::ReadScene(again, text), 0);
        EXPECT_EQ(SceneText(again).Text(), SceneText(partition).Text());
    }
}

}  // namespace

namespace {

// The exporter's animation (whose node counts the test above holds against Coin's): a
// timer's fraction drives position and orientation interpolators that move the
// skeleton's Transforms.
TEST_F(CoinInterop, TheRealAnimationReadsWholeAndRuns) {
    const std::string path = "/usr/share/assimp/models/WRL/MotionCaptureROM.WRL";
    const CapturedDiagnostics diagnostics;
    VlPartition partition;
    ASSERT_EQ(partition.ReadFile(path.c_str()), 0);
    // No node is unknown and every ROUTE is made.
    EXPECT_EQ(diagnostics.Error(), "");
    const std::string text = vrmltest::ReadWholeFile(path);
    int routeLines = 0;
    for (std::size_t at = text.find("ROUTE "); at != std::string::npos;
         at = text.find("ROUTE ", at + 1))
        ++routeLines;
    EXPECT_EQ(partition.GetRouter().GetRouteCount(), routeLines);
    EXPECT_GT(routeLines, 100);

    // Every interpolator also tells a log of its own.
    struct Driven {
        VlNode* interpolator;
        std::unique_ptr<vrmltest::VlEventLog> log;
        std::vector<std::pair<VlNode*, std::string>> members;  // the Transforms' it sets
    };
    std::vector<Driven> driven;
    VlNode* timer = nullptr;
    VlRouter& router = partition.GetRouter();
    const int routes = router.GetRouteCount();
    for (int i = 0; i < routes; ++i) {
        VlNode* source = nullptr;
        VlNode* target = nullptr;
        std::string member;
        ASSERT_EQ(router.GetRoute(&source, nullptr, &target, &member, i), 0);
        if (std::strcmp(source->GetClassName(), "VlTimeSensor") == 0) {
            timer = source;
            driven.push_back({target, std::make_unique<vrmltest::VlEventLog>(
                                          std::initializer_list<const char*>{"value"}),
                              {}});
            router.AddRoute(target, "value", driven.back().log.get(), "value");
            continue;
        }
        for (Driven& d : driven) {
            if (d.interpolator != source) continue;
            EXPECT_STREQ(target->GetClassName(), "VlTransform");
            d.members.emplace_back(target, member);
        }
    }
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(driven.size(), 70u);
    VlSFFloat fraction;
    fraction.SetValue(0.25f);
    EXPECT_EQ(timer->SendEvent("fraction", fraction), 0);
    int moved = 0;
    for (const Driven& d : driven) {
        SCOPED_TRACE(d.interpolator->GetDefineName());
        ASSERT_EQ(d.log->log.size(), 1u);
        ASSERT_EQ(d.members.size(), 1u);
        const auto& [transform, member] = d.members[0];
        EXPECT_EQ("value " + vrmltest::Squeezed(*transform->LookUpMember(member.c_str())),
                  d.log->log[0]);
        moved += member == "translation" || member == "rotation" ? 1 : 0;
    }
    EXPECT_GT(moved, 30);
    EXPECT_EQ(diagnostics.Error(), "");
}

}  // namespace
