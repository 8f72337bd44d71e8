// znAtData: the interface of attribute values and attribute types.
//
// A value is a shared, reference-counted object: copies of elements hold the same value,
// so a value held by more than one handle is never changed in place (SetValues refuses
// it; the element layer clones first). The object's class fixes the element type of its
// values; the object holds the attribute's name and, in the derived classes, the values.
//
// The registered type of a name is an object of the same interface: it is the prototype
// that reads and makes values of the type, and the Euler module calls its hook
// operations around every topology operation so that the type can carry, copy or drop
// its values when elements are split, joined, copied or killed.
//
// Name: a 16-character field, NUL padded. The first character names the element kinds
// that may carry the attribute (KindMask), the second its class:
//   '@' kernel, recorded      '!' kernel cache or link     up to 9 characters kept
//   '$' application, recorded '#' application              up to 15 characters kept
//   '^' temporary, recorded   '%' temporary scratch mark   exactly 8 characters kept
// '@', '!', '^' and '%' names compare by their first eight characters, '$' and '#'
// names by all of theirs.
//
// Count word (znCounted): bits 0-22 the reference count, bit 23 set when a real or
// vector value holds its single value in its inline slot, bits 24-31 reserved.
//
// Operations that make an object (NewSame, Clone, Read, ReplaceValues, Transform) return
// it through a counted handle, which is then its only holder (count 1).
//
// The value objects come from 32 size-classed pools through the class's own operator
// new and delete; the deleting destructor hands the memory back with the dynamic class's
// size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "znCountedPtr.h"

class znElem;
class znHalfEdge;
class znLoop;
class znFace;
class znEdge;
class znVertex;
class znShell;
class znGroup;
class znVector;
class znMatrix;
class znPool;
template <class T>
class znArray;

class znAtData : public znCounted {
  public:
    static constexpr std::uint32_t kRefCountMask = 0x7fffff;
    static constexpr std::uint32_t kOneInline = 0x800000;  // real and vector families only
    static constexpr int kNameField = 16;
    static constexpr int kPoolCount = 32;  // size classes of 4 to 128 bytes

    // Stores the name by the rules of its class; a class character other than '@', '!',
    // '$', '#', '^' and '%' (or no name at all) throws znErrInvAttr ("znAtData", 1469).
    explicit znAtData(const char* name);
    znAtData& operator=(const znAtData&) = delete;

    // ---- value operations ---------------------------------------------------------------

    // 1: releases the storage; operator delete returns the object to the value pools.
    ~znAtData() override;
    // 2: 0 bytes, 1 ints, 2 reals, 3 vectors, 4 matrices, 8 points, 9 normals,
    // 10 matrices as geometry; -1 for a handler type that carries no values itself.
    virtual int ValueType() const = 0;
    // 3: the first value, or null when there is none.
    virtual const void* Data() const = 0;
    // 4
    virtual int Count() const = 0;
    // 5: same name (SameNameAndCount), same count and same values.
    virtual int IsEqual(const znAtData& other) const = 0;
    // 6: the record of the values (count, then the values) in a buffer that the caller
    // owns; length receives the number of bytes written.
    virtual std::unique_ptr<char[]> Write(int text, int& length) const = 0;
    // 7: an empty object of the same class and name.
    virtual znAtDataPtr NewSame() const;
    // 8: an object of the same class, name and values that shares nothing with this one.
    virtual znAtDataPtr Clone() const = 0;
    // 9: reads one record into a new object of this class and name. Returns null, with
    // consumed 0, when the record is short, malformed or cannot hold its count.
    virtual znAtDataPtr Read(int text, const char* buf, int length, int& consumed) const = 0;
    // 10: replaces all values; null or n <= 0 empties the object. Refused with
    // znErrInvAttr when the object is shared (reference count above 1).
    virtual void SetValues(const void* values, int n) = 0;
    // 11: copies n values over positions index .. index + n - 1 and returns an object
    // holding the values they replaced; null values or n < 1 give null. The range comes
    // from history records read from files: one outside 0 .. Count() throws znErrInvAttr.
    // Sharing is not checked here: the element layer calls it on a value that it holds
    // through its table and its lookup.
    virtual znAtDataPtr ReplaceValues(const void* values, int n, int index);
    // 12: resizes, keeping the first values; new positions are zero.
    virtual void SetCount(int n);
    // 13: whether copies of an element take the value along.
    virtual int IsInherited() const;
    // 14: a transformed copy for values that are geometry; null otherwise.
    virtual znAtDataPtr Transform(const znMatrix& m) const;

    // ---- hooks --------------------------------------------------------------------------
    // Slots 15 to 92 in this order. The default bodies carry the type's values by the kind
    // letter of its name (KindMask): split elements share the value, joined ones keep it only
    // when both sides agree, and killed ones lose it through the Euler module, so that undo
    // brings it back. Where one side of a split or join collapses (the degenerate flags),
    // the value goes to or stays with the side that does not. The hooks without a rule of
    // their own do nothing.

    // The element layer's direct changes of a recorded-class value (15-17).
    virtual void OnAttach(znElem*) {}
    virtual void MarkOwner(znElem*) {}
    virtual void OnChange(znElem*, int /*index*/, int /*countChange*/) {}

    // Shells of one vertex (18-23).
    virtual void AfterMvfs(znHalfEdge*) {}
    virtual void BeforeKvfs(znHalfEdge* he);
    virtual void AfterMakeSs(znHalfEdge*) {}
    virtual void BeforeKillSs(znHalfEdge* he);
    virtual void AfterMakeCs(znHalfEdge*) {}
    virtual void BeforeKillCs(znHalfEdge* he);

    // The Euler operators (24-51). The degenerate flags tell whether the edge or face on
    // either side of a split or join collapses.
    virtual void BeforeMev(znHalfEdge*) {}
    virtual void AfterMev(znHalfEdge*) {}
    virtual void BeforeKev(znHalfEdge* he);
    virtual void AfterKev(znHalfEdge*) {}
    virtual void BeforeMve(znHalfEdge*) {}
    virtual void AfterMve(znHalfEdge* he, int degenPrevEdge, int degenEdge);
    virtual void BeforeKve(znHalfEdge* he, int degenPrevEdge, int degenEdge);
    virtual void AfterKve(znHalfEdge*) {}
    virtual void BeforeSvme(znHalfEdge*, znHalfEdge*) {}
    virtual void AfterSvme(znHalfEdge* x, znHalfEdge* y);
    virtual void BeforeJvke(znHalfEdge* a, znHalfEdge* b);
    virtual void AfterJvke(znHalfEdge*, znHalfEdge*) {}
    virtual void BeforeMef(znHalfEdge*, znHalfEdge*) {}
    virtual void AfterMef(znHalfEdge* d, znHalfEdge* mate, int degenFace, int degenMateFace);
    virtual void BeforeKef(znHalfEdge* s, znHalfEdge* q, int degenFace, int degenMateFace);
    virtual void AfterKef(znHalfEdge*, znHalfEdge*) {}
    virtual void BeforeKemr(znHalfEdge* s, znHalfEdge* p);
    virtual void AfterKemr(znHalfEdge*, znHalfEdge*) {}
    virtual void BeforeMekr(znHalfEdge* a, znHalfEdge* b);
    virtual void AfterMekr(znHalfEdge*, znHalfEdge*) {}
    virtual void BeforeKfmrh(znFace* face, znLoop* loop);
    virtual void AfterKfmrh(znLoop*) {}
    virtual void BeforeMfkrh(znLoop*) {}
    virtual void AfterMfkrh(znFace* face, znLoop* loop);
    virtual void BeforeRingmv(znLoop*, znLoop*) {}
    virtual void AfterRingmv(znLoop*, znLoop*) {}
    virtual void BeforeXchghf(znEdge*) {}
    virtual void AfterXchghf(znEdge*) {}

    // Geometry ties (52-61).
    virtual void BeforeTieSurface(znFace*) {}
    virtual void AfterTieSurface(znFace*) {}
    virtual void BeforeDetachSurface(znFace*) {}
    virtual void AfterDetachSurface(znFace*) {}
    virtual void BeforeRetieSurface(znFace*) {}
    virtual void AfterRetieSurface(znFace*) {}
    virtual void BeforeTieCurve(znEdge*) {}
    virtual void AfterTieCurve(znEdge*) {}
    virtual void BeforeTiePoint(znVertex*) {}
    virtual void AfterTiePoint(znVertex*) {}

    // Shell operations (62-78).
    virtual void BeforeMoveShell(znShell*, const znVector& /*offset*/) {}
    virtual void AfterMoveShell(znShell*, const znVector& /*offset*/) {}
    virtual void BeforeRotateShell(znShell*, const znVector& /*point*/, const znVector& /*axis*/,
                                   double /*angle*/) {}
    virtual void AfterRotateShell(znShell*, const znVector& /*point*/, const znVector& /*axis*/,
                                  double /*angle*/) {}
    virtual void BeforeScaleShell(znShell*, const znVector& /*centre*/, double /*factor*/) {}
    virtual void AfterScaleShell(znShell*, const znVector& /*centre*/, double /*factor*/) {}
    virtual void BeforeMirrorShell(znShell*, const znVector& /*point*/,
                                   const znVector& /*normal*/) {}
    virtual void AfterMirrorShell(znShell*, const znVector& /*point*/, const znVector& /*normal*/) {
    }
    virtual void BeforeNegateShell(znShell*) {}
    virtual void AfterNegateShell(znShell*) {}
    virtual void BeforeTransformShell(znShell*, const znMatrix&) {}
    virtual void AfterTransformShell(znShell*, const znMatrix&) {}
    virtual void BeforeCopyShell(znShell*) {}
    virtual void AfterCopyShell(znShell* shell, znShell* copy);
    virtual void BeforeSetShellShape(znShell*, int /*csKind*/, int /*ssKind*/) {}
    virtual void AfterSetShellShape(znShell*, int /*csKind*/, int /*ssKind*/) {}
    virtual void BeforeKillShell(znShell* shell);

    // Group operations (79-90).
    virtual void AfterMakeGroup(znGroup*) {}
    virtual void BeforeKillGroup(znGroup* group);
    virtual void BeforeAddGroup(znGroup*, znGroup* /*child*/) {}
    virtual void AfterAddGroup(znGroup*, znGroup* /*child*/) {}
    virtual void BeforeReleaseGroup(znGroup*, znGroup* /*child*/) {}
    virtual void AfterReleaseGroup(znGroup*, znGroup* /*child*/) {}
    virtual void BeforeAddShellToGroup(znGroup*, znShell*) {}
    virtual void AfterAddShellToGroup(znGroup*, znShell*) {}
    virtual void BeforeReleaseShellFromGroup(znGroup*, znShell*) {}
    virtual void AfterReleaseShellFromGroup(znGroup*, znShell*) {}
    virtual void BeforeTransformGroup(znGroup*, const znMatrix&) {}
    virtual void AfterTransformGroup(znGroup*, const znMatrix&) {}

    // History steps (91, 92).
    virtual void OnHistoryOpen() {}
    virtual void OnHistoryClose() {}

    // ---- name and count -----------------------------------------------------------------

    const char* Name() const { return name_; }
    char NameClass() const { return name_[1]; }
    std::uint32_t RefCount() const { return CountWord() & kRefCountMask; }

    // The element kinds the name admits: one kind bit for a kind letter, 0xfffffff
    // (every kind) for any other first character.
    std::uint32_t KindMask() const;
    // 1 when the names match (15 characters for '$' and '#' names, else 8, and the
    // other name is not of a 15-character class) and the counts are equal.
    int SameNameAndCount(const znAtData& other) const;

    // ---- value memory -------------------------------------------------------------------

    // Size class k = (size - 1) / 4: classes below 32 take a cell of 4k + 4 bytes from
    // their value pool, larger sizes come from the heap; exhaustion throws znErrNoMemory
    // ("znAtData", 229). Free takes the size given to Alloc; size 0 does nothing.
    static void* Alloc(std::size_t size);
    static void Free(void* memory, std::size_t size);
    // Flushes the free caches of all value pools (world shutdown).
    static void PurgePools();
    // The pool of size class k (k < kPoolCount), for diagnostics.
    static znPool& ValuePool(std::size_t k);

    static void* operator new(std::size_t size) { return Alloc(size); }
    static void operator delete(void* memory, std::size_t size) { Free(memory, size); }

  protected:
    // A copy has the same name and no holders; the derived classes copy their values.
    znAtData(const znAtData& other);

    void SetInlineFlag(bool on) {
        SetCountWord(on ? (CountWord() | kOneInline) : (CountWord() & ~kOneInline));
    }
    bool HasInlineFlag() const { return (CountWord() & kOneInline) != 0; }

    // Refuses a change of a shared value: znErrInvAttr ("znAtData", line).
    void CheckUnshared(int line) const;
    // Refuses a range outside 0 .. Count(): znErrInvAttr ("znAtData", line).
    void CheckRange(int n, int index, int line) const;

    // Array helpers shared by the value classes. AssignArray replaces the values (in place
    // when the size stays and no other array shares the block); CopyValues copies n
    // values, which may overlap the destination.
    template <class T>
    static void AssignArray(znArray<T>& array, const T* values, int n);
    template <class T>
    static void CopyValues(T* to, const T* from, int n);

    // Record helpers shared by the value classes. code is the codec's field code of the
    // values; capacity the buffer size the class needs for the count and n values.
    static std::unique_ptr<char[]> WriteRecord(int text, int& length, std::int64_t capacity,
                                               int code, int n, const void* values, int failLine);
    // Reads the count field (and, for raw bytes in text mode, the line end after it).
    // Returns 0 when the record ends there, the count is negative, or the bytes left
    // cannot hold n values; otherwise 1 with n and the offset of the values in pos.
    static int ReadCountField(int text, const char* buf, int length, int code, int& n, int& pos);
    // Reads n values into storage; the bytes consumed, or 0 when the record is short.
    static int ReadValueFields(int text, const char* buf, int length, int pos, int code, int n,
                               void* values);

  private:
    char name_[kNameField];
};
