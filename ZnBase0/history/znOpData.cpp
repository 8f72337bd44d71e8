// Operation records: the operation table, the record frame of Write and Read, id
// relocation and the record pools.
#include "znOpData.h"

#include <array>
#include <climits>
#include <cstddef>
#include <cstring>
#include <new>
#include <typeinfo>

#include "znError.h"
#include "znMemory.h"
#include "znModel.h"
#include "znModules.h"
#include "znOpCodec.h"
#include "znOpExec.h"
#include "znStr.h"
#include "znWorld.h"

namespace {

constexpr const char* kUnit = "znOpData";
constexpr int kLineBigRecord = 172;
constexpr int kLineWriteBuffer = 190;
constexpr int kLineNoExecutor = 910;
constexpr int kLineNoModel = 920;
constexpr int kLineRelocatedId = 922;
constexpr int kLineNegativeId = 930;
constexpr int kLineNoWorld = 950;
constexpr int kLineWriteSizing = 960;

constexpr znOpInfo kOps[ZN_OP_COUNT] = {
    {"NOP    ", 0x0000, ZN_OP_NOP, 105},      {"SETAT  ", 0x0101, ZN_OP_DELAT, 120},
    {"DELAT  ", 0x0201, ZN_OP_SETAT, 140},    {"CHGAT  ", 0x0002, ZN_OP_CHGAT, 161},
    {"MVFS   ", 0x1100, ZN_OP_KVFS, 187},     {"KVFS   ", 0x1200, ZN_OP_MVFS, 203},
    {"MEV    ", 0x1101, ZN_OP_KEV, 219},      {"KEV    ", 0x1201, ZN_OP_MEV, 235},
    {"MVE    ", 0x1102, ZN_OP_KVE, 251},      {"KVE    ", 0x1202, ZN_OP_MVE, 267},
    {"SVME   ", 0x1103, ZN_OP_JVKE, 283},     {"JVKE   ", 0x1203, ZN_OP_SVME, 300},
    {"MEF    ", 0x1104, ZN_OP_KEF, 317},      {"KEF    ", 0x1204, ZN_OP_MEF, 334},
    {"KEMR   ", 0x1105, ZN_OP_MEKR, 351},     {"MEKR   ", 0x1205, ZN_OP_KEMR, 368},
    {"KFMRH  ", 0x1106, ZN_OP_MFKRH, 384},    {"MFKRH  ", 0x1206, ZN_OP_KFMRH, 399},
    {"RINGMV ", 0x1007, ZN_OP_RINGMV, 415},   {"XCHGHF ", 0x1008, ZN_OP_XCHGHF, 431},
    {"MSF    ", 0x2100, ZN_OP_KSF, 450},      {"KSF    ", 0x2200, ZN_OP_MSF, 465},
    {"MCV    ", 0x2101, ZN_OP_KCV, 480},      {"KCV    ", 0x2201, ZN_OP_MCV, 495},
    {"MPT    ", 0x2102, ZN_OP_KPT, 510},      {"KPT    ", 0x2202, ZN_OP_MPT, 525},
    {"CSF    ", 0x2103, ZN_OP_USF, 540},      {"USF    ", 0x2203, ZN_OP_CSF, 555},
    {"CCV    ", 0x2104, ZN_OP_UCV, 570},      {"UCV    ", 0x2204, ZN_OP_CCV, 585},
    {"CPT    ", 0x2105, ZN_OP_UPT, 600},      {"UPT    ", 0x2205, ZN_OP_CPT, 615},
    {"TSF3   ", 0x2108, ZN_OP_DSF3, 630},     {"DSF3   ", 0x2208, ZN_OP_TSF3, 645},
    {"TCV3   ", 0x2109, ZN_OP_DCV3, 660},     {"DCV3   ", 0x2209, ZN_OP_TCV3, 675},
    {"TPT3   ", 0x210B, ZN_OP_DPT3, 690},     {"DPT3   ", 0x220B, ZN_OP_TPT3, 705},
    {"MSS    ", 0x2110, ZN_OP_KSS, 720},      {"KSS    ", 0x2210, ZN_OP_MSS, 735},
    {"MCS    ", 0x2111, ZN_OP_KCS, 750},      {"KCS    ", 0x2211, ZN_OP_MCS, 765},
    {"TSS    ", 0x2112, ZN_OP_DSS, 780},      {"DSS    ", 0x2212, ZN_OP_TSS, 795},
    {"TCS    ", 0x2113, ZN_OP_DCS, 810},      {"DCS    ", 0x2213, ZN_OP_TCS, 825},
    {"TTYSS  ", 0x2114, ZN_OP_DTYSS, 840},    {"DTYSS  ", 0x2214, ZN_OP_TTYSS, 855},
    {"TTYCS  ", 0x2115, ZN_OP_DTYCS, 870},    {"DTYCS  ", 0x2215, ZN_OP_TTYCS, 885},
    {"MVSHL  ", 0x3000, ZN_OP_MVSHL, 904},    {"ROTSHL ", 0x3001, ZN_OP_ROTSHL, 920},
    {"SCLSHL ", 0x3002, ZN_OP_SCLSHL, 936},   {"MIRSHL ", 0x3003, ZN_OP_MIRSHL, 952},
    {"NEGSHL ", 0x3004, ZN_OP_NEGSHL, 967},   {"TRSSHL ", 0x3005, ZN_OP_TRSSHL, 982},
    {"SEPSHL ", 0x3106, ZN_OP_MRGSHL, 997},   {"MRGSHL ", 0x3206, ZN_OP_SEPSHL, 1012},
    {"CPYSHL ", 0x3107, ZN_OP_UNISHL, 1027},  {"UNISHL ", 0x3207, ZN_OP_CPYSHL, 1042},
    {"MRKGRP ", 0x4000, ZN_OP_MRKGRP, 1061},  {"MRKSHL ", 0x4001, ZN_OP_MRKSHL, 1076},
    {"MRKFC  ", 0x4002, ZN_OP_MRKFC, 1091},   {"MRKED  ", 0x4003, ZN_OP_MRKED, 1106},
    {"MRKVX  ", 0x4004, ZN_OP_MRKVX, 1121},   {"MRKLP  ", 0x4005, ZN_OP_MRKLP, 1136},
    {"MRKHFLP", 0x4006, ZN_OP_MRKHFLP, 1151}, {"MRKHFVX", 0x4007, ZN_OP_MRKHFVX, 1166},
    {"MRKSS  ", 0x4008, ZN_OP_MRKSS, 1181},   {"MRKCS  ", 0x4009, ZN_OP_MRKCS, 1196},
    {"MRKSF  ", 0x400A, ZN_OP_MRKSF, 1211},   {"MRKCV  ", 0x400B, ZN_OP_MRKCV, 1226},
    {"MRKPT  ", 0x400C, ZN_OP_MRKPT, 1241},   {"MRKSD  ", 0x400D, ZN_OP_MRKSD, 1256},
    {"MRKCD  ", 0x400E, ZN_OP_MRKCD, 1271},   {"MRKPD  ", 0x400F, ZN_OP_MRKPD, 1286},
    {"GENGRP ", 0x5100, ZN_OP_DELGRP, 1305},  {"DELGRP ", 0x5200, ZN_OP_GENGRP, 1320},
    {"ADDGRP ", 0x5101, ZN_OP_RELGRP, 1335},  {"RELGRP ", 0x5201, ZN_OP_ADDGRP, 1350},
    {"ADDSHL ", 0x5102, ZN_OP_RELSHL, 1365},  {"RELSHL ", 0x5202, ZN_OP_ADDSHL, 1380},
    {"TRSGRP ", 0x5003, ZN_OP_TRSGRP, 1395},
};

// ---- record pools -----------------------------------------------------------------------

#ifdef ZN_NO_POOLS
constexpr int kRecordPoolEnable = znPool::kHeapOnly;
#else
constexpr int kRecordPoolEnable = znPool::kCacheAndBlocks;
#endif
// No cache of freed cells: a freed record goes straight back to its block, and a block
// whose cells are all free goes back to the heap.
constexpr std::uint32_t kRecordCellsPerBlock = 128;
constexpr std::uint32_t kRecordCacheLimit = 0;

template <std::size_t... Classes>
constexpr std::array<znPool, sizeof...(Classes)> RecordPools(std::index_sequence<Classes...>) {
    return {((void)Classes, znPool(kRecordPoolEnable, kRecordCellsPerBlock, kRecordCacheLimit))...};
}

constinit std::array<znPool, znOpData::kPoolCount> recordPools =
    RecordPools(std::make_index_sequence<znOpData::kPoolCount>{});
// Records above 128 bytes; a heap-only pool, so that they take the same heap path (and
// the same test hook) as every other kernel allocation.
constinit znPool largeRecords(znPool::kHeapOnly, 0, 0);

constexpr std::size_t SizeClass(std::size_t size) {
    return (size - 1) / 4;
}
constexpr std::size_t ClassBytes(std::size_t k) {
    return 4 * k + 4;
}

[[maybe_unused]] const bool purgeRegistered =
    (znSetPoolFlush(znPoolFlushSlot::HistoryRecords, &znOpData::PurgePools), true);

}  // namespace

// ---- operation table ----------------------------------------------------------------------

const znOpInfo& znOpInfoAt(int index) {
    ZN_ASSERT(0 <= index && index < ZN_OP_COUNT, "znOpData", 101);
    return kOps[index];
}

int znOpIndexOfTag(const char* tag) {
    if (tag == nullptr) return -1;
    for (int i = 0; i < ZN_OP_COUNT; ++i) {
        if (std::memcmp(kOps[i].tag, tag, znOpData::kTagChars) == 0) return i;
    }
    return -1;
}

int znOpData::Code(int inverse) const {
    const znOpInfo& info = kOps[Index()];
    return inverse ? kOps[info.inverse].code : info.code;
}

const char* znOpData::Name(int inverse) const {
    const znOpInfo& info = kOps[Index()];
    return inverse ? kOps[info.inverse].tag : info.tag;
}

// ---- reading ------------------------------------------------------------------------------

int znOpData::MatchTag(int text, const char* buf, int length, int& consumed) const {
    consumed = 0;
    if (buf == nullptr || length <= 0) return 0;
    char tag[kTagChars + 1] = {};
    const int n = znOpCodec().Read(text, buf, length, znStr::kToken, kTagChars, tag);
    // A record needs at least one byte after its tag.
    if (n <= 0 || n >= length) return 0;
    tag[kTagChars] = '\0';
    if (std::memcmp(tag, Name(0), kTagChars + 1) != 0) {
        consumed = -1;
        return 0;
    }
    consumed = n;
    return 1;
}

znRefPtr znOpData::ReadFrame(int text, int relocate, const char* buf, int length, int& consumed,
                             FromStreamFn fromStream) const {
    int tagBytes = 0;
    if (!MatchTag(text, buf, length, tagBytes)) {
        consumed = tagBytes;
        return {};
    }
    return ReadBody(text, relocate, buf, length, tagBytes, consumed, fromStream);
}

znRefPtr znOpData::ReadBody(int text, int relocate, const char* buf, int length, int tagBytes,
                            int& consumed, FromStreamFn fromStream) {
    int bodyBytes = 0;
    znRefPtr record = fromStream(text, buf + tagBytes, length - tagBytes, bodyBytes);
    if (!record) {
        // Bytes taken without a record: the record was read and is to be dropped.
        consumed = bodyBytes > 0 ? tagBytes + bodyBytes : 0;
        return {};
    }
    if (bodyBytes <= 0) {
        consumed = 0;
        return {};
    }
    if (relocate) record->Relocate();
    consumed = tagBytes + bodyBytes;
    return record;
}

void znOpData::RelocateId(std::int32_t& id, int kind) {
    znModel* model = zn_World != nullptr ? zn_World->CurrentModel() : nullptr;
    if (model == nullptr) throw znErrInvModel(kUnit, kLineNoModel);
    if (znModel::CounterIndex(kind) < 0) return;
    const std::int64_t moved = std::int64_t{id} + model->IdCounter(kind);
    if (moved < 0 || moved > INT32_MAX) throw znErrInvFormat(kUnit, kLineRelocatedId);
    id = static_cast<std::int32_t>(moved);
}

void znOpData::CheckReadId(std::int32_t id) {
    if (id < 0) throw znErrInvFormat(kUnit, kLineNegativeId);
}

namespace {

// Kept out of line: every record of a replay passes the checks, and the error's making
// would otherwise be laid out on that path.
[[noreturn, gnu::cold, gnu::noinline]] void ThrowNoExecutor() {
    throw znErrNoModule(kUnit, kLineNoExecutor);
}

}  // namespace

znOpExec& znOpData::ResolveExecutor(znBasic* basic) {
    if (basic == nullptr) ThrowNoExecutor();
    // The basic module is its own executor seen through its other base class, at a
    // distance that only the module's class decides: the cast is made once for each class
    // met, not once for each record. The same type object is the same class; the name
    // comparison is left for a class met under another type object.
    const std::type_info& type = typeid(*basic);
    ExecutorCast& last = executorCast_;
    if (last.type == nullptr || *last.type != type) {
        auto* executor = dynamic_cast<znOpExec*>(basic);
        if (executor == nullptr) ThrowNoExecutor();
        last.offset = reinterpret_cast<char*>(executor) - reinterpret_cast<char*>(basic);
    }
    last.type = &type;
    return *reinterpret_cast<znOpExec*>(reinterpret_cast<char*>(basic) + last.offset);
}

namespace {

// Text: the tag, then at most 12 characters a value, and the codec's margin.
std::size_t IntsRoom(int text, int n) {
    return text ? 8 + 17 * static_cast<std::size_t>(n) + 32 : 8 + 4 * static_cast<std::size_t>(n);
}

}  // namespace

std::unique_ptr<char[]> znOpData::WriteInts(int text, const char* tag, const std::int32_t* values,
                                            int n, int& length) {
    znOpWriter out(text, IntsRoom(text, n));
    out.Tag(tag);
    out.Ints(values, n);
    return out.Finish(length);
}

int znOpData::WriteIntsTo(int text, const char* tag, const std::int32_t* values, int n, char* buf,
                          int cap) {
    const std::size_t room = IntsRoom(text, n);
    if (cap < 0 || static_cast<std::size_t>(cap) < room) return 0;
    // No more room than the record's own: the text codec clears all the room it is given.
    const int written = znOpCodec().WriteTaggedInts(text, buf, static_cast<int>(room), tag,
                                                    kTagChars, values, n);
    if (written <= 0) throw znErrOverflow(kUnit, kLineWriteSizing);
    return written;
}

int znOpData::ReadInts(int text, const char* buf, int length, std::int32_t* values, int n) {
    znOpReader in(text, buf, length);
    return in.Ints(values, n);
}

// ---- record memory ------------------------------------------------------------------------

void* znOpData::Alloc(std::size_t size) {
    const std::size_t k = SizeClass(size);
    if (k < kPoolCount) return recordPools[k].Alloc(ClassBytes(k));
    try {
        return largeRecords.Alloc(ClassBytes(k));
    } catch (const znErrNoMemory&) {
        throw znErrNoMemory(kUnit, kLineBigRecord);
    }
}

void znOpData::Free(void* memory, std::size_t size) {
    if (size == 0 || memory == nullptr) return;
    const std::size_t k = SizeClass(size);
    if (k < kPoolCount) {
        recordPools[k].Free(memory);
    } else {
        largeRecords.Free(memory);
    }
}

void znOpData::PurgePools() {
    for (znPool& pool : recordPools)
        pool.Flush();
}

znPool& znOpData::RecordPool(std::size_t k) {
    ZN_ASSERT(k < kPoolCount, "znOpData", 209);
    return recordPools[k];
}

// ---- field codec --------------------------------------------------------------------------

znStr& znOpCodec() {
    if (zn_Str == nullptr) throw znErrInvWorld(kUnit, kLineNoWorld);
    return *zn_Str;
}

znOpWriter::znOpWriter(int text, std::size_t capacity) : text_(text) {
    if (capacity > static_cast<std::size_t>(INT_MAX)) throw znErrNoMemory(kUnit, kLineWriteBuffer);
    owned_.reset(new (std::nothrow) char[capacity]);
    if (owned_ == nullptr) throw znErrNoMemory(kUnit, kLineWriteBuffer);
    buf_ = owned_.get();
    cap_ = static_cast<int>(capacity);
}

void znOpWriter::Field(int code, int count, const void* values) {
    if (count <= 0) return;
    const int n = znOpCodec().Write(text_, buf_ + pos_, cap_ - pos_, code, count, values);
    if (n <= 0) throw znErrOverflow(kUnit, kLineWriteSizing);
    pos_ += n;
}

void znOpWriter::Tag(const char* tag) {
    Field(znStr::kToken, znOpData::kTagChars, tag);
}
void znOpWriter::Ints(const std::int32_t* values, int n) {
    Field(znStr::kInt, n, values);
}
void znOpWriter::Doubles(const double* values, int n) {
    Field(znStr::kDouble, n, values);
}
void znOpWriter::Vectors(const znVector* values, int n) {
    Field(znStr::kVector, n, values);
}
void znOpWriter::Matrices(const znMatrix* values, int n) {
    Field(znStr::kMatrix, n, values);
}

void znOpWriter::AttrName(const char* name) {
    char field[16] = {};
    if (name != nullptr) std::memcpy(field, name, strnlen(name, 15));
    for (int i = 14; i >= 0 && field[i] == '\0'; --i)
        field[i] = ' ';
    if (text_) Bytes("\t", 1);
    Field(znStr::kToken, 15, field);
}

void znOpWriter::TextNewline() {
    if (text_) Bytes("\n", 1);
}

void znOpWriter::Bytes(const char* bytes, int n) {
    if (n <= 0) return;
    if (n > cap_ - pos_) throw znErrOverflow(kUnit, kLineWriteSizing);
    std::memcpy(buf_ + pos_, bytes, static_cast<std::size_t>(n));
    pos_ += n;
}

std::unique_ptr<char[]> znOpWriter::Finish(int& length) {
    std::unique_ptr<char[]> exact(new (std::nothrow) char[pos_ > 0 ? pos_ : 1]);
    if (exact == nullptr) throw znErrNoMemory(kUnit, kLineWriteBuffer);
    std::memcpy(exact.get(), buf_, static_cast<std::size_t>(pos_));
    length = pos_;
    return exact;
}

int znOpReader::Field(int code, int count, void* values) {
    if (pos_ >= len_) return 0;
    const int n = znOpCodec().Read(text_, buf_ + pos_, len_ - pos_, code, count, values);
    if (n > 0) pos_ += n;
    return n > 0 ? n : 0;
}

int znOpReader::AttrName(char* out) {
    std::memset(out, 0, 16);
    const int n = Field(znStr::kToken, 15, out);
    if (n <= 0) return 0;
    out[15] = '\0';
    for (int i = 14; i >= 0 && (out[i] == ' ' || out[i] == '\0'); --i)
        out[i] = '\0';
    return n;
}
