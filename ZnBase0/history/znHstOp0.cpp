// The level-0 history-operation module.
#include "znHstOp0.h"

#include <cstring>

#include "znAtData.h"
#include "znAtHash.h"
#include "znCurrentModelScope.h"
#include "znElHash.h"
#include "znError.h"
#include "znHistory.h"
#include "znModel.h"
#include "znWorld.h"

namespace {

constexpr const char* kUnit = "znHstOp0";
constexpr int kLineNoModel = 100;
constexpr int kLineCancelNoHistory = 148;
constexpr int kLineCancelNotKept = 150;
constexpr int kLineUndoNoHistory = 229;
constexpr int kLineRedoNoHistory = 263;
constexpr int kLineNewMarkNoModel = 290;
constexpr int kLineEndMarkNumber = 313;
constexpr int kLineEndMarkNoHistory = 315;
constexpr int kLineDropMarkNumber = 337;
constexpr int kLineDropMarkNoHistory = 339;

bool IsTemporaryName(const char* name) {
    return name[0] != '\0' && (name[1] == '%' || name[1] == '^');
}

znWorld& World() {
    if (zn_World == nullptr) throw znErrInvWorld(kUnit, kLineNoModel);
    return *zn_World;
}

znModel& Checked(znModel* model) {
    if (model == nullptr) throw znErrInvModel(kUnit, kLineNoModel);
    return *model;
}

// The handler types, taken before any hook runs: a hook may change the registry.
znArray<znAtDataPtr> HandlerTypes() {
    znWorld& world = World();
    const int count = world.AttrTypeCount(ZN_AT_NOTYPE);
    znArray<znAtDataPtr> types(count);
    for (int i = 0; i < count; ++i)
        types[i] = world.GetAttrType(i, ZN_AT_RECORDED);
    return types;
}

void RunOpenHooks() {
    const znArray<znAtDataPtr> types = HandlerTypes();
    for (int i = types.Size() - 1; i >= 0; --i) {
        if (types[i]) types[i]->OnHistoryOpen();
    }
}

void RunCloseHooks() {
    const znArray<znAtDataPtr> types = HandlerTypes();
    for (int i = 0; i < types.Size(); ++i) {
        if (types[i]) types[i]->OnHistoryClose();
    }
}

// Removes the model's own temporary attributes; '^' values go through the Euler module
// so that their removal is recorded. The values are listed first because every removal
// may rebuild the table.
void ClearModelTemporaries(znModel& model) {
    const znAtHash* table = model.AttrTable();
    if (table == nullptr || !table->HasTemporaries()) return;
    const znArray<znAtDataPtr> values = table->List();
    for (int i = 0; i < values.Size(); ++i) {
        if (!IsTemporaryName(values[i]->Name())) continue;
        char name[znAtData::kNameField];
        std::memcpy(name, values[i]->Name(), sizeof name);
        model.RemoveAttr(name, 0);
    }
}

void UnregisterTemporaryTypes() {
    znWorld& world = World();
    for (int i = world.AttrTypeCount(ZN_AT_RECORDED) - 1; i >= 0; --i) {
        const znAtDataPtr type = world.GetAttrType(i, ZN_AT_RECORDED);
        if (!type || !IsTemporaryName(type->Name())) continue;
        char name[znAtData::kNameField];
        std::memcpy(name, type->Name(), sizeof name);
        world.UnregisterAttrType(name);
    }
}

void LoadCounters(znHistory& history, znModel& model) {
    znHistory::TableToCounters(history.Current()->IdTable(), model);
}

// Deletes a temporary history whose step or mark has ended.
void DropTemporary(znHistory& history, znModel& model) {
    history.SetTemporary(false);
    znHistory::Delete(&model);
}

}  // namespace

void znHstOp0::Open(znModel* model, int keep) {
    znModel& m = Checked(model);
    znHistory* history = m.History();
    bool created = false;
    // The history refuses a second step before anything here changes.
    if (history != nullptr) {
        history->Open(keep);
    } else if (keep) {
        history = znHistory::Create(&m);
        history->SetTemporary(true);
        created = true;
        try {
            history->Open(keep);
        } catch (...) {
            DropTemporary(*history, m);
            throw;
        }
    }
    if (history != nullptr && keep) history->SetCancellable(true);

    try {
        const znCurrentModelScope current(World(), &m, znCurrentModelScope::kWorldOnly);
        RunOpenHooks();
    } catch (...) {
        // A step whose opening failed is no step: take back what the hooks recorded.
        if (history != nullptr) {
            try {
                history->Cancel();
            } catch (const znError&) {
                // The step stays open; the hook's own failure is the one reported.
            }
            history->SetCancellable(false);
            if (created && history->State() == znHistory::kClosed) DropTemporary(*history, m);
        }
        throw;
    }
}

void znHstOp0::Reopen(znModel* model) {
    znModel& m = Checked(model);
    if (m.History() != nullptr) m.History()->Reopen();
}

void znHstOp0::Close(znModel* model) {
    znModel& m = Checked(model);
    znHistory* history = m.History();
    {
        const znCurrentModelScope current(World(), &m, znCurrentModelScope::kWorldOnly);
        RunCloseHooks();
        // Only an open step's table is refilled: a committed node keeps the ids it was
        // closed with even when the history's Close then refuses.
        int scratch[znHistoryNode::kIdTableSize] = {};
        int* table = history != nullptr && history->State() == znHistory::kOpen
                         ? history->Current()->IdTable()
                         : scratch;
        m.ElementTable()->Resize(1, table, table + 16, 0);
        znHistory::TableToCounters(table, m);
        ClearModelTemporaries(m);
        UnregisterTemporaryTypes();
    }
    if (history == nullptr) return;
    history->Close();
    history->SetCancellable(false);
    if (history->IsTemporary()) DropTemporary(*history, m);
}

void znHstOp0::Cancel(znModel* model) {
    znModel& m = Checked(model);
    znHistory* history = m.History();
    if (history == nullptr) throw znErrNoHistory(kUnit, kLineCancelNoHistory);
    if (!history->IsCancellable()) throw znErrInvHistory(kUnit, kLineCancelNotKept);
    // A history that is not open refuses before the clean-up changes anything.
    if (history->State() != znHistory::kOpen) history->Cancel();
    {
        const znCurrentModelScope current(World(), &m, znCurrentModelScope::kWorldOnly);
        m.ElementTable()->Resize(0, nullptr, nullptr, 0);
        ClearModelTemporaries(m);
        UnregisterTemporaryTypes();
    }
    history->Cancel();
    history->SetCancellable(false);
    LoadCounters(*history, m);
    if (history->IsTemporary()) DropTemporary(*history, m);
}

void znHstOp0::Prune(znModel* model, int direction, int count) {
    znModel& m = Checked(model);
    if (m.History() != nullptr) m.History()->Prune(direction, count);
}

void znHstOp0::Merge(znModel* model, int count) {
    znModel& m = Checked(model);
    if (m.History() != nullptr) m.History()->Merge(count);
}

void znHstOp0::Undo(znModel* model) {
    if (model == nullptr || model->History() == nullptr) {
        throw znErrNoHistory(kUnit, kLineUndoNoHistory);
    }
    model->History()->Back();
    LoadCounters(*model->History(), *model);
}

void znHstOp0::Redo(znModel* model) {
    if (model == nullptr || model->History() == nullptr) {
        throw znErrNoHistory(kUnit, kLineRedoNoHistory);
    }
    model->History()->Forward();
    LoadCounters(*model->History(), *model);
}

int znHstOp0::NewMark() {
    znModel* model = World().CurrentModel();
    if (model == nullptr) throw znErrInvModel(kUnit, kLineNewMarkNoModel);
    znHistory* history = model->History();
    if (history != nullptr) return history->NextMark();
    history = znHistory::Create(model);
    history->SetTemporary(true);
    try {
        history->Open(0);
        return history->NextMark();
    } catch (...) {
        DropTemporary(*history, *model);
        throw;
    }
}

void znHstOp0::EndMark(int mark) {
    if (mark < 1) throw znErrInvNumber(kUnit, kLineEndMarkNumber);
    znModel* model = World().CurrentModel();
    if (model == nullptr || model->History() == nullptr) {
        throw znErrNoHistory(kUnit, kLineEndMarkNoHistory);
    }
    znHistory& history = *model->History();
    history.RemoveMark(mark);
    if (!history.IsCancellable() && history.IsTemporary() && history.MarkDepth() <= 0) {
        history.Close();
        DropTemporary(history, *model);
    }
}

void znHstOp0::DropMark(int mark) {
    if (mark < 1) throw znErrInvNumber(kUnit, kLineDropMarkNumber);
    znModel* model = World().CurrentModel();
    if (model == nullptr || model->History() == nullptr) {
        throw znErrNoHistory(kUnit, kLineDropMarkNoHistory);
    }
    znHistory& history = *model->History();
    history.DropToMark(mark);
    if (!history.IsCancellable() && history.IsTemporary() && history.MarkDepth() <= 0) {
        history.Close();
        DropTemporary(history, *model);
    }
}

void znHstOp0::OpenClose() {
    znModel* model = zn_World != nullptr ? zn_World->CurrentModel() : nullptr;
    if (model == nullptr || model->History() == nullptr) return;
    znHistory& history = *model->History();
    if (history.IsTemporary()) return;
    // A step that is not open is refused before its node's table is touched.
    if (history.State() != znHistory::kOpen) history.Close();
    znHistory::CountersToTable(*model, history.Current()->IdTable());
    history.Close();
    history.SetCancellable(false);
    history.Open(0);
}
