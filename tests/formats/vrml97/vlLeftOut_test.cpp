// What of a scene the prompt before a save over it names, where nodes are shared: each node
// once however many Shapes or groups use it, and in time that grows with the file, not with
// the paths through it. Each node type alone goes through Open and Save in the command tests.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "VlPartition.h"
#include "vlExchange.h"
#include "znReadReport.h"

namespace {

// The kinds the walk names for the scene's body, each with its count, as the prompt joins
// them; kept takes every Shape and group.
std::string Named(const std::string& body) {
    const std::string text = "#VRML V2.0 utf8\n" + body;
    std::vector<char> bytes(text.begin(), text.end());
    VlPartition partition;
    znReadReport report;
    EXPECT_TRUE(vlParseScene(partition, bytes, "scene.wrl", &report)) << report.reason;
    vlNoteLeftOut(partition, report, [](VlNode&) { return true; });
    std::string named;
    for (const znLeftOut& entry : report.leftOut)
        named += (named.empty() ? "" : ", ") + entry.kind + " x" + std::to_string(entry.count);
    return named;
}

std::string Triangle(const std::string& appearance) {
    return "Shape { appearance " + appearance +
           " geometry IndexedFaceSet { coord Coordinate { point [ 0 0 0, 1 0 0, 1 1 0 ] } "
           "coordIndex [ 0 1 2 -1 ] } }\n";
}

TEST(LeftOutWalk, ASharedNodeIsNamedOnce) {
    const struct {
        const char* what;
        std::string body;
        const char* named;
    } cases[] = {
        {"an Appearance two Shapes share, with what no save keeps",
         Triangle("DEF A Appearance { textureTransform TextureTransform { } texture "
                  "MovieTexture { } }") +
             Triangle("USE A"),
         "MovieTexture x1, TextureTransform x1"},
        {"a part each Shape's own Appearance shares",
         Triangle("Appearance { textureTransform DEF T TextureTransform { } }") +
             Triangle("Appearance { textureTransform USE T }"),
         "TextureTransform x1"},
        {"an Anchor used twice, its children once",
         "Group { children [ DEF A Anchor { children [ Script { } ] } ] }\n"
         "Group { children [ USE A ] }\n",
         "Anchor x1, Script x1"},
        {"two of a kind", "Fog { }\nFog { }\n", "Fog x2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Named(c.body), c.named);
    }
}

// A Shape per face, as Save writes a mesh, with a few other nodes among the Shapes: each is
// named where it stands, whatever the Shapes before it held.
TEST(LeftOutWalk, OddNodesAmongManyShapesAreNamed) {
    const std::string face = Triangle("Appearance { material USE M }");
    std::string children = Triangle("Appearance { material DEF M Material { } }");
    const auto faces = [&](int count) {
        for (int i = 0; i < count; ++i)
            children += face;
    };
    faces(20);
    children += "WorldInfo { }\n";
    faces(3);
    children += Triangle("Material { }");
    faces(5);
    children += "Group { children [ " + face + " ] }\n";
    children += Triangle("Appearance { material USE M texture MovieTexture { } }");
    children += "Shape { geometry Box { } }\n";
    faces(20);
    children += Triangle("Appearance { textureTransform TextureTransform { } }");
    EXPECT_EQ(Named("Transform { children [ Group { children [\n" + children + "] } ] }\n"),
              "WorldInfo x1, Material x1, MovieTexture x1, Box x1, TextureTransform x1");
}

// Every level uses the one below twice: 2^60 paths to the Shape at the bottom. A walk that
// follows each path never ends.
TEST(LeftOutWalk, GroupsSharedAtEveryLevelAreLookedIntoOnce) {
    std::string body = "DEF G0 Billboard { children [ Script { } " +
                       Triangle("Appearance { texture MovieTexture { } }") + " ] }\n";
    for (int i = 1; i <= 60; ++i) {
        const std::string below = "USE G" + std::to_string(i - 1);
        body += "DEF G" + std::to_string(i) + (i % 2 == 0 ? " Group" : " Collision") +
                " { children [ " + below + " " + below + " ] }\n";
    }
    EXPECT_EQ(Named(body), "Billboard x1, Script x1, MovieTexture x1, Collision x30");
}

}  // namespace
