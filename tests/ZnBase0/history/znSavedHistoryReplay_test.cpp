// Saved histories whose steps a damaged file breaks: the read refuses such a file in words,
// or every step the user can reach replays soundly. A step undone or redone leaves a model
// whose save reads back, and a step the replay refuses leaves the model as it was, down to
// the bytes it saves.
#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "RealWorld.h"
#include "RefusalWords.h"
#include "znBasic.h"
#include "znError.h"
#include "znHistory.h"
#include "znHistoryNode.h"
#include "znHstOp.h"
#include "znModel.h"
#include "znModelFile.h"
#include "znWorld.h"

#ifndef QORTEX_HISTORY_FILES_DIR
#error "QORTEX_HISTORY_FILES_DIR names the folder of the kept files"
#endif

namespace {

std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

struct SavedHistory {
    const char* file;
    // The words the read refuses the file with; null where it opens.
    const char* refused;
    // Where it opens, the steps the walk meets refused.
    int refusedSteps;
};

// Nine found by users and the fuzz target (bytes overwritten, a line of a text file left
// out), each refused by the step it breaks, and one whose redo the replay refuses soundly
// (merged steps written without their seams), which still opens.
const SavedHistory kHistories[] = {
    {"damaged-histories/h28-001-bytes.dmd",
     "the file's history is damaged: once step 8 is redone, edge 334 has a curve that does "
     "not end at its vertex 303",
     0},
    {"damaged-histories/h70-003-delline.dmd",
     "the file's history is damaged: once step 6 is undone, vertex 189 has no point", 0},
    {"damaged-histories/h86-001-bytes.dmd",
     "the file's history is damaged: once step 11 is redone, edge 116 has a curve that does "
     "not start at its vertex 84",
     0},
    {"damaged-histories/h133-003-delline.dmd",
     "the file's history is damaged: step 4 cannot be undone", 0},
    {"damaged-histories/redo-broken.dmd",
     "the file's history is damaged: once step 5 is redone, edge 161 has a curve that does "
     "not start at its vertex 94",
     0},
    // Found by the fuzz target: the step copies a shell, and a refused undo of it took
    // the copy back and made it again under new ids.
    {"damaged-histories/refused-undo-gives-a-copy-new-ids.dmd",
     "the file's history is damaged: step 1 cannot be undone", 0},
    // Found by the fuzz target: records of the step name ids their undo passes over, so the
    // step undoes cleanly and comes back under other ids, from which it cannot be undone.
    {"damaged-histories/redo-gives-new-ids.dmd",
     "the file's history is damaged: step 1 cannot be undone once it is redone", 0},
    // Found by the fuzz target: a refused undo of the step replays again the moves it took
    // back, and leaves their points a rounding away from where they stood.
    {"damaged-histories/refused-undo-moves-points.dmd",
     "the file's history is damaged: step 1 cannot be undone", 0},
    // Found by the fuzz target: a refused undo of the step leaves a vertex and two loops
    // starting from other half-edges than before, which the save writes.
    {"damaged-histories/refused-undo-moves-marks.dmd",
     "the file's history is damaged: step 1 cannot be undone", 0},
    {"merged-steps-without-seams.dmd", nullptr, 1},
};

class SavedHistoryReplayTest : public RealWorldTest {
  protected:
    void TearDown() override {
        std::remove(path_.c_str());
        RealWorldTest::TearDown();
    }

    // The bytes the model saves as text, with its history.
    std::string Saved(znModel* model) {
        znModelFile::WriteModelFile(model, path_.c_str(), 1, 1, 1);
        return Bytes(path_);
    }

    // What a read of the model's save says: empty when it reads back.
    std::string ReadBack(znModel* model) {
        Saved(model);
        std::string refused;
        try {
            znModel* again = znModelFile::ReadModelFile(path_.c_str(), nullptr, nullptr);
            zn_World->Basic()->DeleteModel(again);
        } catch (const znError& e) {
            refused = "refused: " + znModelFile::RefusalReason(e);
        }
        zn_World->Basic()->SetCurrentModel(model);
        return refused;
    }

    const std::string path_ = "/tmp/h15b_replay_" + std::to_string(getpid()) + ".dmd";
};

// Undo to the first step, then redo to the last: each step the replay takes leaves a model
// whose save reads back, and each it refuses changes nothing the save writes.
TEST_F(SavedHistoryReplayTest, DamagedStepIsRefusedAtReadOrReplaysSoundly) {
    for (const SavedHistory& saved : kHistories) {
        SCOPED_TRACE(saved.file);
        const std::string file = std::string(QORTEX_HISTORY_FILES_DIR) + "/" + saved.file;
        znModel* model = nullptr;
        try {
            model = znModelFile::ReadModelFile(file.c_str(), nullptr, nullptr);
        } catch (const znError& e) {
            const std::string words = znModelFile::RefusalReason(e);
            EXPECT_TRUE(refusal::InWords(words)) << words;
            EXPECT_EQ(words, saved.refused != nullptr ? saved.refused : "");
            continue;
        }
        EXPECT_EQ(saved.refused, nullptr);
        zn_World->Basic()->SetCurrentModel(model);
        znHistory& history = *model->History();
        znHstOp& ops = *zn_World->HistoryOps();
        int refusals = 0;
        for (const bool back : {true, false}) {
            for (;;) {
                znHistoryNode* at = history.Current();
                if ((back ? at->Prev() : at->Next()) == nullptr) break;
                const std::string before = Saved(model);
                try {
                    back ? ops.Undo(model) : ops.Redo(model);
                } catch (const znError&) {
                    ++refusals;
                    EXPECT_EQ(history.Current(), at);
                    // Compared whole, not printed: the saves run to a few hundred KB.
                    EXPECT_TRUE(Saved(model) == before) << (back ? "undo" : "redo") << " refused";
                    break;
                }
                EXPECT_EQ(ReadBack(model), "") << (back ? "undone" : "redone");
            }
        }
        EXPECT_EQ(refusals, saved.refusedSteps);
        zn_World->Basic()->SetCurrentModel(model_);
        zn_World->Basic()->DeleteModel(model);
    }
}

}  // namespace
