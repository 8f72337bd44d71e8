// Save As onto the file the document read: whatever name the dialog gives it, a save there
// would lose what the read left out, as a Save over it would, and asks the same question
// once. Another file, one that is not there yet included, is no such save.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "FileBytes.h"
#include "ShellFixture.h"

namespace shelltest {
namespace {

namespace fs = std::filesystem;
using platform::OverwriteChoice;

// A triangle, and a Viewpoint and a sensor that the read takes nothing from.
constexpr const char kPartlyRead[] =
    "#VRML V2.0 utf8\nViewpoint { }\nDEF Near ProximitySensor { }\n"
    "Shape { geometry IndexedFaceSet { coord Coordinate { point [ 0 0 0, 1 0 0, 1 1 0 ] } "
    "coordIndex [ 0 1 2 -1 ] } }\n";
constexpr const char kLost[] = "Viewpoint、ProximitySensor";

TEST_F(ShellTest, SaveAsOntoTheFileReadByAnyNameAsksAsSaveDoes) {
    StartWithNewDocument();
    const std::string scene = File("scene.wrl");
    const std::string other = File("other.wrl");
    const struct {
        const char* what;
        std::function<std::string()> name;  // the dialog's answer, made when the case runs
        bool same;
    } cases[] = {
        {"its own name", [&] { return scene; }, true},
        {"through \"./\"", [&] { return (fs::path(scene).parent_path() / "." / "scene.wrl").string(); },
         true},
        {"relative to the current folder",
         [&] { return fs::relative(scene, fs::current_path()).string(); }, true},
        {"a symbolic link to it",
         [&] {
             const std::string link = File("link.wrl");
             fs::remove(link);
             fs::create_symlink(scene, link);
             return link;
         },
         true},
        {"another hard link to it",
         [&] {
             const std::string link = File("hard.wrl");
             fs::remove(link);
             fs::create_hard_link(scene, link);
             return link;
         },
         true},
        {"another file", [&] {
             testfiles::Spit(other, kPartlyRead);
             return other;
         },
         false},
        {"a file not there yet", [&] { return File("new.wrl"); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testfiles::Spit(scene, kPartlyRead);
        ASSERT_TRUE(doc_.OpenDocumentFile(scene));
        ASSERT_EQ(doc_.LostOnSave(), kLost);
        dialogs_.savePath = c.name();
        messages_.askedOverwrite.clear();
        messages_.overwriteAnswer = OverwriteChoice::Cancel;

        EXPECT_EQ(doc_.OnFileSaveAs(), !c.same);
        using Asked = fakeroles::Messages::Overwrite;
        const std::vector<Asked> asked =
            c.same ? std::vector<Asked>{{*dialogs_.savePath, kLost}} : std::vector<Asked>{};
        EXPECT_EQ(messages_.askedOverwrite, asked);
        EXPECT_EQ(testfiles::Slurp(scene), kPartlyRead);
        EXPECT_EQ(doc_.GetPathName(), c.same ? scene : *dialogs_.savePath);
        EXPECT_TRUE(messages_.shown.empty());
    }

    // Overwrite, answered once: the file holds what the model holds, and the next Save As
    // onto it asks nothing.
    testfiles::Spit(scene, kPartlyRead);
    ASSERT_TRUE(doc_.OpenDocumentFile(scene));
    dialogs_.savePath = scene;
    messages_.askedOverwrite.clear();
    messages_.overwriteAnswer = OverwriteChoice::Overwrite;
    EXPECT_TRUE(doc_.OnFileSaveAs());
    EXPECT_EQ(messages_.askedOverwrite.size(), 1u);
    EXPECT_NE(testfiles::Slurp(scene), kPartlyRead);
    EXPECT_EQ(doc_.LostOnSave(), "");
    EXPECT_TRUE(doc_.OnFileSaveAs());
    EXPECT_EQ(messages_.askedOverwrite.size(), 1u);
}

}  // namespace
}  // namespace shelltest
