#include "hlParamCache.h"

#include <algorithm>

#include "znAtData.h"
#include "znAtHash.h"
#include "znElHash.h"
#include "znElem.h"
#include "znModel.h"

namespace {

using At = hlAttrAccessor;

struct FieldForm {
    const char* edgeName;
    const char* vertexName;
    int kind;
    int count;
};

// By field: the names, the value kind (1 ints, 2 reals, 3 vectors) and the length.
constexpr FieldForm kForms[] = {
    {At::kEParaA, At::kVParaA, 2, 6}, {At::kEParaB, At::kVParaB, 2, 3}, {At::kEParaC, At::kVParaC, 2, 1},
    {At::kEType, At::kVType, 1, 1},   {At::kEId, nullptr, 1, 1},         {At::kEMinV, nullptr, 3, 1},
};

const char* NameOf(const znElem* elem, int field) {
    const FieldForm& form = kForms[field];
    return elem->Type() == ZN_KIND_VERTEX ? form.vertexName : form.edgeName;
}

}  // namespace

void hlMCmdReduction::ParamCache::Begin() {
    active_ = true;
    ++run_;
    otherSlots_.clear();
}

void hlMCmdReduction::ParamCache::End() {
    active_ = false;
    ++run_;
    otherSlots_.clear();
}

hlMCmdReduction::ParamCache::Slot& hlMCmdReduction::ParamCache::SlotOf(const znElem* elem) {
    const int id = elem->Id();
    Slot* slot = nullptr;
    if (id >= 0 && id < kDirectIds) {
        std::vector<Slot>& slots = elem->Type() == ZN_KIND_VERTEX ? vertexSlots_ : edgeSlots_;
        const auto at = static_cast<std::size_t>(id);
        if (at >= slots.size()) slots.resize(std::max(at + 1, 2 * slots.size()));
        slot = &slots[at];
    } else {
        slot = &otherSlots_[elem];
    }
    if (slot->owner != elem || slot->run != run_) {
        *slot = Slot();
        slot->owner = elem;
        slot->run = run_;
    }
    return *slot;
}

void hlMCmdReduction::ParamCache::Forget(const znElem* elem) {
    // The element is about to go; the history brings it back without its parameters.
    if (journal_) {
        for (int field = 0; field < kFieldCount; ++field)
            if (NameOf(elem, field) != nullptr) Keep(elem, static_cast<Field>(field));
    }
    if (active_) SlotOf(elem).owner = nullptr;
}

znAtData* hlMCmdReduction::ParamCache::Value(const znElem* elem, Field field) {
    Slot* slot = active_ ? &SlotOf(elem) : nullptr;
    if (slot != nullptr && slot->values[field] != nullptr) return slot->values[field];
    const FieldForm& form = kForms[field];
    const char* name = NameOf(elem, field);
    const znAtHash* table = slot != nullptr && slot->table != nullptr ? slot->table : elem->AttrTable();
    if (slot != nullptr) slot->table = table;
    znAtData* value = nullptr;
    {
        // The element's table keeps the value alive; no handle of ours may, or the value
        // would count as shared and could not be written in place.
        const znAtDataPtr found = table != nullptr && name != nullptr ? table->Find(name) : znAtDataPtr();
        if (!found || found->ValueType() != form.kind || found->Count() < form.count || found->Data() == nullptr)
            throw hlErrParam(hlErrParam::kUndefined, 204);
        value = found.Get();
    }
    if (slot != nullptr) {
        slot->values[field] = value;
        slot->data[field] = value->Data();
    }
    return value;
}

const void* hlMCmdReduction::ParamCache::Data(const znElem* elem, Field field) {
    if (active_) {
        const Slot& slot = SlotOf(elem);
        if (slot.data[field] != nullptr) return slot.data[field];
    }
    return Value(elem, field)->Data();
}

void hlMCmdReduction::ParamCache::BeginJournal() {
    journal_ = true;
    saved_.clear();
    kept_.clear();
}

void hlMCmdReduction::ParamCache::EndJournal() {
    journal_ = false;
    saved_.clear();
    kept_.clear();
}

void hlMCmdReduction::ParamCache::Keep(const znElem* elem, Field field) {
    const bool vertex = elem->Type() == ZN_KIND_VERTEX;
    const unsigned long long key = (static_cast<unsigned long long>(static_cast<unsigned>(elem->Id())) << 8) |
                                   (static_cast<unsigned long long>(field) << 1) | (vertex ? 1u : 0u);
    if (!kept_.insert(key).second) return;
    Saved saved;
    saved.vertex = vertex;
    saved.id = elem->Id();
    saved.field = field;
    const FieldForm& form = kForms[field];
    try {
        const znAtData* value = Value(elem, field);
        saved.had = true;
        saved.count = form.count;
        if (form.kind == 1) {
            saved.whole = static_cast<const int*>(value->Data())[0];
        } else if (form.kind == 3) {
            saved.vector = static_cast<const znVector*>(value->Data())[0];
        } else {
            const auto* reals = static_cast<const double*>(value->Data());
            for (int i = 0; i < form.count; ++i) saved.reals[i] = reals[i];
        }
    } catch (const hlErrParam&) {
        // None of the field's form: it goes again.
    }
    saved_.push_back(saved);
}

void hlMCmdReduction::ParamCache::RestoreJournal(const znModel* model) {
    journal_ = false;
    const znElHash* table = model != nullptr ? model->ElementTable() : nullptr;
    for (auto s = saved_.rbegin(); table != nullptr && s != saved_.rend(); ++s) {
        znElem* elem = table->Find(s->vertex ? ZN_KIND_VERTEX : ZN_KIND_EDGE, s->id);
        if (elem == nullptr) continue;
        if (!s->had) {
            elem->RemoveAttr(NameOf(elem, s->field));
            continue;
        }
        switch (kForms[s->field].kind) {
            case 1: Write(elem, s->field, &s->whole, 1); break;
            case 3: Write(elem, s->field, &s->vector, 1); break;
            default: Write(elem, s->field, s->reals, s->count); break;
        }
    }
    EndJournal();
}

void hlMCmdReduction::ParamCache::Write(znElem* elem, Field field, const void* values, int n) {
    const FieldForm& form = kForms[field];
    if (journal_) Keep(elem, field);
    znAtData* stored = nullptr;
    try {
        stored = Value(elem, field);
    } catch (const hlErrParam&) {
        // None yet, or of another form: the accessors replace it.
    }
    if (stored != nullptr && stored->RefCount() == 1 && stored->Count() == n) {
        stored->SetValues(values, n);
        if (active_) SlotOf(elem).data[field] = stored->Data();
        return;
    }
    const char* name = NameOf(elem, field);
    switch (form.kind) {
        case 1: at_.SetIntAttr(elem, name, *static_cast<const int*>(values)); break;
        case 2: at_.SetRealsAttr(elem, name, static_cast<const double*>(values), n); break;
        default: at_.SetVectorAttr(elem, name, *static_cast<const znVector*>(values)); break;
    }
    // Another value, or another table, may stand there now: look them up again when they
    // are next needed.
    if (active_) SlotOf(elem) = Slot{elem, run_, nullptr, {}, {}};
}

int hlMCmdReduction::ParamCache::ReadInt(const znElem* elem, Field field) {
    return static_cast<const int*>(Data(elem, field))[0];
}

int hlMCmdReduction::ParamCache::CheckedType(const znElem* elem, Field field, int highest, int line) {
    const int type = ReadInt(elem, field);
    if (type < 0 || type > highest) throw hlErrParam(hlErrParam::kImpossible, line);
    return type;
}

void hlMCmdReduction::ParamCache::WriteInt(znElem* elem, Field field, int value) { Write(elem, field, &value, 1); }

znVector hlMCmdReduction::ParamCache::MinV(const znElem* edge) {
    return static_cast<const znVector*>(Data(edge, kMinV))[0];
}

void hlMCmdReduction::ParamCache::SetMinV(znElem* edge, const znVector& v) { Write(edge, kMinV, &v, 1); }

void hlMCmdReduction::ParamCache::Accum(hlQuadric& q, const znElem* elem) {
    const auto* a = static_cast<const double*>(Data(elem, kA));
    const auto* b = static_cast<const double*>(Data(elem, kB));
    const auto* c = static_cast<const double*>(Data(elem, kC));
    for (int i = 0; i < 6; ++i) q.a[i] += a[i];
    for (int i = 0; i < 3; ++i) q.b[i] += b[i];
    q.c += c[0];
}

void hlMCmdReduction::ParamCache::AccumEdge(hlQuadric& q, const znElem* edge) {
    Accum(q, edge);
    q.maxEType = std::max(q.maxEType, EType(edge));
}

void hlMCmdReduction::ParamCache::AccumVertex(hlQuadric& q, const znElem* vertex) {
    Accum(q, vertex);
    q.maxVType = std::max(q.maxVType, VType(vertex));
}

void hlMCmdReduction::ParamCache::WriteParams(znElem* elem, const hlQuadric& q) {
    Write(elem, kA, q.a, 6);
    Write(elem, kB, q.b, 3);
    Write(elem, kC, &q.c, 1);
}

void hlMCmdReduction::ParamCache::AddParams(znElem* v, const znElem* w, bool vertices) {
    hlQuadric sum;
    Accum(sum, v);
    Accum(sum, w);
    const int type = vertices ? std::max(VType(v), VType(w)) : std::max(EType(v), EType(w));
    WriteParams(v, sum);
    SetType(v, type);
}

void hlMCmdReduction::ParamCache::AddEdgeToVertex(znElem* v, const znElem* e) {
    hlQuadric sum;
    Accum(sum, v);
    Accum(sum, e);
    WriteParams(v, sum);
}
