// The element base: every object a model is made of, and the model and the world
// themselves, is an element with a kind, a flags word, an id and named attributes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "znArray.h"
#include "znCountedPtr.h"

class znAtData;
class znAtHash;
class znRingNode;

// Element kinds, the values of znElem::Type.
enum znElemKind : int {
    ZN_KIND_PT_DATA = 16,
    ZN_KIND_CV_DATA = 17,
    ZN_KIND_SF_DATA = 18,
    ZN_KIND_POINT = 19,
    ZN_KIND_CURVE = 20,
    ZN_KIND_SURFACE = 21,
    ZN_KIND_CS = 23,
    ZN_KIND_SS = 24,
    ZN_KIND_VERTEX = 33,
    ZN_KIND_HALF_EDGE = 35,
    ZN_KIND_EDGE = 36,
    ZN_KIND_LOOP = 37,
    ZN_KIND_FACE = 38,
    ZN_KIND_SHELL = 40,
    ZN_KIND_GROUP = 41,
    ZN_KIND_MODEL = 42,
    ZN_KIND_WORLD = 43,
    ZN_KIND_HISTORY_NODE = 48,
    ZN_KIND_HISTORY = 49,
};

class znElem {
  public:
    // Options of the attribute changes.
    static constexpr int kAttrDirect = 1;  // apply here; do not go through the Euler module
    static constexpr int kAttrNoHook = 2;  // do not call the value's hook

    znElem() = default;
    znElem(const znElem&) = delete;
    znElem& operator=(const znElem&) = delete;
    virtual ~znElem();

    // Element memory comes from the element pools by size class; the sized delete frees
    // each element with the size of its own class.
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size);
    static void FlushPools();

    virtual int Type() const { return 0; }
    // Address of this container's list head for the kind of elem; null when it keeps none.
    virtual znRingNode** ListHead(znElem* elem);

    // Attribute operations. Each returns a counted value that the caller may keep.
    virtual znAtDataPtr GetAttr(const char* name) const;
    virtual znArray<znAtDataPtr> GetAttrList() const;
    // Stores the value under its name; returns the value it replaced, or null.
    virtual znAtDataPtr SetAttr(znAtData* value, int flags = 0);
    // Takes the value of that name out; returns it, or null when absent.
    virtual znAtDataPtr RemoveAttr(const char* name, int flags = 0);
    // Overwrites part of the stored value of the same name from index with the items
    // of value, after changing its count by extra; returns the items it replaced.
    virtual znAtDataPtr ReplaceAttr(znAtData* value, int index, int extra, int flags = 0);

    std::uint32_t Flags() const { return flags_; }
    void SetFlags(std::uint32_t flags) { flags_ = flags; }
    void OrFlags(std::uint32_t bits) { flags_ |= bits; }
    void ClearFlags(std::uint32_t bits) { flags_ &= ~bits; }
    // The class bits 8 to 15, masked.
    int MarkBits(int mask0) const;

    // Ids are never negative: counters stop at the largest id and ids read from files or
    // records are checked before they reach an element. The top bit of the id word is
    // therefore free to say whether the element has an attribute table. (A negative value
    // set here, as only a deliberately damaged element has, reads back as an id above every
    // counter, which the checks of registered elements refuse as they refuse a negative one.)
    int Id() const { return static_cast<int>(idWord_ & kIdMask); }
    void SetId(int id) { idWord_ = (idWord_ & kHasTable) | (static_cast<std::uint32_t>(id) & kIdMask); }

    // Almost no element has attributes, so the tables live in a side table keyed by the
    // element rather than behind a pointer that every element would carry.
    const znAtHash* AttrTable() const { return (idWord_ & kHasTable) != 0 ? FindTable() : nullptr; }

    // ORs the change stamp of the current world (the low 16 bits of its mark word) into
    // bits 16 to 31 of the flags.
    void Stamp();

    // How many texture values (the names "F@TxtIdx", "F@TxtPrj", "F@TxtTrs" and
    // "H@TxtCrd") elements of every model hold right now. While it is zero no face or
    // corner anywhere carries texture data, and a walk looking for some can be spared.
    static std::int64_t TextureValueCount();

  private:
    static constexpr std::uint32_t kHasTable = 0x80000000u;
    static constexpr std::uint32_t kIdMask = 0x7FFFFFFFu;

    znAtHash* FindTable() const;
    znAtHash* Table() const { return (idWord_ & kHasTable) != 0 ? FindTable() : nullptr; }
    znAtHash* TableForInsert();
    void DropTableIfEmpty();
    void DropTable();

    std::uint32_t flags_ = 0;
    std::uint32_t idWord_ = 0;  // id 0: not registered in a model
};

// ---- watching changes ----------------------------------------------------------------------
// A check that must know what a replay of recorded operations touched, without walking the
// whole model for it, installs a watch for the time of the replay (znChangeWatch.h). The
// setters of the links, geometry and tolerances of elements call this before they change
// anything, and the element tables tell of the elements entering and leaving them. While no
// watch is installed, each call costs one test of a null pointer.
class znChangeWatch;
extern znChangeWatch* zn_ChangeWatch;
// The element's own links, ring place, geometry or tolerance are about to change.
[[gnu::cold]] void znNoteChangeWatched(const znElem* elem);
inline void znNoteChange(const znElem* elem) {
    if (zn_ChangeWatch != nullptr) [[unlikely]]
        znNoteChangeWatched(elem);
}

// Elements that live in a ring owned by another element. A ring is circular and doubly
// linked; its owner keeps a pointer to one member, the head. The head is always the most
// recently linked member, and unlinking makes the removed member's predecessor the head:
// the recorded topology operations replay exactly only because these rules never vary.
class znRingNode : public znElem {
  public:
    znElem* Parent() const { return owner_; }
    znRingNode* RingNext() const { return next_; }
    znRingNode* RingPrev() const { return prev_; }

    // Links this element into the ring whose head is *head, right after the head, and
    // makes it the head.
    void Link(znRingNode** head, znElem* owner);
    // Takes this element out of its ring and returns its predecessor, or null when it was
    // alone. Clears its owner and links. The caller updates the ring head.
    znRingNode* Unlink();
    // Unlink, then make the predecessor the head (null when the ring is now empty).
    void UnlinkFrom(znRingNode** head);
    // This element and other, members of two different rings whose heads are *head and
    // *otherHead, trade places: owners, neighbours and the head where either was it.
    void ExchangePlaces(znRingNode* other, znRingNode** head, znRingNode** otherHead);

    // The members of the ring from head on, read before any of them is unlinked or freed.
    static std::vector<znRingNode*> Members(znRingNode* head);

  private:
    znElem* owner_ = nullptr;
    znRingNode* next_ = nullptr;
    znRingNode* prev_ = nullptr;
};
