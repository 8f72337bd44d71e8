#include "znGeomElem.h"

#include "znAssert.h"
#include "znAtData.h"
#include "znError.h"
#include "znGeomData.h"

namespace {

constexpr const char* kUnit = "znGeomElem";
constexpr int kLineNoList = 118;

}  // namespace

int znGeomElem::SpaceType() const {
    return data_ != nullptr ? data_->SpaceType() : znGeomData::kSpace3D;
}

void znGeomElem::HoldData(znGeomData* data) {
    if (data == data_) return;
    if (data != nullptr) data->AddRef();
    DropData();
    data_ = data;
}

void znGeomElem::DropData() {
    znGeomData* data = data_;
    data_ = nullptr;
    if (data != nullptr) data->Release();
}

void znGeomElem::HoldBase(znGeomData* base) {
    if (base == base_) return;
    if (base != nullptr) base->AddRef();
    DropBase();
    base_ = base;
}

void znGeomElem::DropBase() {
    znGeomData* base = base_;
    base_ = nullptr;
    if (base != nullptr) base->Release();
}

void znGeomElem::LinkToData() {
    ZN_ASSERT(data_ != nullptr && dataNext_ == nullptr, "znGeomElem", 52);
    auto* named = static_cast<znGeomElem*>(data_->Ring());
    if (named == nullptr) {
        dataNext_ = dataPrev_ = this;
    } else {
        dataNext_ = named->dataNext_;
        dataPrev_ = named;
        named->dataNext_->dataPrev_ = this;
        named->dataNext_ = this;
    }
    data_->SetRing(this);
}

void znGeomElem::UnlinkFromData() {
    if (dataNext_ != nullptr && data_ != nullptr) {
        if (dataNext_ == this) {
            data_->SetRing(nullptr);
        } else {
            dataPrev_->dataNext_ = dataNext_;
            dataNext_->dataPrev_ = dataPrev_;
            data_->SetRing(dataPrev_);
        }
    }
    dataNext_ = dataPrev_ = nullptr;
}

void znGeomElem::AttachToOwner(znElem* owner) {
    ZN_ASSERT(owner != nullptr && Parent() == nullptr, "znGeomElem", 86);
    znRingNode** head = owner->ListHead(this);
    if (head == nullptr) throw znErrInvModel(kUnit, kLineNoList);
    znRingNode::Link(head, owner);
}

znElem* znGeomElem::DetachFromOwner() {
    znElem* owner = Parent();
    if (owner == nullptr) return nullptr;
    znRingNode** head = owner->ListHead(this);
    if (head != nullptr) {
        UnlinkFrom(head);
    } else {
        Unlink();
    }
    return owner;
}

void znGeomElem::LeaveRings() {
    UnlinkFromData();
    DetachFromOwner();
}

znAtDataPtr znGeomElem::GetAttr(const char* name) const {
    if (link_ != nullptr) return link_->GetAttr(name);
    return znElem::GetAttr(name);
}

znArray<znAtDataPtr> znGeomElem::GetAttrList() const {
    if (link_ != nullptr) return link_->GetAttrList();
    return znElem::GetAttrList();
}

znAtDataPtr znGeomElem::SetAttr(znAtData* value, int flags) {
    if (link_ != nullptr && flags == 0) return link_->SetAttr(value, 0);
    return znElem::SetAttr(value, flags);
}

znAtDataPtr znGeomElem::RemoveAttr(const char* name, int flags) {
    if (link_ != nullptr && flags == 0) return link_->RemoveAttr(name, 0);
    return znElem::RemoveAttr(name, flags);
}

znAtDataPtr znGeomElem::ReplaceAttr(znAtData* value, int index, int extra, int flags) {
    if (link_ != nullptr && flags == 0) return link_->ReplaceAttr(value, index, extra, 0);
    return znElem::ReplaceAttr(value, index, extra, flags);
}
