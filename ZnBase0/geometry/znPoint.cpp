#include "znPoint.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "znBox.h"
#include "znCross.h"
#include "znCurve.h"
#include "znCvData.h"
#include "znElemAttrs.h"
#include "znEps.h"
#include "znError.h"
#include "znGeomRecord.h"
#include "znMemory.h"
#include "znPtLib.h"
#include "znSfData.h"
#include "znShell.h"
#include "znSurface.h"
#include "znVertex.h"
#include "znWorld.h"

void* znPoint::operator new(std::size_t size) {
    return znElemLaneAlloc(kElemLanePoint, size);
}
void znPoint::operator delete(void* p, std::size_t size) {
    znElemLaneFree(kElemLanePoint, p, size);
}

namespace {

constexpr const char* kUnit = "znPoint";
constexpr int kLineAssign = 409;
constexpr int kLinePosition = 703;
constexpr int kLineScratch = 1010;
constexpr int kLineResult = 1037;
constexpr int kLineNoLibrary = 1220;
constexpr int kLineRead = 1231;
constexpr int kLineSetPosition = 1243;
constexpr int kLineSetUVFromVector = 1252;
constexpr int kLineSetTFromVector = 1261;
constexpr int kLineSetUV = 1282;
constexpr int kLineSetT = 1291;
constexpr int kLineSetOnCurve = 1315;
constexpr int kLineNoSurfaceGeometry = 1340;
constexpr int kLineNoCross = 1350;

// Tag, tolerance and flag in text form take at most 33 bytes.
constexpr int kHeaderBytes = 72;

const znPtLib& Library() {
    const znPtLib* lib = zn_World != nullptr ? zn_World->PointLibrary() : nullptr;
    if (lib == nullptr) throw znErrNoModule(kUnit, kLineNoLibrary);
    return *lib;
}

double StoredTolerance(double tol) {
    const double minimum = znEps::Current().ElemTol();
    return tol > minimum ? tol : minimum;
}

const znVector kOrigin;

}  // namespace

znPoint::znPoint(znPtData* data, double tol) {
    HoldData(data);
    tol_ = data != nullptr ? StoredTolerance(tol) : 0.0;
}

znPoint::znPoint(znPtData* data, znGeomData* base) {
    ZN_ASSERT(data != nullptr, "znPoint", 118);
    HoldData(data);
    HoldBase(base);
}

znPoint::znPoint(const znPoint& other) : znGeomElem() {
    Assign(other, 0);
    znCloneAttributes(*this, other, ZN_ATTR_UNRECORDED, 0);
}

znPoint::~znPoint() {
    LeaveRings();
    Release();
}

znPoint& znPoint::operator=(const znPoint& other) {
    if (Id() != 0) throw znErrPermElem(kUnit, kLineAssign);
    if (this == &other) return *this;
    if (NextImage() == nullptr && other.NextImage() == nullptr &&
        other.AttrTable() == nullptr) {
        // Neither has images and the source no attributes: the source is none of this
        // point's images and nothing of the copy can fail, so it is taken straight,
        // without the temporary copy below.
        Release();
        Assign(other, 0);
        return *this;
    }
    // The source may be one of this point's own images, which Release deletes: copy it
    // before anything of this point is given up. A failed copy leaves this point as it was.
    const znPoint copy(other);
    Release();
    Assign(copy, 0);
    znCloneAttributes(*this, copy, ZN_ATTR_UNRECORDED, 0);
    return *this;
}

const znVector& znPoint::Position() const {
    return Data() != nullptr ? Data()->Position() : kOrigin;
}

void znPoint::Assign(const znPoint& src, int withoutImages) {
    SetDataRing(nullptr, nullptr);
    HoldData(src.GeomData());
    ClearLink();
    if (src.SpaceType() != znGeomData::kSpace3D) {
        HoldBase(src.base_);
        head_ = nullptr;
        tol_ = 0.0;
        return;
    }
    tol_ = src.tol_;
    if (withoutImages) return;
    try {
        znPoint* tail = this;
        for (const znPoint* img = src.NextImage(); img != nullptr; img = img->NextImage()) {
            auto* copy = new znPoint(*img);
            copy->head_ = this;
            tail->SetLink(copy);
            tail = copy;
        }
    } catch (...) {
        Release();
        throw;
    }
}

void znPoint::Release() {
    if (SpaceType() != znGeomData::kSpace3D) {
        head_ = nullptr;
        DropBase();
    } else {
        znPoint* img = NextImage();
        while (img != nullptr) {
            znPoint* next = img->NextImage();
            img->ClearLink();
            img->head_ = nullptr;
            delete img;
            img = next;
        }
    }
    tol_ = 0.0;
    ClearLink();
    UnlinkFromData();
    DropData();
}

znPoint* znPoint::NextImage() const {
    // Only a free point chains images; the link of a registered one is its vertex.
    znElem* link = Link();
    if (Id() != 0 || link == nullptr || link->Type() != ZN_KIND_POINT) return nullptr;
    return static_cast<znPoint*>(link);
}

void znPoint::LinkImageAfter(znPoint* node) {
    head_ = node->SpaceType() != znGeomData::kSpace3D ? node->head_ : node;
    SetLink(node->Link());
    node->SetLink(this);
}

void znPoint::ApplyCopyTolerance(double tol) {
    if (tol >= 0.0 && Data() != nullptr && SpaceType() == znGeomData::kSpace3D) {
        tol_ = StoredTolerance(tol);
    }
}

void znPoint::CopyInsert(znPoint& result, const znPoint& image, double tol, int position) const {
    znPoint copy;
    copy.Assign(*this, 0);
    copy.ApplyCopyTolerance(tol);
    znPoint* node = &copy;
    for (int i = 0; i < position; ++i) {
        node = node->NextImage();
        if (node == nullptr) throw znErrInvNumber(kUnit, kLinePosition);
    }
    if (image.Data() != nullptr) {
        auto* inserted = new znPoint(image);
        inserted->LinkImageAfter(node);
    }
    result = copy;
}

void znPoint::CopyWith(znPoint& result, double tol) const {
    znPoint copy;
    copy.Assign(*this, 1);
    copy.ApplyCopyTolerance(tol);
    result = copy;
}

void znPoint::Copy(znPoint& result) const {
    if (&result != this && result.Id() == 0 && NextImage() == nullptr &&
        result.NextImage() == nullptr) {
        // As for curves: without images the assignment below comes to this, in place.
        result.Release();
        result.Assign(*this, 0);
        if (result.Data() != nullptr) result.HoldData(result.Data()->Clone().release());
        return;
    }
    znPoint copy;
    copy.Assign(*this, 0);
    if (Data() != nullptr) copy.HoldData(Data()->Clone().release());
    result = copy;
}

void znPoint::SetOwnTolerance(double tol) {
    if (Data() == nullptr || SpaceType() != znGeomData::kSpace3D) return;
    znNoteChange(this);
    tol_ = tol;
}

double znPoint::Tolerance() const {
    const znEps& eps = znEps::Current();
    if (Data() == nullptr) return eps.DistTol();
    return SpaceType() != znGeomData::kSpace3D ? eps.RelTol() : tol_;
}

znSfData* znPoint::BaseSurface() const {
    if (Id() != 0 || SpaceType() != znGeomData::kSpaceSurface) return nullptr;
    return static_cast<znSfData*>(base_);
}

znCvData* znPoint::BaseCurve() const {
    if (Id() != 0 || SpaceType() != znGeomData::kSpaceCurve) return nullptr;
    return static_cast<znCvData*>(base_);
}

znPoint* znPoint::NextSibling() const {
    znElem* owner = Parent();
    if (owner == nullptr) return nullptr;
    znRingNode** head = owner->ListHead(const_cast<znPoint*>(this));
    znRingNode* next = RingNext();
    if (head == nullptr || next == nullptr || next == *head) return nullptr;
    return next->Type() == ZN_KIND_POINT ? static_cast<znPoint*>(next) : nullptr;
}

znShapeElem* znPoint::OwnerSsElement() const {
    znElem* link = Link();
    if (Id() == 0 || link == nullptr || link->Type() != ZN_KIND_VERTEX) return nullptr;
    const znShell* shell = static_cast<znVertex*>(link)->Shell();
    return shell != nullptr ? shell->Shape() : nullptr;
}

void znPoint::Box(znBox& out) const {
    if (Data() == nullptr) {
        out = znBox();
        return;
    }
    Data()->Box(out, Tolerance());
}

int znPoint::IsOnPlane(const znVector& origin, const znVector& normal) const {
    return Data() != nullptr ? Data()->IsOnPlane(origin, normal, Tolerance()) : 0;
}

int znPoint::IsEqual(const znPoint& other) const {
    if (SpaceType() != other.SpaceType()) return 0;
    if (Data() == other.Data()) return 1;
    if (Data() == nullptr || other.Data() == nullptr) return 0;
    return Data()->IsEqual(*other.Data(), std::max(Tolerance(), other.Tolerance()));
}

std::unique_ptr<char[]> znPoint::Write(int text, int& length) const {
    length = 0;
    zn_geom::RecordWriter header(text, kHeaderBytes, kUnit, kLineScratch);
    header.Sep('\t');
    header.Tag("point  ");
    const double tol = Data() != nullptr ? Tolerance() : 0.0;
    header.Field(znStr::kDouble, 1, &tol);
    const std::int32_t hasData = Data() != nullptr ? 1 : 0;
    header.Field(znStr::kInt, 1, &hasData);
    int headerBytes = 0;
    const std::unique_ptr<char[]> head = header.Take(headerBytes);

    int dataBytes = 0;
    std::unique_ptr<char[]> data;
    if (hasData) data = Data()->Write(text, dataBytes);
    const int separator = hasData && text ? 1 : 0;
    const std::size_t room = static_cast<std::size_t>(headerBytes + separator + dataBytes) + 16;
    std::unique_ptr<char[]> out(new (std::nothrow) char[room]());
    if (!out) throw znErrNoMemory(kUnit, kLineResult);
    std::memcpy(out.get(), head.get(), static_cast<std::size_t>(headerBytes));
    int pos = headerBytes;
    if (separator) out[pos++] = '\n';
    if (dataBytes > 0)
        std::memcpy(out.get() + pos, data.get(), static_cast<std::size_t>(dataBytes));
    length = pos + dataBytes;
    return out;
}

void znPoint::CheckFree(int line) const {
    if (Id() != 0) throw znErrPermElem(kUnit, line);
}

void znPoint::Read(int text, const char* buf, int len, int& used) {
    used = 0;
    CheckFree(kLineRead);
    int got = 0;
    *this = Library().ReadRecord(text, buf, len, got);
    used = got;
}

void znPoint::SetPosition(const znVector& position, double tol) {
    CheckFree(kLineSetPosition);
    *this = Library().MakePoint(position, tol);
}

void znPoint::SetUVFromVector(const znVector& uv, znSfData* base) {
    CheckFree(kLineSetUVFromVector);
    *this = Library().MakeUVFromVector(uv, base);
}

void znPoint::SetTFromVector(const znVector& t, znCvData* base) {
    CheckFree(kLineSetTFromVector);
    *this = Library().MakeTFromVector(t, base);
}

void znPoint::SetUV(double u, double v, znSfData* base) {
    CheckFree(kLineSetUV);
    *this = Library().MakeUV(u, v, base);
}

void znPoint::SetT(double t, znCvData* base) {
    CheckFree(kLineSetT);
    *this = Library().MakeT(t, base);
}

void znPoint::SetOnCurve(const znCurve& curve, double t) {
    CheckFree(kLineSetOnCurve);
    *this = Library().PointOnCurve(curve, t);
}

int znPoint::Coincides(const znPoint& other, znPoint* mean) const {
    const znCross* cross = zn_World != nullptr ? zn_World->CrossLibrary() : nullptr;
    if (cross == nullptr) throw znErrNoModule(kUnit, kLineNoCross);
    return cross->PointPoint(*this, other, mean);
}

znPoint znPoint::OnSurface(const znSurface& surface, double u, double v) {
    // A free copy shares the data of a surface that has its own and holds what an owned
    // one builds; its data is the base of the image either way.
    znSurface free;
    free = surface;
    if (free.Data() == nullptr) throw znErrInvSurface(kUnit, kLineNoSurfaceGeometry);
    znVector position;
    free.Evaluate(u, v, &position, nullptr, nullptr, nullptr);
    const znPoint point(new znPtData(position, znGeomData::kSpace3D), znEps::Current().DistTol());
    const znPoint image(new znPtData(znVector(u, v, 0.0), znGeomData::kSpaceSurface), free.Data());
    znPoint result;
    point.CopyInsert(result, image, -1.0, 0);
    return result;
}
