#include "znElem.h"

#include <cstdint>
#include <new>
#include <utility>
#include <vector>

#include "znAtData.h"
#include "znAtHash.h"
#include "znError.h"
#include "znEuler.h"
#include "znMemory.h"
#include "znWorld.h"

// Every model element carries this base; it holds no more than its vtable and two words.
static_assert(sizeof(znElem) == sizeof(void*) + 2 * sizeof(std::uint32_t));

namespace {

// Attribute classes whose changes on an element are recorded in the history.
bool IsRecordedClass(const char* name) {
    return name != nullptr && name[0] != '\0' &&
           (name[1] == '$' || name[1] == '@' || name[1] == '^');
}
bool IsTemporaryClass(const char* name) {
    return name != nullptr && name[0] != '\0' && (name[1] == '%' || name[1] == '^');
}

// A change is refused before anything happens (hooks, records, the count) when it could
// not be made as asked: the new count must not overflow, and the written items must lie
// within it. Without items to write the index takes no part. (A count change below zero
// empties the value, as it always did; the recording operation refuses it, since its
// undo could not give the old count back.)
void CheckChange(const znAtData& stored, const znAtData& value, int index, int extra) {
    std::int64_t count = std::int64_t{stored.Count()} + extra;
    if (count > INT32_MAX) throw znErrInvNumber("znElem", 614);
    if (count < 0) count = 0;
    const int items = value.Data() != nullptr ? value.Count() : 0;
    if (items > 0 && (index < 0 || std::int64_t{index} + items > count)) {
        throw znErrInvAttr("znElem", 616);
    }
}

znEuler& CurrentEuler() {
    znEuler* euler = zn_World != nullptr ? zn_World->Euler() : nullptr;
    if (euler == nullptr) throw znErrNoModule("znElem", 214);
    return *euler;
}

// The attribute tables of the elements that have one, by element. Open addressing with
// linear probing and backward-shift removal; only elements whose id word has the table bit
// are ever looked up, so a miss costs nothing on the common path. Process-wide like the
// pools, and never destroyed: an element may die after static destruction has begun.
class TableIndex {
  public:
    znAtHash* Find(const znElem* key) const {
        for (std::size_t i = Home(key);; i = (i + 1) & mask_) {
            const Slot& s = slots_[i];
            if (s.key == key) return s.table;
            if (s.key == nullptr) return nullptr;
        }
    }

    // The key must be absent. May throw znErrNoMemory, and then changes nothing.
    void Insert(const znElem* key, znAtHash* table) {
        if (2 * (live_ + 1) > slots_.size()) Grow();
        std::size_t i = Home(key);
        while (slots_[i].key != nullptr)
            i = (i + 1) & mask_;
        slots_[i] = Slot{key, table};
        ++live_;
    }

    // Takes the key's entry out and returns its table, or null when absent.
    znAtHash* Erase(const znElem* key) noexcept {
        if (slots_.empty()) return nullptr;
        std::size_t i = Home(key);
        while (slots_[i].key != key) {
            if (slots_[i].key == nullptr) return nullptr;
            i = (i + 1) & mask_;
        }
        znAtHash* table = slots_[i].table;
        // Pull later members of the run back over the hole, so no tombstones are needed.
        for (std::size_t j = (i + 1) & mask_; slots_[j].key != nullptr; j = (j + 1) & mask_) {
            const std::size_t home = Home(slots_[j].key);
            if (((j - home) & mask_) >= ((j - i) & mask_)) {
                slots_[i] = slots_[j];
                i = j;
            }
        }
        slots_[i] = Slot{};
        --live_;
        return table;
    }

  private:
    struct Slot {
        const znElem* key = nullptr;
        znAtHash* table = nullptr;
    };

    std::size_t Home(const znElem* key) const {
        const auto bits = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(key));
        return static_cast<std::size_t>((bits * 0x9E3779B97F4A7C15ull) >> 32) & mask_;
    }

    void Grow() {
        std::vector<Slot> old;
        try {
            old.resize(slots_.empty() ? 64 : 2 * slots_.size());
        } catch (const std::bad_alloc&) {
            throw znErrNoMemory("znElem", 330);
        }
        old.swap(slots_);
        mask_ = slots_.size() - 1;
        for (const Slot& s : old) {
            if (s.key == nullptr) continue;
            std::size_t i = Home(s.key);
            while (slots_[i].key != nullptr)
                i = (i + 1) & mask_;
            slots_[i] = s;
        }
    }

    std::vector<Slot> slots_;
    std::size_t mask_ = 0;
    std::size_t live_ = 0;
};

TableIndex& Tables() {
    static TableIndex* const tables = new TableIndex;
    return *tables;
}

// The texture values stored in element tables. Every value enters and leaves a table
// through SetAttr, RemoveAttr or the drop of the whole table, so the count is exact.
std::int64_t textureValues = 0;

constexpr const char* kTextureNames[] = {"F@TxtIdx", "F@TxtPrj", "F@TxtTrs", "H@TxtCrd"};

// By the table's own rule for names: the first eight bytes.
bool IsTextureName(const char* name) {
    if (name == nullptr || (name[0] != 'F' && name[0] != 'H') || name[1] != '@') return false;
    for (const char* t : kTextureNames) {
        if (znAtHash::SameName(name, t)) return true;
    }
    return false;
}

int TextureValuesIn(const znAtHash& table) {
    int n = 0;
    for (const char* t : kTextureNames) {
        if (table.Find(t)) ++n;
    }
    return n;
}

}  // namespace

void* znElem::operator new(std::size_t size) {
    return znElemPoolAlloc(size);
}
void znElem::operator delete(void* p, std::size_t size) {
    znElemPoolFree(p, size);
}
void znElem::FlushPools() {
    znElemPoolFlush();
}

znElem::~znElem() {
    DropTable();
}

znRingNode** znElem::ListHead(znElem*) {
    return nullptr;
}

int znElem::MarkBits(int mask0) const {
    ZN_ASSERT(0 <= mask0 && mask0 <= 0xFF, "znElem", 492);
    return static_cast<int>((flags_ >> 8) & static_cast<std::uint32_t>(mask0));
}

void znElem::Stamp() {
    if (zn_World != nullptr) flags_ |= (zn_World->MarkWord() & 0xFFFFu) << 16;
}

std::int64_t znElem::TextureValueCount() {
    return textureValues;
}

znAtHash* znElem::FindTable() const {
    return Tables().Find(this);
}

znAtDataPtr znElem::GetAttr(const char* name) const {
    const znAtHash* table = Table();
    if (table == nullptr || name == nullptr) return {};
    return table->Find(name);
}

znArray<znAtDataPtr> znElem::GetAttrList() const {
    const znAtHash* table = Table();
    if (table == nullptr) return {};
    return table->List();
}

znAtHash* znElem::TableForInsert() {
    if (znAtHash* table = Table()) return table;
    auto* table = new znAtHash;
    try {
        Tables().Insert(this, table);
    } catch (...) {
        delete table;
        throw;
    }
    idWord_ |= kHasTable;
    return table;
}

// The entry leaves the index before the table is destroyed: the values it releases may
// change the attributes of other elements, and so the index.
void znElem::DropTable() {
    if ((idWord_ & kHasTable) == 0) return;
    idWord_ &= ~kHasTable;
    znAtHash* table = Tables().Erase(this);
    if (table != nullptr && textureValues > 0) textureValues -= TextureValuesIn(*table);
    delete table;
}

void znElem::DropTableIfEmpty() {
    const znAtHash* table = Table();
    if (table != nullptr && table->LiveCount() == 0) DropTable();
}

znAtDataPtr znElem::SetAttr(znAtData* value, int flags) {
    if (value == nullptr) return {};
    const char* name = value->Name();
    const bool recorded = IsRecordedClass(name);
    if (!(flags & kAttrDirect) && recorded) return CurrentEuler().SetAttribute(this, value);
    if (!(flags & kAttrNoHook) && recorded) value->OnAttach(this);
    const bool created = (idWord_ & kHasTable) == 0;
    znAtHash* table = TableForInsert();
    const bool texture = IsTextureName(name);
    const int live = table->LiveCount();
    try {
        if (IsTemporaryClass(name)) table->MarkTemporaries();
        znAtDataPtr replaced = table->Insert(value);
        if (texture && !replaced) ++textureValues;
        return replaced;
    } catch (...) {
        // The table's growth can fail after a new value is in.
        if (texture && table->LiveCount() > live) ++textureValues;
        if (created) DropTableIfEmpty();
        throw;
    }
}

znAtDataPtr znElem::RemoveAttr(const char* name, int flags) {
    if ((idWord_ & kHasTable) == 0 || name == nullptr) return {};
    const bool recorded = IsRecordedClass(name);
    if (!(flags & kAttrDirect) && recorded) return CurrentEuler().DeleteAttribute(this, name);
    znAtHash* table = Table();
    const bool texture = IsTextureName(name);
    const int live = table->LiveCount();
    znAtDataPtr removed;
    try {
        removed = table->Remove(name);
    } catch (...) {
        // The table's shrinking can fail after the value is out.
        if (texture && table->LiveCount() < live) --textureValues;
        throw;
    }
    if (removed) {
        if (texture) --textureValues;
        DropTableIfEmpty();
        if (!(flags & kAttrNoHook) && recorded) removed->MarkOwner(this);
    }
    return removed;
}

znAtDataPtr znElem::ReplaceAttr(znAtData* value, int index, int extra, int flags) {
    if (value == nullptr) return {};
    if (value->Count() == 0 && extra == 0) return value;
    const char* name = value->Name();
    {
        // A change needs a stored value to change: refuse before anything is recorded.
        // The reference goes before the change, so that it does not count as a sharer.
        const znAtDataPtr current = GetAttr(name);
        if (!current) throw znErrInvAttr("znElem", 612);
        CheckChange(*current, *value, index, extra);
    }
    const bool recorded = IsRecordedClass(name);
    if (!(flags & kAttrDirect) && recorded) {
        return CurrentEuler().ChangeAttribute(this, value, index, extra);
    }
    if (!(flags & kAttrNoHook) && recorded) value->OnChange(this, index, extra);

    znAtHash* table = Table();
    znAtDataPtr stored = table->Find(name);
    // Shared beyond the table and this lookup: change a copy and store that instead.
    const bool shared = stored.RefCnt() > 2;
    if (shared) stored = stored->Clone();
    if (extra != 0) stored->SetCount(stored->Count() + extra);
    znAtDataPtr result = value;
    if (value->Data() != nullptr)
        result = stored->ReplaceValues(value->Data(), value->Count(), index);
    if (shared) table->Insert(stored.Get());
    return result;
}

void znRingNode::Link(znRingNode** head, znElem* owner) {
    owner_ = owner;
    if (*head == nullptr) {
        next_ = prev_ = this;
    } else {
        znRingNode* h = *head;
        next_ = h->next_;
        prev_ = h;
        h->next_->prev_ = this;
        h->next_ = this;
    }
    *head = this;
}

znRingNode* znRingNode::Unlink() {
    znRingNode* pred = nullptr;
    if (next_ != nullptr && next_ != this) {
        pred = prev_;
        prev_->next_ = next_;
        next_->prev_ = prev_;
    }
    owner_ = nullptr;
    next_ = prev_ = nullptr;
    return pred;
}

void znRingNode::UnlinkFrom(znRingNode** head) {
    *head = Unlink();
}

void znRingNode::ExchangePlaces(znRingNode* other, znRingNode** head, znRingNode** otherHead) {
    ZN_ASSERT(other != this && head != otherHead, "znElem", 340);
    // into takes from's place between next and prev; alone in its ring when from was.
    const auto take = [](znRingNode* into, const znRingNode* from, znRingNode* next, znRingNode* prev) {
        if (next == from) {
            into->next_ = into->prev_ = into;
            return;
        }
        into->next_ = next;
        into->prev_ = prev;
        prev->next_ = into;
        next->prev_ = into;
    };
    znRingNode* const next = next_;
    znRingNode* const prev = prev_;
    take(this, other, other->next_, other->prev_);
    take(other, this, next, prev);
    std::swap(owner_, other->owner_);
    const bool wasHead = *head == this;
    if (*otherHead == other) *otherHead = this;
    if (wasHead) *head = other;
}

std::vector<znRingNode*> znRingNode::Members(znRingNode* head) {
    std::vector<znRingNode*> members;
    if (head == nullptr) return members;
    znRingNode* n = head;
    do {
        members.push_back(n);
        n = n->RingNext();
    } while (n != nullptr && n != head);
    return members;
}
