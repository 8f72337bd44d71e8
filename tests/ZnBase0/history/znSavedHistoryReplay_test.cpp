// Saved histories whose steps a damaged file breaks: the read refuses such a file in words,
// or every step the user can reach replays soundly. A step undone or redone leaves a model
// whose save reads back, and a step the replay refuses leaves the model as it was, down to
// the bytes it saves. The user reaches the steps after the current one by redoing them, and
// may undo them again from there.
// The read judges each replay by what it touched, as the kernel's setters tell it; here it
// judges each over the whole model as well, in every build, so that a setter that stops
// telling fails these files.
#include <gtest/gtest.h>

#include <unistd.h>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <ostream>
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
#ifndef QORTEX_HISTORY_FUZZ_FAILURES_DIR
#error "QORTEX_HISTORY_FUZZ_FAILURES_DIR names the history fuzz target's kept failures"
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

// Found by users and the fuzz target (bytes overwritten, a line of a text file left out or
// doubled, a record or a step left out or doubled, a record's number changed), each refused
// by the step it breaks or opening with the steps the replay refuses soundly, and one whose
// redo the replay refuses soundly (merged steps written without their seams), which still
// opens.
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
    // The damage lies past the current step: the undo of step 6 from where its redo leaves
    // the model is refused, and leaves an edge's curve off its vertex.
    {"damaged-histories/h299-001-stepdel.dmd",
     "the file's history is damaged: step 6 cannot be undone", 0},
    {"damaged-histories/h167-005-stepdel.dmd",
     "the file's history is damaged: step 6 cannot be undone", 0},
    // Past the current step too: a refused undo of step 2 changes the model's structure.
    {"damaged-histories/h200-003-recdup.dmd",
     "the file's history is damaged: step 2 cannot be undone", 0},
    // Step 3 leaves a shape element that no shell took ahead of those the shells took; the
    // save brings it back with them.
    {"damaged-histories/h191-003-recdel.dmd", nullptr, 0},
    // An undo refused soundly, at the first walk back and again after redo all. The model
    // saved there reads back: a reread lays its element table out in an order of its own.
    {"damaged-histories/h12-002-dupline.dmd", nullptr, 2},
    {"damaged-histories/h197-002-dupline.dmd", nullptr, 2},
    {"damaged-histories/h40-003-delline.dmd", nullptr, 2},
    {"damaged-histories/h233-000-recnum.dmd", nullptr, 2},
    {"damaged-histories/h23-003-recdel.dmd", nullptr, 2},
    {"damaged-histories/h131-006-recnum.dmd", nullptr, 2},
    // A curve record names the curve before its own: the redo of step 6 is refused, and a
    // record it had done cannot be taken back, which leaves the elements and their links as
    // they were but not all the save writes.
    {"damaged-histories/h167-kcvnum.dmd",
     "the file's history is damaged: step 6 cannot be redone", 0},
    // A step of h28 swapped with another or doubled: undone as far as it goes, the model
    // cannot redo the step it undid last, whose records number an element from the counters
    // and then name it by another id. Saved there, the read numbered from the ids in use
    // instead of the current step's table, which let the redo through to a curve off its
    // vertex, and refused the save.
    {"damaged-histories/h28-001-bytes-r038-stepswap.dmd", nullptr, 3},
    {"damaged-histories/h28-001-bytes-r069-stepdup.dmd", nullptr, 3},
    // The same, and undone four steps from where it opens, the model redoes the last of
    // them to that curve: the walk forth from the first refused undo is refused at once,
    // and never redid a step from where an undo from the current step leaves the model.
    {"damaged-histories/h28-001-bytes-r045-stepdup.dmd",
     "the file's history is damaged: once step 9 is redone, edge 334 has a curve that does "
     "not end at its vertex 303",
     0},
    {"merged-steps-without-seams.dmd", nullptr, 1},
};

void PrintTo(const SavedHistory& saved, std::ostream* out) {
    *out << saved.file;
}

// Each file a case of its own: the larger ones take a while in the sanitizer build, and the
// shards share them out.
class SavedHistoryReplayTest : public RealWorldTest,
                               public ::testing::WithParamInterface<SavedHistory> {
  protected:
    void SetUp() override {
        RealWorldTest::SetUp();
        judgedWhole_ = znModelFile::JudgeReplaysWhole(true);
    }
    void TearDown() override {
        znModelFile::JudgeReplaysWhole(judgedWhole_);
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
    bool judgedWhole_ = false;
};

// Undo to the first step, redo to the last, and undo to the first again: the model opened and
// each step the replay takes leave a model whose save reads back, and each step it refuses
// changes nothing the save writes, and leaves a model whose save reads back there too.
TEST_P(SavedHistoryReplayTest, DamagedStepIsRefusedAtReadOrReplaysSoundly) {
    const SavedHistory& saved = GetParam();
    const std::string file = std::string(QORTEX_HISTORY_FILES_DIR) + "/" + saved.file;
    znModel* model = nullptr;
    try {
        model = znModelFile::ReadModelFile(file.c_str(), nullptr, nullptr);
    } catch (const znError& e) {
        const std::string words = znModelFile::RefusalReason(e);
        EXPECT_TRUE(refusal::InWords(words)) << words;
        EXPECT_EQ(words, saved.refused != nullptr ? saved.refused : "");
        return;
    }
    EXPECT_EQ(saved.refused, nullptr);
    zn_World->Basic()->SetCurrentModel(model);
    znHistory& history = *model->History();
    znHstOp& ops = *zn_World->HistoryOps();
    EXPECT_EQ(ReadBack(model), "") << "opened";
    int refusals = 0;
    for (const bool back : {true, false, true}) {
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
                EXPECT_EQ(ReadBack(model), "") << "saved where the " << (back ? "undo" : "redo")
                                               << " was refused";
                break;
            }
            EXPECT_EQ(ReadBack(model), "") << (back ? "undone" : "redone");
        }
    }
    EXPECT_EQ(refusals, saved.refusedSteps);
    zn_World->Basic()->SetCurrentModel(model_);
    zn_World->Basic()->DeleteModel(model);
}

std::string FileCaseName(const ::testing::TestParamInfo<SavedHistory>& info) {
    std::string name;
    for (const char* c = info.param.file; *c != '\0'; ++c) {
        if (*c == '.') break;
        if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
        if (*c == '-') name += '_';
        if (*c == '/') name.clear();
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(KeptFiles, SavedHistoryReplayTest, ::testing::ValuesIn(kHistories),
                         FileCaseName);

// Every input that ever failed the history fuzz target, read with each replay of its walk
// judged over the whole model too: a journal that disagrees refuses the read without words.
TEST_F(SavedHistoryReplayTest, FuzzFailuresReplayAsTheWholeModelTells) {
    int files = 0;
    for (const auto& entry :
         std::filesystem::directory_iterator(QORTEX_HISTORY_FUZZ_FAILURES_DIR)) {
        if (!entry.is_regular_file()) continue;
        ++files;
        const std::string file = entry.path().string();
        try {
            znModel* model = znModelFile::ReadModelFile(file.c_str(), nullptr, nullptr);
            zn_World->Basic()->DeleteModel(model);
        } catch (const znError& e) {
            const std::string words = znModelFile::RefusalReason(e);
            EXPECT_TRUE(!words.empty() && refusal::InWords(words))
                << file << ": " << (e.Name() != nullptr ? e.Name() : "?") << " " << e.File()
                << ":" << e.Line();
        }
        zn_World->Basic()->SetCurrentModel(model_);
    }
    EXPECT_GE(files, 20);
}

}  // namespace
