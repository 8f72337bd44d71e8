// The record prototype table.
#include "znOpProto.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "znAssert.h"
#include "znOpAttr.h"
#include "znOpCodec.h"
#include "znOpData.h"
#include "znOpGeom.h"
#include "znOpGroup.h"
#include "znOpMark.h"
#include "znOpShape.h"
#include "znOpShell.h"
#include "znOpTopo.h"
#include "znStr.h"

namespace {

using Maker = znRefPtr (*)();

template <class T>
znRefPtr Make() {
    return znRefPtr(new T());
}

// One maker per operation, in table order. A record family that is not part of the
// kernel yet has no maker: its tags find no prototype. Until every family is in, a later
// record may sit in a slot that a missing one would have taken; lookups probe on, so they
// still find it.
constexpr Maker kMakers[ZN_OP_COUNT] = {
    &Make<znOpNop>,  &Make<znOpSetat>, &Make<znOpDelat>, &Make<znOpChgat>,  &Make<znOpMvfs>,
    &Make<znOpKvfs>, &Make<znOpMev>,   &Make<znOpKev>,   &Make<znOpMve>,    &Make<znOpKve>,
    &Make<znOpSvme>, &Make<znOpJvke>,  &Make<znOpMef>,   &Make<znOpKef>,    &Make<znOpKemr>,
    &Make<znOpMekr>, &Make<znOpKfmrh>, &Make<znOpMfkrh>, &Make<znOpRingmv>, &Make<znOpXchghf>,
    // 20 to 37: geometry records.
    &Make<znOpMsf>, &Make<znOpKsf>, &Make<znOpMcv>, &Make<znOpKcv>, &Make<znOpMpt>, &Make<znOpKpt>,
    &Make<znOpCsf>, &Make<znOpUsf>, &Make<znOpCcv>, &Make<znOpUcv>, &Make<znOpCpt>, &Make<znOpUpt>,
    &Make<znOpTsf3>, &Make<znOpDsf3>, &Make<znOpTcv3>, &Make<znOpDcv3>, &Make<znOpTpt3>,
    &Make<znOpDpt3>,
    // 38 to 49: shape-element records.
    &Make<znOpMss>, &Make<znOpKss>, &Make<znOpMcs>, &Make<znOpKcs>, &Make<znOpTss>, &Make<znOpDss>,
    &Make<znOpTcs>, &Make<znOpDcs>, &Make<znOpTtyss>, &Make<znOpDtyss>, &Make<znOpTtycs>,
    &Make<znOpDtycs>,
    // 50 to 59: shell records.
    &Make<znOpMvshl>, &Make<znOpRotshl>, &Make<znOpSclshl>, &Make<znOpMirshl>, &Make<znOpNegshl>,
    &Make<znOpTrsshl>, &Make<znOpSepshl>, &Make<znOpMrgshl>, &Make<znOpCpyshl>, &Make<znOpUnishl>,
    &Make<znOpMrkgrp>, &Make<znOpMrkshl>, &Make<znOpMrkfc>, &Make<znOpMrked>, &Make<znOpMrkvx>,
    &Make<znOpMrklp>, &Make<znOpMrkhflp>, &Make<znOpMrkhfvx>, &Make<znOpMrkss>, &Make<znOpMrkcs>,
    &Make<znOpMrksf>, &Make<znOpMrkcv>, &Make<znOpMrkpt>, &Make<znOpMrksd>, &Make<znOpMrkcd>,
    &Make<znOpMrkpd>,
    // 76 to 82: group records.
    &Make<znOpGengrp>, &Make<znOpDelgrp>, &Make<znOpAddgrp>, &Make<znOpRelgrp>, &Make<znOpAddshl>,
    &Make<znOpRelshl>, &Make<znOpTrsgrp>,
};

}  // namespace

znOpProtoTable::znOpProtoTable() {
    slots_[0] = znRefPtr::Marker();
}

int znOpProtoTable::HashTag(const char* tag) {
    const auto* c = reinterpret_cast<const unsigned char*>(tag);
    const std::uint32_t w0 = c[0] | (std::uint32_t{c[1]} << 8) | (std::uint32_t{c[2]} << 16) |
                             (std::uint32_t{c[3]} << 24);
    const std::uint32_t w1 = c[4] | (std::uint32_t{c[5]} << 8) | (std::uint32_t{c[6]} << 16);
    return static_cast<int>((w1 + (w0 >> 8)) % 255u) + 1;
}

void znOpProtoTable::Build() {
    if (IsBuilt()) return;
    std::array<znRefPtr, ZN_OP_COUNT> made;
    for (int i = 0; i < ZN_OP_COUNT; ++i) {
        if (kMakers[i] != nullptr) made[i] = kMakers[i]();
    }
    for (const znRefPtr& proto : made) {
        if (!proto) continue;
        const int home = HashTag(proto->Name(0));
        int s = home;
        do {
            if (!slots_[s]) {
                slots_[s] = proto;
                break;
            }
            s = s == kSlots - 1 ? 1 : s + 1;
        } while (s != home);
    }
    slots_[0] = nullptr;
}

int znOpProtoTable::SlotOf(int index) const {
    for (int s = 1; s < kSlots; ++s) {
        if (slots_[s] && slots_[s]->Index() == index) return s;
    }
    return -1;
}

znRefPtr znOpProtoTable::Lookup(int text, int relocate, const char* buf, int length,
                                int& consumed) const {
    ZN_ASSERT(IsBuilt(), "znOpProto", 88);
    consumed = 0;
    if (buf == nullptr || length <= 0) return {};
    char tag[znOpData::kTagChars + 1] = {};
    const int tagBytes = znOpCodec().Read(text, buf, length, znStr::kToken, znOpData::kTagChars, tag);
    if (tagBytes <= 0) return {};
    tag[znOpData::kTagChars] = '\0';
    // A prototype of another tag would only read the tag again to refuse it; with nothing
    // after the tag, its refusal says that the record is cut short, so it is asked then.
    const bool body = tagBytes < length;
    // 172 slots stay empty, so the probe meets one before it could come round.
    for (int s = HashTag(tag); slots_[s]; s = s == kSlots - 1 ? 1 : s + 1) {
        znRefPtr record;
        if (body) {
            if (std::memcmp(tag, slots_[s]->Name(0), znOpData::kTagChars + 1) != 0) continue;
            record = slots_[s]->ReadTagged(text, relocate, buf, length, tagBytes, consumed);
        } else {
            record = slots_[s]->Read(text, relocate, buf, length, consumed);
        }
        if (record || consumed != -1) return record;
    }
    consumed = -1;
    return {};
}
