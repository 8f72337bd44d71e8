// The marker record NOP and the attribute records SETAT, DELAT and CHGAT.
#include "znOpAttr.h"

#include <cctype>
#include <climits>
#include <cstring>

#include "znAtValues.h"
#include "znError.h"
#include "znOpCodec.h"
#include "znOpExecutor.h"
#include "znWorld.h"

namespace {

constexpr const char* kUnit = "znOpData";
constexpr int kLineSetatType = 344;
constexpr int kLineDelatType = 536;
constexpr int kLineChgatType = 728;
constexpr int kLineNoChange = 940;
constexpr int kLineReadChange = 942;
constexpr int kLineNoValue = 970;

// The kinds whose ids a relocating read moves: the model (42) keeps id 0, and shared
// data are never the subject of an attribute record.
bool IsRelocatedKind(int kind) {
    switch (kind) {
        case ZN_KIND_POINT:
        case ZN_KIND_CURVE:
        case ZN_KIND_SURFACE:
        case ZN_KIND_CS:
        case ZN_KIND_SS:
        case ZN_KIND_VERTEX:
        case ZN_KIND_HALF_EDGE:
        case ZN_KIND_EDGE:
        case ZN_KIND_LOOP:
        case ZN_KIND_FACE:
        case ZN_KIND_SHELL:
        case ZN_KIND_GROUP:
            return true;
        default:
            return false;
    }
}

void CopyName(char* to, const char* from) {
    std::memset(to, 0, znAtData::kNameField);
    if (from != nullptr) std::memcpy(to, from, strnlen(from, znAtData::kNameField - 1));
}

// The registered type that reads values of the name; a name without one is a file
// naming an attribute this program does not know.
znAtDataPtr TypeOf(const char* name, int line) {
    znAtDataPtr type;
    if (name[0] != '\0' && zn_World != nullptr) type = zn_World->FindAttrType(name);
    if (!type) throw znErrFileInvAttr(kUnit, line);
    return type;
}

bool IsUnknownTemporary(const char* name) {
    return name[0] != '\0' && name[1] == '^' &&
           (zn_World == nullptr || !zn_World->FindAttrType(name));
}

// Whether a record, a section tag or a marker line can begin at p: a letter, then six
// more letters, digits or blanks.
bool LooksLikeTag(int text, const char* p, int left) {
    int i = 0;
    if (text) {
        while (i < left && (p[i] == ' ' || p[i] == '\t' || p[i] == '\r' || p[i] == '\n'))
            ++i;
    }
    if (left - i < znOpData::kTagChars) return false;
    if (!std::isalpha(static_cast<unsigned char>(p[i]))) return false;
    for (int k = 1; k < znOpData::kTagChars; ++k) {
        const auto c = static_cast<unsigned char>(p[i + k]);
        if (!std::isalnum(c) && c != ' ') return false;
    }
    return true;
}

// The bytes of n values of a temporary type that is not registered here. Such records
// belong to another session's scratch state and are dropped, but the file does not say
// the value class, so each encoding is tried in turn and the first one after which
// another record (or a marker line) begins is taken. 0 when none fits.
int SkipUnknownValues(int text, const char* buf, int length, int n) {
    const znAtDataPtr candidates[] = {
        znAtDataPtr(new znAtInt("?^Skip")),    znAtDataPtr(new znAtReal("?^Skip")),
        znAtDataPtr(new znAtVector("?^Skip")), znAtDataPtr(new znAtMatrix("?^Skip")),
        znAtDataPtr(new znAtBytes("?^Skip")),
    };
    for (const znAtDataPtr& type : candidates) {
        znOpReader in(text, buf, length);
        bool complete = true;
        for (int k = 0; k < n && complete; ++k) {
            try {
                int used = 0;
                const znAtDataPtr value = type->Read(text, in.Here(), in.Left(), used);
                complete = value && used > 0;
                if (complete) in.Skip(used);
            } catch (const znError&) {
                complete = false;
            }
        }
        if (complete && LooksLikeTag(text, in.Here(), in.Left())) return in.Pos();
    }
    return 0;
}

// Reads one value with the type's reader; null when it is not complete.
znAtDataPtr ReadValue(const znAtData& type, int text, znOpReader& in) {
    if (in.Left() <= 0) return {};
    int used = 0;
    znAtDataPtr value = type.Read(text, in.Here(), in.Left(), used);
    if (!value || used <= 0) return {};
    in.Skip(used);
    return value;
}

// Tag, ints, name, separator: the longest text form before the embedded values.
constexpr std::size_t kAttrHeaderRoom = 8 + 17 * 4 + 32 + 1 + 16;

}  // namespace

// ---- NOP ----------------------------------------------------------------------------------

int znOpNop::Undo() const {
    Executor().ExecNop(Value());
    return Value();
}

int znOpNop::Redo() const {
    Executor().ExecNop(Value());
    return Value();
}

// ---- SETAT, DELAT -------------------------------------------------------------------------

template <class Derived, int I>
znOpAttrPair<Derived, I>::znOpAttrPair(int id, int kind, const znAtData* value)
    : id_(id), kind_(kind) {
    CopyName(name_, value != nullptr ? value->Name() : nullptr);
    if (value != nullptr) value_ = value->Clone();
}

template <class Derived, int I>
std::unique_ptr<char[]> znOpAttrPair<Derived, I>::Write(int text, int inverse, int& length) const {
    if (!value_) throw znErrInvAttr(kUnit, kLineNoValue);
    int valueBytes = 0;
    const std::unique_ptr<char[]> value = value_->Write(text, valueBytes);
    znOpWriter out(text, kAttrHeaderRoom + 1 + static_cast<std::size_t>(valueBytes));
    out.Tag(this->Name(inverse));
    const std::int32_t ints[2] = {id_, kind_};
    out.Ints(ints, 2);
    out.AttrName(name_);
    out.TextNewline();
    out.Bytes(value.get(), valueBytes);
    return out.Finish(length);
}

template <class Derived, int I>
znRefPtr znOpAttrPair<Derived, I>::FromStream(int text, const char* buf, int length,
                                              int& consumed) {
    consumed = 0;
    znRefPtr held(new Derived());
    auto* rec = static_cast<znOpAttrPair*>(static_cast<Derived*>(held.Get()));
    znOpReader in(text, buf, length);
    std::int32_t ints[2];
    if (in.Ints(ints, 2) <= 0 || in.Left() <= 0) return {};
    znOpData::CheckReadId(ints[0]);
    if (in.AttrName(rec->name_) <= 0 || in.Left() <= 0) return {};
    if (IsUnknownTemporary(rec->name_)) {
        const int skipped = SkipUnknownValues(text, in.Here(), in.Left(), 1);
        if (skipped <= 0) throw znErrFileInvAttr(kUnit, I == ZN_OP_SETAT ? kLineSetatType : kLineDelatType);
        consumed = in.Pos() + skipped;
        return {};
    }
    const znAtDataPtr type = TypeOf(rec->name_, I == ZN_OP_SETAT ? kLineSetatType : kLineDelatType);
    znAtDataPtr value = ReadValue(*type, text, in);
    if (!value) return {};
    rec->id_ = ints[0];
    rec->kind_ = ints[1];
    rec->value_ = value;
    consumed = in.Pos();
    return held;
}

template <class Derived, int I>
void znOpAttrPair<Derived, I>::Relocate() {
    if (IsRelocatedKind(kind_)) znOpData::RelocateId(id_, kind_);
}

template class znOpAttrPair<znOpSetat, ZN_OP_SETAT>;
template class znOpAttrPair<znOpDelat, ZN_OP_DELAT>;

int znOpSetat::Undo() const {
    Executor().ExecDelat(id_, kind_, value_.Get());
    return 0;
}

int znOpSetat::Redo() const {
    Executor().ExecSetat(id_, kind_, value_.Get());
    return 0;
}

int znOpDelat::Undo() const {
    Executor().ExecSetat(id_, kind_, value_.Get());
    return 0;
}

int znOpDelat::Redo() const {
    Executor().ExecDelat(id_, kind_, value_.Get());
    return 0;
}

// ---- CHGAT --------------------------------------------------------------------------------

znOpChgat::znOpChgat(int id, int kind, const char* name, int index, int countChange,
                     const znAtData* valueA, const znAtData* valueB)
    : id_(id), kind_(kind), index_(index), countChange_(countChange) {
    // Undo negates the count change; INT_MIN has no negation.
    if (countChange == INT_MIN) throw znErrInvNumber(kUnit, kLineNoChange);
    CopyName(name_, name);
    if (valueA != nullptr) a_ = valueA->Clone();
    if (valueB != nullptr) {
        b_ = valueB->Clone();
    } else if (valueA != nullptr) {
        b_ = valueA->NewSame();
    }
}

std::unique_ptr<char[]> znOpChgat::Write(int text, int inverse, int& length) const {
    if (!a_ || !b_) throw znErrInvAttr(kUnit, kLineNoValue);
    const znAtData& first = inverse ? *b_ : *a_;
    const znAtData& second = inverse ? *a_ : *b_;
    int firstBytes = 0;
    int secondBytes = 0;
    const std::unique_ptr<char[]> firstBuf = first.Write(text, firstBytes);
    const std::unique_ptr<char[]> secondBuf = second.Write(text, secondBytes);
    znOpWriter out(text, kAttrHeaderRoom + 2 + static_cast<std::size_t>(firstBytes) +
                             static_cast<std::size_t>(secondBytes));
    out.Tag(Name(inverse));
    const std::int32_t ints[4] = {id_, kind_, index_, inverse ? -countChange_ : countChange_};
    out.Ints(ints, 4);
    out.AttrName(name_);
    out.TextNewline();
    out.Bytes(firstBuf.get(), firstBytes);
    out.TextNewline();
    out.Bytes(secondBuf.get(), secondBytes);
    return out.Finish(length);
}

znRefPtr znOpChgat::FromStream(int text, const char* buf, int length, int& consumed) {
    consumed = 0;
    znRefPtr held(new znOpChgat());
    auto* rec = static_cast<znOpChgat*>(held.Get());
    znOpReader in(text, buf, length);
    std::int32_t ints[4];
    if (in.Ints(ints, 4) <= 0 || in.Left() <= 0) return {};
    CheckReadId(ints[0]);
    if (ints[3] == INT_MIN) throw znErrInvFormat(kUnit, kLineReadChange);
    if (in.AttrName(rec->name_) <= 0 || in.Left() <= 0) return {};
    if (IsUnknownTemporary(rec->name_)) {
        const int skipped = SkipUnknownValues(text, in.Here(), in.Left(), 2);
        if (skipped <= 0) throw znErrFileInvAttr(kUnit, kLineChgatType);
        consumed = in.Pos() + skipped;
        return {};
    }
    const znAtDataPtr type = TypeOf(rec->name_, kLineChgatType);
    znAtDataPtr a = ReadValue(*type, text, in);
    if (!a) return {};
    znAtDataPtr b = ReadValue(*type, text, in);
    if (!b) return {};
    rec->id_ = ints[0];
    rec->kind_ = ints[1];
    rec->index_ = ints[2];
    rec->countChange_ = ints[3];
    rec->a_ = a;
    rec->b_ = b;
    consumed = in.Pos();
    return held;
}

void znOpChgat::Relocate() {
    if (IsRelocatedKind(kind_)) RelocateId(id_, kind_);
}

int znOpChgat::Undo() const {
    Executor().ExecChgat(id_, kind_, name_, index_, -countChange_, b_.Get(), a_.Get());
    return 0;
}

int znOpChgat::Redo() const {
    Executor().ExecChgat(id_, kind_, name_, index_, countChange_, a_.Get(), b_.Get());
    return 0;
}
