// The Qt-free parts of the platform layer: program paths and dialog filters, the recent
// files, the drag-constraint keys and the command registry's enable guard.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CommandRegistry.h"
#include "FakeRoles.h"
#include "KeyState.h"
#include "ProgramPaths.h"
#include "RecentFiles.h"

namespace {

TEST(ProgramPaths, DirectoryIsCutAtTheLastSlash) {
    const struct {
        const char* path;
        const char* directory;
    } cases[] = {
        {"/x/y/qortex", "/x/y"},
        {"qortex", ""},
        {"/qortex", ""},
        {"./qortex", "."},
        {"/x/y/", "/x/y"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::ProgramDirectoryOf(c.path), c.directory) << c.path;
    EXPECT_EQ(platform::FileNameOf("/x/y/cube.dmd"), "cube.dmd");
    EXPECT_EQ(platform::FileNameOf("cube.dmd"), "cube.dmd");
}

TEST(ProgramPaths, FiltersInQtForm) {
    const struct {
        const char* bars;
        std::vector<std::string> qt;
    } cases[] = {
        // The text's own list with ';' would read as one pattern to Qt.
        {"Models (*.dmd;*.drd)|*.dmd;*.drd|All (*.*)|*.*||", {"Models (*.dmd *.drd)", "All (*.*)"}},
        {"Models|*.dmd", {"Models (*.dmd)"}},
        {"", {}},
        {"||", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::QtFilterList(c.bars), c.qt) << c.bars;
}

TEST(RecentFiles, NewestFirstAtMostFourReopenedMovesToTheTop) {
    fakeroles::RecentStore store;
    platform::RecentFiles recent(store, 4);
    for (const char* path : {"/a.dmd", "/b.dmd", "/c.dmd", "/d.dmd", "/e.dmd"}) recent.Add(path);
    EXPECT_EQ(recent.Paths(), (std::vector<std::string>{"/e.dmd", "/d.dmd", "/c.dmd", "/b.dmd"}));
    recent.Add(recent.Paths()[2]);
    EXPECT_EQ(recent.Paths(), (std::vector<std::string>{"/c.dmd", "/e.dmd", "/d.dmd", "/b.dmd"}));
    EXPECT_EQ(store.stored, recent.Paths());
    recent.Remove(1);
    EXPECT_EQ(store.stored, (std::vector<std::string>{"/c.dmd", "/d.dmd", "/b.dmd"}));
    recent.Remove(7);
    EXPECT_EQ(recent.Paths().size(), 3u);
}

TEST(RecentFiles, LoadKeepsTheFirstFourDistinctEntries) {
    fakeroles::RecentStore store;
    store.stored = {"/a", "", "/b", "/a", "/c", "/d", "/e"};
    platform::RecentFiles recent(store, 4);
    EXPECT_EQ(recent.Paths(), (std::vector<std::string>{"/a", "/b", "/c", "/d"}));
}

TEST(KeyState, PressesReleasesRepeatsAndFocusLoss) {
    using K = platform::KeyState;
    K keys;
    EXPECT_STREQ(keys.PaneText(), " ");
    EXPECT_TRUE(keys.SetShift(true));
    EXPECT_STREQ(keys.PaneText(), "Shift ｷｰ");
    EXPECT_TRUE(keys.Press(K::Z, false));
    EXPECT_STREQ(keys.PaneText(), "    Z ｷｰ");
    EXPECT_TRUE(keys.Press(K::Y, false));
    EXPECT_STREQ(keys.PaneText(), "    Y ｷｰ");
    EXPECT_FALSE(keys.Press(K::X, true)) << "an auto-repeat is no press";
    EXPECT_TRUE(keys.Press(K::X, false));
    EXPECT_STREQ(keys.PaneText(), "    X ｷｰ");
    EXPECT_EQ(keys.Flags(), 0x1 | 0x4 | 0x8 | 0x10);
    EXPECT_FALSE(keys.Release(K::X, true)) << "an auto-repeat release keeps the key held";
    EXPECT_TRUE(keys.Held(K::X));
    EXPECT_TRUE(keys.Release(K::X, false));
    EXPECT_TRUE(keys.Press(K::Space, false));
    EXPECT_EQ(keys.Flags(), 0x1 | 0x8 | 0x10) << "SPACE is no drag constraint";
    EXPECT_TRUE(keys.Clear());
    EXPECT_FALSE(keys.Held(K::Space));
    EXPECT_EQ(keys.Flags(), 0);
    EXPECT_FALSE(keys.Clear());
}

TEST(CommandRegistry, ADisabledOrUnknownCommandDoesNotRun) {
    platform::CommandRegistry registry;
    int runs = 0;
    bool enabled = false;
    registry.Register(1, [&] { ++runs; }, [&](platform::CommandUi& ui) {
        ui.enabled = enabled;
        ui.checked = true;
    });
    registry.Register(2, [&] { runs += 10; });
    EXPECT_FALSE(registry.Run(1));
    EXPECT_FALSE(registry.Run(3));
    EXPECT_FALSE(registry.State(3).enabled);
    EXPECT_EQ(runs, 0);
    enabled = true;
    EXPECT_TRUE(registry.Run(1));
    EXPECT_TRUE(registry.Run(2));
    EXPECT_EQ(runs, 11);
    EXPECT_TRUE(registry.State(1).checked);
    EXPECT_FALSE(registry.State(2).checked);
}

}  // namespace
