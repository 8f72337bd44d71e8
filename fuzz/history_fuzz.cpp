// libFuzzer target for saved histories. Each input is read as a whole model file; when the
// read succeeds, its history is undone to the first node and redone to the last, the model
// is saved in the encoding it was read in, and the saved file is read again. A refused
// read, undo, redo or save throws a znError and is an expected outcome. A refused replay
// must leave the model whole: every element of its table is found under its own kind and
// id. A save that succeeds must read back. Anything else (a crash, a sanitizer report, a
// hang, a broken table, a saved file that does not read) is a bug.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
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

// Undoes to the first node, then redoes to the last; stops at the first refusal.
void UndoAllRedoAll(znModel* model) {
    znHistory* h = model->History();
    znHstOp* ops = zn_World->HistoryOps();
    try {
        while (h->Current() != h->First())
            ops->Undo(model);
        while (h->Current()->Next() != nullptr)
            ops->Redo(model);
    } catch (const znError&) {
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
    std::remove(path.c_str());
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
    } catch (const znError&) {
    }
    std::remove(path.c_str());
    if (model == nullptr) return 0;

    znModel* previous = zn_World->CurrentModel();
    zn_World->SetCurrentModel(model);
    if (model->History() != nullptr) UndoAllRedoAll(model);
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
