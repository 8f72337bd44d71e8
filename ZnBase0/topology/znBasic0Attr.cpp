// The marker operation and the recorded attribute operations. The element's own direct
// attribute operations make the change (running the value's hooks); the model's history
// keeps a clone of every value involved.
#include <algorithm>
#include <climits>
#include <cstdint>

#include "znAtData.h"
#include "znBasic0.h"
#include "znBasic0Impl.h"
#include "znHistory.h"
#include "znModel.h"

using namespace znbasic0;

namespace {

constexpr int kLineNopModel = 109;
constexpr int kLineSetatArgs = 124;
constexpr int kLineDelatArgs = 133;
constexpr int kLineChgatArgs = 142;
constexpr int kLineChgatCount = 143;
constexpr int kLineChgatBelowZero = 144;

// Puts an element's attribute table back after a change whose record could not be made;
// the hooks ran for the change and do not run for its withdrawal.
constexpr int kQuiet = znElem::kAttrDirect | znElem::kAttrNoHook;

// What the record of a change of the count needs so that its undo, which reverses the
// count change and then writes the record's second value at the record's index, restores
// the exact old value: the old items the change overwrites below the old count, and after
// a shrink every item from the index up to the old end, which the shrink cuts off. (The
// items the change hands back cover only the written range, after a growth partly new
// zero items.) A shrink that writes nothing is recorded at the new end, where exactly the
// cut items go back. A shrink below zero items could not be taken back: it is refused.
// Null when the change will be refused anyway.
struct UndoPart {
    znAtDataPtr items;
    int index = 0;
};

UndoPart UndoItems(const znElem& elem, const znAtData& value, int index, int countChange) {
    const znAtDataPtr stored = elem.GetAttr(value.Name());
    if (!stored) return {};
    const int count = stored->Count();
    const std::int64_t newCount = std::int64_t{count} + countChange;
    if (newCount < 0) throw znErrInvNumber(kTopo, kLineChgatBelowZero);
    if (newCount > INT32_MAX) return {};
    const int written = value.Data() != nullptr ? value.Count() : 0;
    UndoPart part{stored->NewSame(), index};
    if (written == 0 && countChange < 0) part.index = static_cast<int>(newCount);
    if (part.index < 0 || part.index >= count) return part;
    const std::int64_t end =
        countChange < 0 ? count : std::min<std::int64_t>(count, std::int64_t{part.index} + written);
    const int n = static_cast<int>(end - part.index);
    if (n <= 0) return part;
    // Writing the stored value's own first n items over a private copy hands back the
    // copy's items at the index, which are the stored ones.
    const znAtDataPtr copy = stored->Clone();
    part.items = copy->ReplaceValues(stored->Data(), n, part.index);
    return part;
}

}  // namespace

int znBasic0::Nop(int value, znModel* model) {
    RequireTopo(model != nullptr, kLineNopModel);
    if (znHistory* history = model->History()) history->AddNop(value);
    return value;
}

const char* znBasic0::Setat(znElem* elem, znAtData* value) {
    RequireTopo(elem != nullptr && value != nullptr, kLineSetatArgs);
    znModel* model = ModelOf(elem);
    CheckRecordable(model, ZN_OP_SETAT);
    // The value may lose its last other holder to the table; it stays alive here.
    const znAtDataPtr held(value);
    const znAtDataPtr replaced = elem->SetAttr(value, znElem::kAttrDirect);
    if (znHistory* history = model != nullptr ? model->History() : nullptr) {
        try {
            history->AddSetat(elem->Id(), elem->Type(), value);
        } catch (...) {
            elem->RemoveAttr(value->Name(), kQuiet);
            if (replaced) elem->SetAttr(replaced.Get(), kQuiet);
            throw;
        }
    }
    return value->Name();
}

znAtDataPtr znBasic0::Delat(znElem* elem, const char* name) {
    RequireTopo(elem != nullptr && name != nullptr, kLineDelatArgs);
    znModel* model = ModelOf(elem);
    // Taking away what is not there changes nothing, and records nothing, whatever the
    // state of the history.
    if (!elem->GetAttr(name)) return {};
    CheckRecordable(model, ZN_OP_DELAT);
    znAtDataPtr removed = elem->RemoveAttr(name, znElem::kAttrDirect);
    if (!removed) return removed;
    if (znHistory* history = model != nullptr ? model->History() : nullptr) {
        try {
            history->AddDelat(elem->Id(), elem->Type(), removed.Get());
        } catch (...) {
            elem->SetAttr(removed.Get(), kQuiet);
            throw;
        }
    }
    return removed;
}

znAtDataPtr znBasic0::Chgat(znElem* elem, znAtData* value, int index, int countChange) {
    RequireTopo(elem != nullptr && value != nullptr, kLineChgatArgs);
    // A count change without a negation could never be undone.
    if (countChange == INT_MIN) throw znErrInvNumber(kTopo, kLineChgatCount);
    znModel* model = ModelOf(elem);
    CheckRecordable(model, ZN_OP_CHGAT);
    const znAtDataPtr held(value);
    znHistory* history = model != nullptr ? model->History() : nullptr;
    // Taken before the change, which may change the stored value in place; only when the
    // change is recorded, not while a record replays.
    UndoPart undo;
    if (history != nullptr && history->State() == znHistory::kOpen && countChange != 0)
        undo = UndoItems(*elem, *value, index, countChange);
    znAtDataPtr replaced = elem->ReplaceAttr(value, index, countChange, znElem::kAttrDirect);
    if (history != nullptr) {
        if (!undo.items) undo = {replaced, index};
        try {
            history->AddChgat(elem->Id(), elem->Type(), value->Name(), undo.index, countChange,
                              value, undo.items.Get());
        } catch (...) {
            const znAtDataPtr restore = undo.items ? undo.items : value->NewSame();
            elem->ReplaceAttr(restore.Get(), undo.index, -countChange, kQuiet);
            throw;
        }
    }
    return replaced;
}
