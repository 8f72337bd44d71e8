// The partition over the scene corpus and over hostile files: round trips, files cut at
// every byte, deep nesting, sharing that doubles at every level, and many labels.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "PartitionTestSupport.h"
#include "VlGroupNodes.h"
#include "VlNodeFactory.h"
#include "VlPartition.h"
#include "YsReadChar.h"
#include "YsReadCharMemory.h"

namespace {

using vrmltest::CapturedDiagnostics;
using vrmltest::ReadScene;
using vrmltest::SceneText;

std::vector<std::filesystem::path> Scenes() {
    std::vector<std::filesystem::path> paths;
    for (const auto& entry : std::filesystem::directory_iterator(VRML_SCENES_DIR))
        if (entry.path().extension() == ".wrl") paths.push_back(entry.path());
    std::sort(paths.begin(), paths.end());
    return paths;
}

TEST(PartitionCorpus, ReadWriteAndReadAgainGiveTheSameScene) {
    const std::vector<std::filesystem::path> scenes = Scenes();
    ASSERT_GE(scenes.size(), 6u);
    for (const auto& path : scenes) {
        SCOPED_TRACE(path.filename().string());
        const CapturedDiagnostics diagnostics;
        VlPartition first;
        ASSERT_EQ(first.ReadFile(path.c_str()), 0);
        EXPECT_EQ(vrmltest::BesidesClassesToCome(diagnostics.Error()), "");
        EXPECT_GT(first.GetNodeCount(), 0);
        EXPECT_STREQ(first.GetBasePath(), path.c_str());
        int written = -1;
        std::string writtenPath;
        const std::string text = vrmltest::WrittenSceneFile(first, &written, &writtenPath);
        EXPECT_EQ(written, 0);
        VlPartition second;
        YsReadCharMemory memory(text);
        EXPECT_EQ(second.ReadSource(memory, writtenPath.c_str()), 0);
        EXPECT_EQ(vrmltest::BesidesClassesToCome(diagnostics.Error()), "");
        EXPECT_EQ(SceneText(second).Text(), SceneText(first).Text());
        // And once more: writing is stable.
        EXPECT_EQ(vrmltest::WrittenSceneFile(second), text);
    }
}

TEST(PartitionCorpus, EncodingsAreKeptAsRead) {
    const CapturedDiagnostics diagnostics;
    VlPartition utf8;
    ASSERT_EQ(utf8.ReadFile((std::filesystem::path(VRML_SCENES_DIR) / "utf8.wrl").c_str()), 0);
    EXPECT_EQ(utf8.GetEncoding(), YsEncoding::kUtf8);
    EXPECT_STREQ(utf8.GetNode(1)->GetDefineName(), "\xe5\x90\x8d");
    VlPartition sjis;
    ASSERT_EQ(sjis.ReadFile((std::filesystem::path(VRML_SCENES_DIR) / "shiftjis.wrl").c_str()), 0);
    EXPECT_EQ(sjis.GetEncoding(), YsEncoding::kShiftJis);
    EXPECT_STREQ(sjis.GetNode(1)->GetDefineName(), "\x96\xbc\x91\x4f");
    VlPartition missing;
    const std::string before = diagnostics.Error();
    EXPECT_EQ(missing.ReadFile("/nonexistent/a.wrl"), 1);
    EXPECT_EQ(missing.ReadFile(VRML_SCENES_DIR), 1);  // a folder
    EXPECT_EQ(diagnostics.Error(), before);
    // A base location given stands for the path.
    VlPartition based;
    ASSERT_EQ(based.ReadFile((std::filesystem::path(VRML_SCENES_DIR) / "crlf.wrl").c_str(),
                             "/elsewhere/b.wrl"),
              0);
    EXPECT_STREQ(based.GetBasePath(), "/elsewhere/b.wrl");
}

// Whether a text leaves a bracket, a brace or a string open, by the reader's rules: '#'
// outside a string comments to the line end, a backslash escapes a quote or a backslash,
// and in a text that is not UTF-8 every byte of 128 or more takes the next byte along.
bool LeavesGroupOpen(std::string_view text) {
    const bool utf8 =
        YsIsValidUtf8(reinterpret_cast<const unsigned char*>(text.data()), text.size());
    int open = 0;
    bool inString = false, inComment = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (!utf8 && c >= 0x80) {
            ++i;
            continue;
        }
        if (inComment) {
            inComment = c != '\n' && c != '\r';
        } else if (inString) {
            if (c == '\\' && i + 1 < text.size() && (text[i + 1] == '"' || text[i + 1] == '\\'))
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '#') {
            inComment = true;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            ++open;
        } else if (c == ']' || c == '}') {
            --open;
        }
    }
    return open > 0 || inString;
}

TEST(PartitionHostile, EveryCorpusFileCutAtEveryByte) {
    for (const auto& path : Scenes()) {
        SCOPED_TRACE(path.filename().string());
        const std::string whole = vrmltest::ReadWholeFile(path);
        const CapturedDiagnostics diagnostics;
        for (std::size_t cut = 0; cut <= whole.size(); ++cut) {
            const std::string_view text(whole.data(), cut);
            VlPartition partition;
            ASSERT_EQ(ReadScene(partition, text), LeavesGroupOpen(text) ? 1 : 0) << cut;
        }
    }
}

TEST(PartitionHostile, TenThousandNestedGroupsStopAtTheNestingCap) {
    std::string text;
    for (int i = 0; i < 10000; ++i)
        text += "Group { children [\n";
    VlPartition partition;
    const CapturedDiagnostics diagnostics;
    EXPECT_EQ(ReadScene(partition, text), 1);
    // Each Group opens two groups: the 1001st opens on line 501.
    EXPECT_EQ(diagnostics.Error(),
              "VlPartition::ReadFile()\n  Nesting too deep at 501\n  File = /base/scenes/a.wrl\n");
    EXPECT_EQ(partition.GetNodeCount(), 1);
}

TEST(PartitionHostile, LongChainsOfDefinitionsReadWithoutNesting) {
    std::string text;
    for (int i = 0; i < 100000; ++i)
        text += "DEF D" + std::to_string(i) + " ";
    text += "Group { }\n";
    VlPartition partition;
    const CapturedDiagnostics diagnostics;
    EXPECT_EQ(ReadScene(partition, text), 0);
    EXPECT_EQ(diagnostics.Error(), "");
    ASSERT_EQ(partition.GetNodeCount(), 1);
    EXPECT_STREQ(partition.GetNode(0)->GetDefineName(), "D0");
    EXPECT_EQ(partition.LookUpLabel("D99999"), partition.GetNode(0));
}

// 40 levels, each using the one before twice: 2^40 paths through 40 groups and a shape.
std::string DoublingLevels() {
    std::string text = "DEF L0 Group { children [ Shape { geometry Box { size 2 4 6 } } ] }\n";
    for (int i = 1; i < 40; ++i) {
        const std::string below = "L" + std::to_string(i - 1);
        text += "DEF L" + std::to_string(i) + " Transform { translation 1 0 0 children [ USE " +
                below + " USE " + below + " ] }\n";
    }
    return text;
}

TEST(PartitionHostile, SharingThatDoublesAtEveryLevelIsWalkedOncePerNode) {
    VlPartition partition;
    const CapturedDiagnostics diagnostics;
    ASSERT_EQ(ReadScene(partition, DoublingLevels()), 0);
    EXPECT_EQ(diagnostics.Error(), "");
    ASSERT_EQ(partition.GetNodeCount(), 40);

    // Boxes: every level is moved by 1 in x.
    VlVec3f min, max;
    EXPECT_EQ(partition.GetNode(39)->GetBoundingBox(&min, &max), 0);
    EXPECT_EQ(min, VlVec3f(38, -2, -3));
    EXPECT_EQ(max, VlVec3f(40, 2, 3));
    EXPECT_EQ(partition.GetBoundingBox(&min, &max), 0);
    EXPECT_EQ(min, VlVec3f(-1, -2, -3));
    EXPECT_EQ(max, VlVec3f(40, 2, 3));
    VlVec3f center;
    EXPECT_EQ(partition.GetCenter(&center), 0);
    EXPECT_EQ(center, VlVec3f(19.5f, 0, 0));

    // Scans: 42 nodes met once each, every other path a revisit.
    struct Counter : VlNodeScanner {
        int Visit(VlNode*) override { return ++visits, 0; }
        int Revisit(VlNode*) override { return ++revisits, 0; }
        long visits = 0;
        long revisits = 0;
    } counter;
    EXPECT_EQ(partition.ScanNodes(counter), 0);
    EXPECT_EQ(counter.visits, 42);
    // The roots come in order, so each level is met first as a root.
    EXPECT_EQ(counter.revisits, 2 * 39);

    // Written with each level once and then as USE; read back the same.
    const std::string text = vrmltest::WrittenScene(partition);
    EXPECT_LT(text.size(), 10000u);
    VlPartition again;
    EXPECT_EQ(ReadScene(again, text), 0);
    EXPECT_EQ(SceneText(again).Text(), SceneText(partition).Text());
    EXPECT_EQ(diagnostics.Error(), "");
}

// DEF and USE make a chain of any length from text of no nesting: each group holds the one
// before. The walks stop at their depth with a report; letting the chain go destroys it
// node after node, where each node destroyed inside its holder's destruction overflowed
// the stack.
TEST(PartitionHostile, AChainOfSharedGroupsIsWalkedToTheCapAndLetGo) {
    constexpr int kLength = 100000;
    std::string text = "DEF N0 Group { }\n";
    for (int i = 1; i < kLength; ++i)
        text += "DEF N" + std::to_string(i) + " Group { children [ USE N" + std::to_string(i - 1) +
                " ] }\n";
    const CapturedDiagnostics diagnostics;
    auto partition = std::make_unique<VlPartition>();
    ASSERT_EQ(ReadScene(*partition, text), 0);
    ASSERT_EQ(partition->GetNodeCount(), kLength);
    VlNode* last = partition->GetNode(kLength - 1);
    struct Counter : VlNodeScanner {
        int Visit(VlNode*) override { return ++visits, 0; }
        long visits = 0;
    } counter;
    EXPECT_EQ(last->ScanMembers(counter), 1);
    EXPECT_EQ(counter.visits, VlNode::kMaxGraphDepth);
    VlVec3f min, max;
    EXPECT_EQ(last->GetBoundingBox(&min, &max), 1);
    { const VlNodeRef copy(last->Duplicate()); }
    // Each root is written once, before the one that uses it: the text nests no deeper
    // than it was read.
    int written = 1;
    vrmltest::WrittenScene(*partition, &written);
    EXPECT_EQ(written, 0);
    EXPECT_NE(diagnostics.Error().find("Node graph deeper than 1000 levels"), std::string::npos);
    // The roots go first, and the last of them takes the whole chain along.
    partition.reset();
}

TEST(PartitionHostile, ManySharedNodesAreNamedInOrder) {
    // Every shared node takes the next automatic name: the names are found by look-up,
    // not by a walk of the names collected.
    std::string text;
    for (int i = 0; i < 20000; ++i)
        text += "DEF N" + std::to_string(i) + " Group { } USE N" + std::to_string(i) + "\n";
    text += "Group { children [";
    for (int i = 0; i < 20000; ++i)
        text += " USE N" + std::to_string(i);
    text += " ] }\n";
    VlPartition partition;
    {
        const CapturedDiagnostics diagnostics;
        ASSERT_EQ(ReadScene(partition, text), 0);
    }
    const std::string written = vrmltest::WrittenScene(partition);
    EXPECT_NE(written.find("DEF _VL19999 Group"), std::string::npos);
    EXPECT_EQ(written.find("_VL20000"), std::string::npos);
    VlPartition again;
    EXPECT_EQ(ReadScene(again, written), 0);
    EXPECT_EQ(SceneText(again).Text(), SceneText(partition).Text());
}

TEST(PartitionHostile, AFailedBodyFullOfLabelsAndRoutes) {
    // Every label and route inside dies with the body, each in constant time.
    std::string text = "DEF Keep Transform { }\nGroup { children [";
    for (int i = 0; i < 20000; ++i)
        text += " DEF A Transform { }";
    text += " ]\n";
    for (int i = 0; i < 20000; ++i)
        text += " ROUTE Keep.translation TO A.translation";
    text += " bogus 1 }\nROUTE Keep.translation TO A.translation\n";
    VlPartition partition;
    const CapturedDiagnostics diagnostics;
    EXPECT_EQ(ReadScene(partition, text), 0);
    EXPECT_EQ(partition.LookUpLabel("A"), nullptr);
    EXPECT_EQ(partition.GetRouter().GetRouteCount(), 0);
    EXPECT_EQ(partition.GetRouter().LookUpNode(partition.GetNode(0)), 1);
    EXPECT_NE(diagnostics.Error().find("Failed to look up A"), std::string::npos);
}

}  // namespace

// A file read whole beforehand (decompressed, say) reads from its bytes as from its path,
// with the path as base location; the base is never opened, so it may name nothing or a
// device.
TEST(PartitionCorpus, BytesReadAsTheFileTheyCameFrom) {
    const CapturedDiagnostics diagnostics;
    for (const auto& path : Scenes()) {
        SCOPED_TRACE(path.filename().string());
        VlPartition fromPath;
        ASSERT_EQ(fromPath.ReadFile(path.c_str()), 0);
        std::string bytes = vrmltest::ReadWholeFile(path.string());
        VlPartition fromBytes;
        const std::string base = path.string();
        ASSERT_EQ(fromBytes.ReadFile(std::span<const char>(bytes), base.c_str()), 0);
        bytes.assign(bytes.size(), '#');  // the bytes need not outlive the call
        EXPECT_STREQ(fromBytes.GetBasePath(), base.c_str());
        EXPECT_EQ(fromBytes.GetEncoding(), fromPath.GetEncoding());
        EXPECT_EQ(SceneText(fromBytes).Text(), SceneText(fromPath).Text());
    }
    struct Row {
        const char* what;
        std::string text;
        const char* base;
        int result;
        int roots;
    };
    const Row rows[] = {
        {"no bytes", "", "/dev/zero", 0, 0},
        {"a device as base", "#VRML V2.0 utf8\nGroup { }\n", "/dev/zero", 0, 1},
        {"an open brace", "Group { }\nGroup {\n", "/dev/stdin", 1, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        VlPartition partition;
        EXPECT_EQ(partition.ReadFile(std::span<const char>(row.text), row.base), row.result);
        EXPECT_EQ(partition.GetNodeCount(), row.roots);
    }
}
