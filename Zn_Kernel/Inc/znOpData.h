// Operation records: every primitive change of a model is described by one immutable
// record, kept in a step of the model's history and written to native model files.
//
// There are 83 operations. Each has a class derived from znOpData, a 16-bit code read as
// four hexadecimal digits (category 0 attribute, 1 topology, 2 geometry, 3 shell, 4 mark,
// 5 group; direction 0 self-inverse, 1 and 2 the two members of an inverse pair; the
// number of the pair within its category) and a 7-character blank-padded tag. Records
// name elements by (kind, id), never by pointer, so a record stays valid whatever was
// destroyed and rebuilt in between.
//
// A record written with the inverse flag is the record of the inverse operation: reading
// it back and redoing it does what undoing the original does. The native file writer
// relies on this to turn the dismantling of a model into the records that build it.
//
// Count word (znCounted): bits 0-23 the reference count; the top byte stays 0. Records
// come from 32 size-classed pools through the class's own operator new and delete.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <typeinfo>

#include "znCountedPtr.h"

class znBasic;
class znOpExec;
class znPool;

// The operations in table order. The index is an operation's position in every table of
// the records: the raw operations that make them, the recorders and the prototypes.
enum znOpIndex : int {
    ZN_OP_NOP = 0,
    ZN_OP_SETAT = 1,
    ZN_OP_DELAT = 2,
    ZN_OP_CHGAT = 3,
    ZN_OP_MVFS = 4,
    ZN_OP_KVFS = 5,
    ZN_OP_MEV = 6,
    ZN_OP_KEV = 7,
    ZN_OP_MVE = 8,
    ZN_OP_KVE = 9,
    ZN_OP_SVME = 10,
    ZN_OP_JVKE = 11,
    ZN_OP_MEF = 12,
    ZN_OP_KEF = 13,
    ZN_OP_KEMR = 14,
    ZN_OP_MEKR = 15,
    ZN_OP_KFMRH = 16,
    ZN_OP_MFKRH = 17,
    ZN_OP_RINGMV = 18,
    ZN_OP_XCHGHF = 19,
    ZN_OP_MSF = 20,
    ZN_OP_KSF = 21,
    ZN_OP_MCV = 22,
    ZN_OP_KCV = 23,
    ZN_OP_MPT = 24,
    ZN_OP_KPT = 25,
    ZN_OP_CSF = 26,
    ZN_OP_USF = 27,
    ZN_OP_CCV = 28,
    ZN_OP_UCV = 29,
    ZN_OP_CPT = 30,
    ZN_OP_UPT = 31,
    ZN_OP_TSF3 = 32,
    ZN_OP_DSF3 = 33,
    ZN_OP_TCV3 = 34,
    ZN_OP_DCV3 = 35,
    ZN_OP_TPT3 = 36,
    ZN_OP_DPT3 = 37,
    ZN_OP_MSS = 38,
    ZN_OP_KSS = 39,
    ZN_OP_MCS = 40,
    ZN_OP_KCS = 41,
    ZN_OP_TSS = 42,
    ZN_OP_DSS = 43,
    ZN_OP_TCS = 44,
    ZN_OP_DCS = 45,
    ZN_OP_TTYSS = 46,
    ZN_OP_DTYSS = 47,
    ZN_OP_TTYCS = 48,
    ZN_OP_DTYCS = 49,
    ZN_OP_MVSHL = 50,
    ZN_OP_ROTSHL = 51,
    ZN_OP_SCLSHL = 52,
    ZN_OP_MIRSHL = 53,
    ZN_OP_NEGSHL = 54,
    ZN_OP_TRSSHL = 55,
    ZN_OP_SEPSHL = 56,
    ZN_OP_MRGSHL = 57,
    ZN_OP_CPYSHL = 58,
    ZN_OP_UNISHL = 59,
    ZN_OP_MRKGRP = 60,
    ZN_OP_MRKSHL = 61,
    ZN_OP_MRKFC = 62,
    ZN_OP_MRKED = 63,
    ZN_OP_MRKVX = 64,
    ZN_OP_MRKLP = 65,
    ZN_OP_MRKHFLP = 66,
    ZN_OP_MRKHFVX = 67,
    ZN_OP_MRKSS = 68,
    ZN_OP_MRKCS = 69,
    ZN_OP_MRKSF = 70,
    ZN_OP_MRKCV = 71,
    ZN_OP_MRKPT = 72,
    ZN_OP_MRKSD = 73,
    ZN_OP_MRKCD = 74,
    ZN_OP_MRKPD = 75,
    ZN_OP_GENGRP = 76,
    ZN_OP_DELGRP = 77,
    ZN_OP_ADDGRP = 78,
    ZN_OP_RELGRP = 79,
    ZN_OP_ADDSHL = 80,
    ZN_OP_RELSHL = 81,
    ZN_OP_TRSGRP = 82,
    ZN_OP_COUNT = 83,
};

// One row of the operation table.
struct znOpInfo {
    const char* tag;   // 7 characters, blank padded, then a zero byte
    int code;          // 0xCDNN
    int inverse;       // index of the partner; the operation's own index when self-inverse
    int recorderLine;  // line of the znErrHstClosed that its recorder throws
};

// The row of an operation; index in 0 .. ZN_OP_COUNT - 1.
const znOpInfo& znOpInfoAt(int index);
// The index of the operation whose tag equals the first 7 characters of tag, or -1.
int znOpIndexOfTag(const char* tag);

class znOpData : public znCounted {
  public:
    static constexpr std::uint32_t kRefCountMask = 0xFFFFFF;
    static constexpr int kTagChars = 7;
    static constexpr int kPoolCount = 32;  // size classes of 4 to 128 bytes

    ~znOpData() override = default;
    znOpData& operator=(const znOpData&) = delete;

    // The operation's index in the table.
    virtual int Index() const = 0;
    // The code; with inverse set, the code of the inverse operation (the partner's for a
    // pair member, the record's own for a self-inverse one).
    virtual int Code(int inverse) const;
    // The static tag, 7 characters and a zero; inverse as for Code.
    virtual const char* Name(int inverse) const;
    // The encoded record in a new buffer that the caller owns; length receives its bytes.
    // No separator follows the record. With inverse set, the record of the inverse
    // operation. Throws znErrNoMemory ("znOpData") when the buffer cannot be had.
    virtual std::unique_ptr<char[]> Write(int text, int inverse, int& length) const = 0;
    // The bytes of Write put straight into buf, for writers that collect many records in
    // one buffer. Returns their number; 0 when the record needs more than cap bytes; -1
    // for a record that has no such form (the caller then takes Write's buffer).
    virtual int WriteTo(int /*text*/, int /*inverse*/, char* /*buf*/, int /*cap*/) const {
        return -1;
    }
    // Called on a prototype: reads a record of the prototype's class from the start of
    // buf. Returns it (its only holder), with consumed set to its bytes; or null with
    // consumed -1 when buf begins with another tag, 0 when the record is not complete
    // in the length given; null with consumed above 0 when the record was read and is
    // dropped (an attribute record of a temporary type this program has not registered). With relocate set every id read gets the current model's
    // counter of its kind added. Ids that are negative, or that relocation would carry
    // past the int range, throw znErrInvFormat; codec and attribute-type errors pass
    // through. Nothing stays allocated when it fails or throws.
    virtual znRefPtr Read(int text, int relocate, const char* buf, int length,
                          int& consumed) const = 0;
    // Read for a caller that has read the tag at the start of buf (tagBytes bytes, fewer
    // than length) and found it to be this record's own: the same result without reading
    // the tag again.
    virtual znRefPtr ReadTagged(int text, int relocate, const char* buf, int length, int /*tagBytes*/,
                                int& consumed) const {
        return Read(text, relocate, buf, length, consumed);
    }
    // Undoes and redoes the recorded change on the world's current model through the
    // replay executors of the world's basic module. 0, except for the NOP record, which
    // returns its value.
    virtual int Undo() const = 0;
    virtual int Redo() const = 0;

    std::uint32_t RefCount() const { return CountWord() & kRefCountMask; }

    // 1 when buf begins with this record's own tag (leading white space skipped in text
    // mode), with consumed the bytes taken. Else 0, with consumed -1 when another tag was
    // read, 0 when no tag could be read or nothing follows it.
    int MatchTag(int text, const char* buf, int length, int& consumed) const;

    // ---- record memory --------------------------------------------------------------------

    // Size class k = (size - 1) / 4: classes below 32 take a cell of 4k + 4 bytes from
    // their pool (128 cells a block, no cache of freed cells); larger sizes come from the
    // heap rounded up to a multiple of 4 (znErrNoMemory "znOpData" 172 when exhausted).
    // Free takes the size given to Alloc; size 0 does nothing.
    static void* Alloc(std::size_t size);
    static void Free(void* memory, std::size_t size);
    // Empties the pools' caches (world shutdown).
    static void PurgePools();
    // The pool of size class k (k < kPoolCount), for diagnostics.
    static znPool& RecordPool(std::size_t k);

    static void* operator new(std::size_t size) { return Alloc(size); }
    static void operator delete(void* memory, std::size_t size) { Free(memory, size); }

  protected:
    znOpData() = default;
    znOpData(const znOpData&) = delete;

    // The replay executors: the world's basic module. Throws znErrNoModule when the world
    // has none, or when its basic module does not replay records. Defined inline for the
    // records' sources (znOpExecutor.h): every record of a replay asks for it.
    static znOpExec& Executor();

    // Adds to id the current model's counter of the element kind; kinds without a counter
    // leave it as it is. Throws znErrInvFormat when the sum leaves the int range and
    // znErrInvModel when there is no current model.
    static void RelocateId(std::int32_t& id, int kind);
    // The check of an id read from a record: negative ids throw znErrInvFormat.
    static void CheckReadId(std::int32_t id);

  private:
    // The basic module's class last met, and where its executor base lies within it
    // (static, so zero until a class is met).
    struct ExecutorCast {
        const std::type_info* type;
        std::ptrdiff_t offset;
    };
    static inline ExecutorCast executorCast_;
    // Executor for a class not met last; records the cast when the class executes.
    static znOpExec& ResolveExecutor(znBasic* basic);

  protected:
    // Called by Read on the record it made when relocating; the default has no ids.
    virtual void Relocate() {}

    // The frame of every Read: matches the tag, makes the record from the bytes after it
    // with fromStream (which reports the bytes it took, 0 on failure, or returns null
    // with the bytes of a record it drops), relocates it.
    using FromStreamFn = znRefPtr (*)(int text, const char* buf, int length, int& consumed);
    znRefPtr ReadFrame(int text, int relocate, const char* buf, int length, int& consumed,
                       FromStreamFn fromStream) const;
    // The part of the frame after a matched tag of tagBytes bytes.
    static znRefPtr ReadBody(int text, int relocate, const char* buf, int length, int tagBytes,
                             int& consumed, FromStreamFn fromStream);

    // The whole encoding of a record of ints: the tag, then the n values in one field run.
    static std::unique_ptr<char[]> WriteInts(int text, const char* tag, const std::int32_t* values,
                                             int n, int& length);
    // The same bytes into buf: their number, or 0 when cap is below the record's room.
    static int WriteIntsTo(int text, const char* tag, const std::int32_t* values, int n, char* buf,
                           int cap);
    // Reads n ints in one field run; the bytes consumed, 0 when they are not all there.
    static int ReadInts(int text, const char* buf, int length, std::int32_t* values, int n);
};

// The common part of the record classes: the index, and Read through the class's own
// FromStream. Derived provides
//   static znRefPtr FromStream(int text, const char* buf, int length, int& consumed);
template <class Derived, int I>
class znOpRecord : public znOpData {
  public:
    static constexpr int kIndex = I;

    int Index() const final { return I; }
    znRefPtr Read(int text, int relocate, const char* buf, int length, int& consumed) const final {
        return ReadFrame(text, relocate, buf, length, consumed, &Derived::FromStream);
    }
    znRefPtr ReadTagged(int text, int relocate, const char* buf, int length, int tagBytes,
                        int& consumed) const final {
        return ReadBody(text, relocate, buf, length, tagBytes, consumed, &Derived::FromStream);
    }
};
