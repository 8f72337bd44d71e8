#include "znElem.h"

#include <cstdint>

#include "znAtData.h"
#include "znAtHash.h"
#include "znError.h"
#include "znEuler.h"
#include "znMemory.h"
#include "znWorld.h"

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
    delete attrs_;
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

znAtDataPtr znElem::GetAttr(const char* name) const {
    if (attrs_ == nullptr || name == nullptr) return {};
    return attrs_->Find(name);
}

znArray<znAtDataPtr> znElem::GetAttrList() const {
    if (attrs_ == nullptr) return {};
    return attrs_->List();
}

znAtHash* znElem::TableForInsert() {
    if (attrs_ == nullptr) attrs_ = new znAtHash;
    return attrs_;
}

void znElem::DropTableIfEmpty() {
    if (attrs_ != nullptr && attrs_->LiveCount() == 0) {
        delete attrs_;
        attrs_ = nullptr;
    }
}

znAtDataPtr znElem::SetAttr(znAtData* value, int flags) {
    if (value == nullptr) return {};
    const char* name = value->Name();
    const bool recorded = IsRecordedClass(name);
    if (!(flags & kAttrDirect) && recorded) return CurrentEuler().SetAttribute(this, value);
    if (!(flags & kAttrNoHook) && recorded) value->OnAttach(this);
    const bool created = attrs_ == nullptr;
    znAtHash* table = TableForInsert();
    try {
        if (IsTemporaryClass(name)) table->MarkTemporaries();
        return table->Insert(value);
    } catch (...) {
        if (created) DropTableIfEmpty();
        throw;
    }
}

znAtDataPtr znElem::RemoveAttr(const char* name, int flags) {
    if (attrs_ == nullptr || name == nullptr) return {};
    const bool recorded = IsRecordedClass(name);
    if (!(flags & kAttrDirect) && recorded) return CurrentEuler().DeleteAttribute(this, name);
    znAtDataPtr removed = attrs_->Remove(name);
    if (removed) {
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

    znAtDataPtr stored = attrs_->Find(name);
    // Shared beyond the table and this lookup: change a copy and store that instead.
    const bool shared = stored.RefCnt() > 2;
    if (shared) stored = stored->Clone();
    if (extra != 0) stored->SetCount(stored->Count() + extra);
    znAtDataPtr result = value;
    if (value->Data() != nullptr)
        result = stored->ReplaceValues(value->Data(), value->Count(), index);
    if (shared) attrs_->Insert(stored.Get());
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
