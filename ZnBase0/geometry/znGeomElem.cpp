#include "znGeomElem.h"

#include <cmath>
#include <span>
#include <typeinfo>

#include "znAssert.h"
#include "znAtData.h"
#include "znBox.h"
#include "znCvBez3.h"
#include "znCvData.h"
#include "znCvLine.h"
#include "znError.h"
#include "znGeomData.h"
#include "znPtData.h"
#include "znReach.h"
#include "znSfData.h"
#include "znSfPlane.h"

namespace {

constexpr const char* kUnit = "znGeomElem";
constexpr int kLineNoList = 118;

// The control points of a free-form class; the corners of its box for a class that offers
// none.
template <class Data>
void AddControlPoints(znReach& reach, const Data& data) {
    try {
        const znArray<znVector> points = data.ControlPoints();
        for (int i = 0; i < points.Size(); ++i)
            reach.AddPoint(points[i]);
    } catch (const znErrNoModule&) {
        const znBox box = data.Box(-1.0);
        reach.AddPoint(box.Min());
        reach.AddPoint(box.Max());
    }
}

}  // namespace

void znAddDataReach(znReach& reach, const znGeomData& data) {
    switch (data.Type()) {
        case ZN_KIND_PT_DATA:
            reach.AddPoint(static_cast<const znPtData&>(data).Position());
            return;
        case ZN_KIND_CV_DATA: {
            const auto& curve = static_cast<const znCvData&>(data);
            // The cubic Bezier, which every rounded edge carries, read in place: its list
            // of control points is a copy made for the asking. Only the class itself, as
            // a class built on it may list other points.
            if (typeid(curve) == typeid(znCvBez3)) {
                for (const znVector& p : std::span(static_cast<const znCvBez3&>(curve).Points(),
                                                   znCvBez3::kNumPoints))
                    reach.AddPoint(p);
                return;
            }
            if (const auto* line = dynamic_cast<const znCvLine*>(&curve)) {
                reach.AddPoint(line->P0());
                reach.AddPoint(line->P1());
                return;
            }
            AddControlPoints(reach, curve);
            return;
        }
        case ZN_KIND_SF_DATA: {
            const auto& surface = static_cast<const znSfData&>(data);
            if (const auto* plane = dynamic_cast<const znSfPlane*>(&surface)) {
                znVector v;
                reach.AddPoint(*plane->Origin(&v));
                reach.AddDirection(*plane->UAxis(&v));
                reach.AddDirection(*plane->VAxis(&v));
                reach.AddDirection(*plane->Normal(&v));
                reach.AddLength(plane->OffsetU());
                reach.AddLength(plane->OffsetV());
                reach.AddLength(plane->ParamScale(znSfData::kDirU));
                reach.AddLength(plane->ParamScale(znSfData::kDirV));
                return;
            }
            AddControlPoints(reach, surface);
            return;
        }
        default:
            return;
    }
}

int znGeomElem::IsFinite() const {
    if (!std::isfinite(tol_)) return 0;
    if (data_ == nullptr) return 1;
    znReach reach;
    znAddDataReach(reach, *data_);
    return reach.IsFinite() ? 1 : 0;
}

int znGeomElem::SpaceType() const {
    return data_ != nullptr ? data_->SpaceType() : znGeomData::kSpace3D;
}

void znGeomElem::HoldData(znGeomData* data) {
    if (data == data_) return;
    znNoteChange(this);
    if (data != nullptr) data->AddRef();
    DropData();
    data_ = data;
}

void znGeomElem::DropData() {
    if (data_ != nullptr) znNoteChange(this);
    znGeomData* data = data_;
    data_ = nullptr;
    if (data != nullptr) data->Release();
}

void znGeomElem::HoldBase(znGeomData* base) {
    if (base == base_) return;
    znNoteChange(this);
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
    znNoteChange(this);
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
    znNoteChange(this);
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
