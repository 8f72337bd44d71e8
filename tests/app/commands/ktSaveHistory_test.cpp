// A save leaves the history as it found it: whatever the format, the steps the user can
// undo and redo, where the history stands among them and its marks are the same after the
// save, so that Redo after a save gives back what Undo took.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "CommandKit.h"
#include "CommandSteps.h"
#include "FileBytes.h"
#include "ModelDump.h"
#include "ktEditCommands.h"
#include "ktFileCommands.h"
#include "ktFormatTable.h"
#include "ktPrimitiveCommands.h"
#include "ktRoundCommands.h"
#include "znHistory.h"
#include "znHistoryNode.h"
#include "znModel.h"
#include "znShell.h"
#include "znWorld.h"

namespace {

using cmdkit::CommandTest;

// Every name ending Save As writes: each row the dialog offers with all its endings, the
// native file by its model ending.
std::vector<std::string> SaveAsEndings() {
    std::vector<std::string> endings;
    for (const ktFormat* format : ktFormats().Rows()) {
        bool offered = false;
        for (const ktDialogFilter& filter : format->filters)
            offered = offered || filter.saveAs;
        if (!offered) continue;
        if (format->native) endings.emplace_back(".dmd");
        for (const ktEnding& ending : format->endings)
            endings.emplace_back(ending.text);
    }
    return endings;
}

class SaveHistoryTest : public CommandTest {
  protected:
    // A prism rounded through the commands, and that rounding undone: the history has a
    // step to redo.
    void RoundedAndUndone() {
        hcMCmdPrimitive prism;
        ASSERT_EQ(
            cmdsteps::RunWith(prism, std::nullopt, [](hcMCmdPrimitive& c) { c.SetParams(2.0, 4); }),
            0);
        ASSERT_EQ(cmdsteps::Run<hcMCmdRoundShell>(ktElemList{cmdkit::Shells(Model()).back()}), 0);
        ASSERT_EQ(cmdkit::Shells(Model()).size(), 2u);
        ASSERT_EQ(cmdkit::SaveModel(dir_.File("rounded.dmd")), 0);
        rounded_ = testfiles::Slurp(dir_.File("rounded.dmd"));
        ASSERT_EQ(cmdsteps::Undo(), 0);
        ASSERT_EQ(miMCmdRedo::CanRedo(), 1);
    }

    std::string rounded_;
    cmdkit::TempDir dir_;
};

TEST_F(SaveHistoryTest, EverySaveAsFormatLeavesUndoAndRedoAsTheyWere) {
    const std::vector<std::string> endings = SaveAsEndings();
    ASSERT_GE(endings.size(), 4u);
    RoundedAndUndone();
    for (const std::string& ending : endings) {
        SCOPED_TRACE(ending);
        const std::string model = topo::DumpModel(*Model());
        const std::string history = cmdkit::HistoryLayout(Model()->History());
        const std::string path = dir_.File("undone" + ending);
        ASSERT_EQ(cmdkit::SaveModel(path), 0);
        EXPECT_TRUE(std::filesystem::exists(path));
        EXPECT_EQ(cmdkit::HistoryLayout(Model()->History()), history);
        EXPECT_EQ(topo::DumpModel(*Model()), model);
        EXPECT_EQ(miMCmdUndo::CanUndo(), 1);
        ASSERT_EQ(miMCmdRedo::CanRedo(), 1);

        ASSERT_EQ(cmdsteps::Run<miMCmdRedo>(), 0);
        EXPECT_EQ(cmdkit::Shells(Model()).size(), 2u);
        ASSERT_EQ(cmdkit::SaveModel(dir_.File("redone.dmd")), 0);
        EXPECT_TRUE(testfiles::Slurp(dir_.File("redone.dmd")) == rounded_);
        ASSERT_EQ(cmdsteps::Undo(), 0);
    }
}

// A save that fails part of the way takes its changes back the same way.
TEST_F(SaveHistoryTest, ARefusedSaveLeavesUndoAndRedoAsTheyWere) {
    RoundedAndUndone();
    const std::string history = cmdkit::HistoryLayout(Model()->History());
    for (const std::string& ending : SaveAsEndings()) {
        SCOPED_TRACE(ending);
        EXPECT_EQ(cmdkit::SaveModel(dir_.File("no such folder/undone" + ending)), 62);
        EXPECT_EQ(cmdkit::HistoryLayout(Model()->History()), history);
    }
}

}  // namespace
