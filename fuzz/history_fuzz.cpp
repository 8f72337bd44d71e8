// libFuzzer target for saved histories. Each input is read as a whole model file; when the
// read succeeds, its history is undone to the first node, redone to the last and undone to
// the first again, each way as far as the replay lets it, the model is saved in the
// encoding it was read in, and the saved file is read again. A refused read, undo, redo or
// save throws a znError and is an expected outcome, a refused read told in words. Every
// state the replay reaches saves a file that reads back, and a refused undo or redo leaves
// the model as it was, down to the bytes it saves, and saved there with its history, it
// reads back. A refused replay must leave the model whole: every element of its table is
// found under its own kind and id. Anything else (a crash, a sanitizer report, a hang, a
// broken table, a saved file that does not read, a refusal that changed the model) is a
// bug.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "FuzzSupport.h"
#include "RefusalWords.h"
#include "znBasic.h"
#include "znElHash.h"
#include "znElem.h"
#include "znError.h"
#include "znHistory.h"
#include "znHistoryNode.h"
#include "znHstOp.h"
#include "znLibProvider0.h"
#include "znModel.h"
#include "znModelFile.h"
#include "znOp0Registry.h"
#include "znWorld.h"

namespace {

[[noreturn]] void Fail(const char* what, const znError& e) {
    std::fprintf(stderr, "history_fuzz: %s: %s %s:%d\n", what, e.Name() ? e.Name() : "?", e.File(),
                 e.Line());
    std::abort();
}

// What the model saves without its history, read back when asked: every state a replay
// reaches must make a file the reader takes. Empty when the writer refuses the model (values
// it does not write), which is no reason.
std::string SavedState(znModel* model, int text, int option, bool readBack) {
    static const std::string path = fuzz::ScratchPath("history_fuzz_state");
    try {
        znModelFile::WriteModelFile(model, path.c_str(), text, option, 0);
    } catch (const znError&) {
        return {};
    }
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    if (!readBack) return bytes;
    znModel* again = nullptr;
    try {
        again = znModelFile::ReadModelFile(path.c_str(), nullptr, nullptr);
    } catch (const znError& e) {
        Fail("a replayed state does not read back", e);
    }
    zn_World->Basic()->DeleteModel(again);
    zn_World->SetCurrentModel(model);
    std::remove(path.c_str());
    return bytes;
}

// What a save writes reads back. The save itself may refuse the model (values the writer
// does not write); a history the replay left behind is no reason.
void SaveAndReadAgain(znModel* model, int text, int option) {
    static const std::string path = fuzz::ScratchPath("history_fuzz_saved");
    try {
        znModelFile::WriteModelFile(model, path.c_str(), text, option, 1);
    } catch (const znError&) {
        return;
    }
    znModel* again = nullptr;
    try {
        again = znModelFile::ReadModelFile(path.c_str(), nullptr, nullptr);
    } catch (const znError& e) {
        Fail("the saved model does not read back", e);
    }
    zn_World->Basic()->DeleteModel(again);
    zn_World->SetCurrentModel(model);
    std::remove(path.c_str());
}

// Undoes to the first node, redoes to the last and undoes to the first again; each way ends
// at the first refusal, which must change nothing.
void UndoRedoUndo(znModel* model, int text, int option) {
    znHistory* h = model->History();
    znHstOp* ops = zn_World->HistoryOps();
    for (const bool back : {true, false, true}) {
        for (;;) {
            znHistoryNode* at = h->Current();
            if ((back ? at->Prev() : at->Next()) == nullptr) break;
            const std::string before = SavedState(model, text, option, true);
            try {
                if (back)
                    ops->Undo(model);
                else
                    ops->Redo(model);
            } catch (const znError& e) {
                const char* what = back ? "a refused undo changed the model"
                                        : "a refused redo changed the model";
                if (h->Current() != at || SavedState(model, text, option, false) != before)
                    Fail(what, e);
                SaveAndReadAgain(model, text, option);
                break;
            }
        }
    }
}

// No id is held twice: every element of the table is the one found under its kind and id.
void CheckTable(const znModel& model) {
    const znElHash& table = *model.ElementTable();
    for (int slot = 1; slot < table.Size(); ++slot) {
        const znElem* e = table.SlotAt(slot);
        if (e != nullptr && table.Find(e->Type(), e->Id()) != e) {
            std::fprintf(stderr, "history_fuzz: kind %d id %d is in the table twice\n", e->Type(),
                         e->Id());
            std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::StartWorld("history_fuzz");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = fuzz::ScratchPath("history_fuzz_input");
    if (!fuzz::WriteScratch(path, data, size)) return 0;
    int text = 1;
    int option = 1;
    znModel* model = nullptr;
    try {
        model = znModelFile::ReadModelFile(path.c_str(), &text, &option);
    } catch (const znError& e) {
        const std::string words = znModelFile::RefusalReason(e);
        if (!refusal::InWords(words) || !refusal::ShortAndPrintable(words)) {
            std::fprintf(stderr, "history_fuzz: refused without words: \"%s\"\n", words.c_str());
            std::abort();
        }
    }
    std::remove(path.c_str());
    if (model == nullptr) return 0;

    znModel* previous = zn_World->CurrentModel();
    zn_World->SetCurrentModel(model);
    if (model->History() != nullptr) UndoRedoUndo(model, text, option);
    CheckTable(*model);
    SaveAndReadAgain(model, text, option);
    zn_World->SetCurrentModel(previous);
    try {
        zn_World->Basic()->DeleteModel(model);
    } catch (const znError& e) {
        Fail("the replayed model cannot be deleted", e);
    }
    return 0;
}
