#include "znCurve.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "znCurveUse.h"
#include "znCvLib.h"
#include "znEdge.h"
#include "znElemAttrs.h"
#include "znEps.h"
#include "znError.h"
#include "znFace.h"
#include "znGeomRecord.h"
#include "znHalfEdge.h"
#include "znModel.h"
#include "znPoint.h"
#include "znSfData.h"
#include "znVertex.h"
#include "znWorld.h"

namespace {

constexpr const char* kUnit = "znCurve";
constexpr int kLineOverflow = 68;
constexpr int kLineNoEdgeGeometry = 155;
constexpr int kLineAssign = 580;
constexpr int kLineScratch = 1439;
constexpr int kLineResult = 1472;
constexpr int kLineTranslate = 2299;
constexpr int kLineRotate = 2320;
constexpr int kLineReverse = 2404;
constexpr int kLineRead = 2425;
constexpr int kLineSetLine = 2437;
constexpr int kLineSetBezier = 2458;
constexpr int kLineSetThreePoint = 2490;
constexpr int kLineAbsentOp = 2525;
constexpr int kLineNoLibrary = 2540;

// World mode bit that switches the use counting of owned curves off.
constexpr std::uint32_t kModeNoCurveUses = 0x2;

// The scratch buffer of the header; the codec is given the room left of 88 bytes.
constexpr int kHeaderBytes = 104;
constexpr int kHeaderRoom = 88;

const znCvLib& Library() {
    const znCvLib* lib = zn_World != nullptr ? zn_World->CurveLibrary() : nullptr;
    if (lib == nullptr) throw znErrNoModule(kUnit, kLineNoLibrary);
    return *lib;
}

bool CountingUses() {
    return zn_World == nullptr || zn_World->TestMode(kModeNoCurveUses) == 0;
}

double StoredTolerance(double tol) {
    const double minimum = znEps::Current().ElemTol();
    return tol > minimum ? tol : minimum;
}

// The position of the point of a half-edge's start vertex.
const znVector& VertexPosition(const znHalfEdge* he) {
    const znVertex* v = he != nullptr ? he->Vertex() : nullptr;
    const znPoint* p = v != nullptr ? v->Point() : nullptr;
    if (p == nullptr || p->Data() == nullptr) throw znErrInvEdge(kUnit, kLineNoEdgeGeometry);
    return p->Position();
}

}  // namespace

// ---- construction ---------------------------------------------------------------------------

znCurve::znCurve(znCvData* data, double tol) {
    HoldData(data);
    StoreTolerance(tol);
}

znCurve::znCurve(znCvData* data, znGeomData* base) {
    HoldData(data);
    HoldBase(base);
}

znCurve::znCurve(znCvData* data, znGeomData* base, double tol) {
    HoldData(data);
    if (data != nullptr && data->IsParametric()) {
        HoldBase(base);
    } else {
        StoreTolerance(tol);
    }
}

znCurve::znCurve(const znCurve& other) : znGeomElem() {
    Assign(other, 0);
    znCloneAttributes(*this, other, ZN_ATTR_UNRECORDED, 0);
}

znCurve::~znCurve() {
    LeaveRings();
    Release();
}

znCurve& znCurve::operator=(const znCurve& other) {
    if (Id() != 0) throw znErrPermElem(kUnit, kLineAssign);
    if (this == &other) return *this;
    if (NextTemp() == nullptr && other.NextTemp() == nullptr && !other.IsOwned() &&
        other.AttrTable() == nullptr) {
        // Neither has images and the source no attributes: the source is none of this
        // curve's images and nothing of the copy can fail, so it is taken straight,
        // without the temporary copy below.
        Release();
        Assign(other, 0);
        return *this;
    }
    // The source may be one of this curve's own images, which Release deletes.
    const znCurve copy(other);
    Release();
    Assign(copy, 0);
    znCloneAttributes(*this, copy, ZN_ATTR_UNRECORDED, 0);
    return *this;
}

void znCurve::StoreTolerance(double tol) {
    tol_ = Data() != nullptr ? StoredTolerance(tol) : 0.0;
}

void znCurve::Assign(const znCurve& src, int withoutImages) {
    const Use use(src);
    const bool srcOwned = src.IsOwned() != 0;
    std::uint32_t flags = Flags() & ~(kReversed | kOwned | kUseMask);
    if (src.IsReversed()) flags |= kReversed;
    // An owned header without an edge has no line to give: its copy is the same header.
    if (srcOwned && src.Data() == nullptr) flags |= kOwned;
    SetFlags(flags);
    SetDataRing(nullptr, nullptr);
    HoldData(src.Data());
    ClearLink();
    if (!srcOwned && src.SpaceType() != znGeomData::kSpace3D) {
        HoldBase(src.BaseSurfaceData());
        head_ = nullptr;
        tol_ = 0.0;
        return;
    }
    if (srcOwned) {
        // The model's tolerance, stored as any tolerance given to a copy: a model that
        // never set one would otherwise hand out a curve of tolerance 0, which its own
        // record could not even give back.
        StoreTolerance(src.Tolerance());
    } else {
        tol_ = src.tol_;
    }
    if (withoutImages || SpaceType() != znGeomData::kSpace3D) return;
    try {
        znCurve* tail = this;
        for (const znCurve* img = src.NextTemp(); img != nullptr; img = img->NextTemp()) {
            auto* copy = new znCurve(*img);
            copy->head_ = this;
            tail->SetLink(copy);
            tail = copy;
        }
    } catch (...) {
        Release();
        throw;
    }
}

void znCurve::Release() {
    if (!IsOwned() && SpaceType() != znGeomData::kSpace3D) {
        head_ = nullptr;
        DropBase();
    } else {
        znCurve* img = NextTemp();
        while (img != nullptr) {
            znCurve* next = img->NextTemp();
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
    ClearFlags(kReversed);
}

// ---- owned data and uses --------------------------------------------------------------------

void znCurve::MakeOwnedData() const {
    if (!IsOwned() || Data() != nullptr) return;
    const znElem* link = Link();
    if (link == nullptr || link->Type() != ZN_KIND_EDGE) return;
    const auto* edge = static_cast<const znEdge*>(link);
    const znVector& start = VertexPosition(edge->FirstHalfEdge());
    const znVector& end = VertexPosition(edge->SecondHalfEdge());
    // The library's line itself: only its data is kept, so it is not assigned into a
    // curve of its own first.
    const znCurve line = Library().MakeLine(start, end, 0.0);
    const_cast<znCurve*>(this)->HoldData(line.Data());
}

void znCurve::BeginUse() const {
    if (!CountingUses() || !IsOwned() || Data() == nullptr) return;
    const int n = UseCount();
    if (n >= kUseMax) throw znErrOverflow(kUnit, kLineOverflow);
    const_cast<znCurve*>(this)->SetUseCount(n + 1);
}

void znCurve::EndUse() const {
    if (!CountingUses() || !IsOwned() || Data() == nullptr) return;
    auto* self = const_cast<znCurve*>(this);
    const int n = UseCount();
    if (n > 0) self->SetUseCount(n - 1);
    if (n <= 1) self->DropOwnedData();
}

void znCurve::DropOwnedData() {
    DropData();
}

void znCurve::SetOwnTolerance(double tol) {
    if (IsOwned() || Data() == nullptr || Data()->IsParametric()) return;
    znNoteChange(this);
    tol_ = tol;
}

double znCurve::Tolerance() const {
    const znEps& eps = znEps::Current();
    if (!IsOwned() && Data() != nullptr && Data()->IsParametric()) return eps.RelTol();
    if (IsOwned()) {
        const znElem* owner = Parent();
        if (owner != nullptr && owner->Type() == ZN_KIND_MODEL) {
            return static_cast<const znModel*>(owner)->Tolerance();
        }
    }
    if (Data() == nullptr) return eps.DistTol();
    return tol_;
}

// ---- lists, images and small queries --------------------------------------------------------

znCurve* znCurve::NextInModel() const {
    znElem* owner = Parent();
    if (owner == nullptr) return nullptr;
    znRingNode** head = owner->ListHead(const_cast<znCurve*>(this));
    znRingNode* next = RingNext();
    if (head == nullptr || next == nullptr || next == *head) return nullptr;
    return static_cast<znCurve*>(next);
}

znCurve* znCurve::NextTemp() const {
    // Only a free curve chains images; the link of a registered one is its edge.
    znElem* link = Link();
    if (Id() != 0 || link == nullptr || link->Type() != ZN_KIND_CURVE) return nullptr;
    return static_cast<znCurve*>(link);
}

znCurve* znCurve::UnlinkImage() {
    znCurve* pred = Head();
    while (pred != nullptr && pred->Link() != this)
        pred = pred->NextTemp();
    if (pred != nullptr) pred->SetLink(Link());
    ClearLink();
    head_ = nullptr;
    return pred;
}

znSfData* znCurve::BaseSurfaceData() const {
    if (Id() != 0 || IsOwned() || SpaceType() != znGeomData::kSpaceSurface) return nullptr;
    return static_cast<znSfData*>(base_);
}

int znCurve::DataClass() const {
    if (Data() == nullptr || IsOwned()) return 1;
    return Data()->ClassCode();
}

int znCurve::DataKind() const {
    if (Data() == nullptr || IsOwned()) return 0;
    switch (Data()->ClassCode()) {
        case 1:
        case 2:
            return 0;
        case 3:
            return 1;
        default:
            return -1;
    }
}

void znCurve::OwnerContext(znPoint** start, znPoint** end, znSurface** surface,
                           znSurface** otherSurface) const {
    const znElem* link = Link();
    const znEdge* edge = link != nullptr && link->Type() == ZN_KIND_EDGE
                             ? static_cast<const znEdge*>(link)
                             : nullptr;
    const znHalfEdge* first = edge != nullptr ? edge->FirstHalfEdge() : nullptr;
    const znHalfEdge* second = edge != nullptr ? edge->SecondHalfEdge() : nullptr;
    auto pointOf = [](const znHalfEdge* he) -> znPoint* {
        return he != nullptr && he->Vertex() != nullptr ? he->Vertex()->Point() : nullptr;
    };
    auto surfaceOf = [](const znHalfEdge* he) -> znSurface* {
        const znFace* face = he != nullptr && he->Loop() != nullptr ? he->Face() : nullptr;
        return face != nullptr ? face->Surface() : nullptr;
    };
    if (start != nullptr) *start = pointOf(first);
    if (end != nullptr) *end = pointOf(second);
    if (surface != nullptr) *surface = surfaceOf(first);
    if (otherSurface != nullptr) *otherSurface = surfaceOf(second);
}

// ---- geometry -------------------------------------------------------------------------------

znVector* znCurve::StartPoint(znVector* out) const {
    const Use use(*this);
    if (Data() == nullptr) return nullptr;
    return IsReversed() ? Data()->EndPoint(out) : Data()->StartPoint(out);
}

znVector* znCurve::EndPoint(znVector* out) const {
    const Use use(*this);
    if (Data() == nullptr) return nullptr;
    return IsReversed() ? Data()->StartPoint(out) : Data()->EndPoint(out);
}

znVector* znCurve::StartTangent(znVector* out) const {
    const Use use(*this);
    if (Data() == nullptr) return nullptr;
    if (!IsReversed()) return Data()->StartTangent(out);
    znVector* r = Data()->EndTangent(out);
    if (out != nullptr) *out = -*out;
    return r;
}

znVector* znCurve::EndTangent(znVector* out) const {
    const Use use(*this);
    if (Data() == nullptr) return nullptr;
    if (!IsReversed()) return Data()->EndTangent(out);
    znVector* r = Data()->StartTangent(out);
    if (out != nullptr) *out = -*out;
    return r;
}

void znCurve::Evaluate(double t, znVector* point, znVector* first, znVector* second) const {
    const Use use(*this);
    if (Data() == nullptr) return;
    Data()->Evaluate(MapParam(t), point, first, second);
    if (IsReversed() && first != nullptr) *first = -*first;
}

void znCurve::CurvatureVector(double t, znVector* out) const {
    const Use use(*this);
    if (Data() == nullptr) return;
    Data()->CurvatureVector(MapParam(t), out);
}

int znCurve::ProjectPoint(const znVector& point, znVector* foot, double* t, double* distance,
                          int bounded, double maxDistance, int hasStart, double startT) const {
    const Use use(*this);
    if (Data() == nullptr) return 0;
    const int found = Data()->ProjectPoint(point, foot, t, distance, bounded, maxDistance, hasStart,
                                           MapParam(startT));
    if (found != 0 && t != nullptr) *t = MapParam(*t);
    return found;
}

void znCurve::Sample(int mode, int count, znArray<double>* params, znArray<znVector>* points,
                     double tol) const {
    const Use use(*this);
    if (Data() == nullptr) return;
    Data()->Sample(mode, count, params, points, tol);
    if (!IsReversed()) return;
    if (params != nullptr) {
        double* p = params->Data();
        std::reverse(p, p + params->Size());
        for (int i = 0; i < params->Size(); ++i)
            p[i] = 1.0 - p[i];
    }
    if (points != nullptr) {
        znVector* p = points->Data();
        std::reverse(p, p + points->Size());
    }
}

double znCurve::ArcLength(double t0, double t1) const {
    const Use use(*this);
    if (Data() == nullptr) return 0.0;
    if (!IsReversed()) return Data()->ArcLength(t0, t1);
    return -Data()->ArcLength(1.0 - t0, 1.0 - t1);
}

znVector znCurve::AreaVector(double t0, double t1) const {
    const Use use(*this);
    if (Data() == nullptr) return znVector();
    return Data()->AreaVector(MapParam(t0), MapParam(t1));
}

int znCurve::IsOnPlane(const znVector& origin, const znVector& normal) const {
    const Use use(*this);
    if (Data() == nullptr) return 0;
    return Data()->IsOnPlane(origin, normal, Tolerance());
}

int znCurve::IsPlanar(znVector* point, znVector* normal) const {
    const Use use(*this);
    if (Data() == nullptr) return 0;
    return Data()->IsPlanar(point, normal, Tolerance());
}

int znCurve::IsDegenerate(znVector* point) const {
    const Use use(*this);
    if (Data() == nullptr) return 0;
    return Data()->IsDegenerate(point, Tolerance());
}

int znCurve::NumControlPoints() const {
    const Use use(*this);
    if (Data() == nullptr) return 0;
    return Data()->NumControlPoints();
}

znArray<znVector> znCurve::ControlPoints() const {
    const Use use(*this);
    if (Data() == nullptr) return {};
    return Data()->ControlPoints();
}

znVector* znCurve::ControlPoint(znVector* out, int index) const {
    const Use use(*this);
    if (Data() == nullptr) return nullptr;
    return Data()->ControlPoint(out, index);
}

int znCurve::AbsentDataOp(std::intptr_t a, std::intptr_t b, std::intptr_t c) const {
    const Use use(*this);
    if (Data() == nullptr) return 0;
    return Data()->ReservedC(a, b, c);
}

// ---- derived curves -------------------------------------------------------------------------

znCurve znCurve::ReversedCopy() const {
    znCurve copy;
    copy.Assign(*this, 0);
    if (copy.Data() != nullptr) {
        for (znCurve* c = &copy; c != nullptr; c = c->NextTemp())
            c->SetFlags(c->Flags() ^ kReversed);
    }
    return copy;
}

znCurve znCurve::Copy(double tol) const {
    znCurve copy;
    copy.Assign(*this, 1);
    if (tol >= 0.0 && copy.Data() != nullptr && copy.SpaceType() == znGeomData::kSpace3D) {
        copy.StoreTolerance(tol);
    }
    return copy;
}

znCurve znCurve::ChainCopy(int count, double tol) const {
    znCurve copy;
    copy.Assign(*this, 0);
    for (int i = 0; i < count; ++i) {
        znCurve* last = copy.NextTemp();
        if (last == nullptr) break;
        while (last->NextTemp() != nullptr)
            last = last->NextTemp();
        last->UnlinkImage();
        delete last;
    }
    if (tol >= 0.0 && copy.Data() != nullptr && copy.SpaceType() == znGeomData::kSpace3D) {
        copy.StoreTolerance(tol);
    }
    return copy;
}

znCurve znCurve::DeepCopy() const {
    znCurve copy;
    copy.Assign(*this, 0);
    if (copy.Data() != nullptr) copy.HoldData(copy.Data()->Clone().release());
    return copy;
}

void znCurve::CopyInto(znCurve& result) const {
    if (&result != this && result.Id() == 0 && !IsOwned() && NextTemp() == nullptr &&
        result.NextTemp() == nullptr) {
        // Without images on either side the assignment of the deep copy comes to this:
        // done in place, it spares the temporary, a copy for every record a step keeps.
        result.Release();
        result.Assign(*this, 0);
        if (result.Data() != nullptr) result.HoldData(result.Data()->Clone().release());
        return;
    }
    result = DeepCopy();
}

znCurve znCurve::ProjectToPlane(const znVector& origin, const znVector& normal) const {
    znCurve copy;
    copy.Assign(*this, 0);
    if (copy.Data() != nullptr) {
        std::unique_ptr<znCvData> projected = copy.Data()->ProjectToPlane(origin, normal);
        if (projected) {
            copy.HoldData(projected.release());
        } else {
            copy.DropData();
        }
    }
    return copy;
}

// ---- changes of a free curve ----------------------------------------------------------------

void znCurve::CheckFree(int line) const {
    if (Id() != 0) throw znErrPermElem(kUnit, line);
}

void znCurve::CopyOnWrite() {
    znCvData* data = Data();
    if (data->Id() != 0 || data->RefCount() > 1) HoldData(data->Clone().release());
}

void znCurve::Translate(const znVector& v) {
    CheckFree(kLineTranslate);
    if (Data() == nullptr) return;
    CopyOnWrite();
    Data()->Translate(v);
    znClearAttributes(*this, ZN_ATTR_UNRECORDED, 0);
}

void znCurve::Rotate(const znVector& axisPoint, const znVector& axisDir, double angle) {
    CheckFree(kLineRotate);
    if (Data() == nullptr) return;
    CopyOnWrite();
    Data()->Rotate(axisPoint, axisDir, angle);
    znClearAttributes(*this, ZN_ATTR_UNRECORDED, 0);
}

void znCurve::Reverse() {
    CheckFree(kLineReverse);
    if (Data() == nullptr) return;
    CopyOnWrite();
    Data()->Reverse();
    znClearAttributes(*this, ZN_ATTR_UNRECORDED, 0);
}

void znCurve::Read(int text, const char* buf, int len, int& used) {
    used = 0;
    CheckFree(kLineRead);
    int got = 0;
    *this = Library().ReadRecord(text, buf, len, got);
    used = got;
}

void znCurve::SetLine(const znVector& start, const znVector& end, double tol) {
    CheckFree(kLineSetLine);
    *this = Library().MakeLine(start, end, tol);
}

void znCurve::SetBezier(const znVector* controlPoints, double tol) {
    CheckFree(kLineSetBezier);
    *this = Library().MakeBezier(controlPoints, tol);
}

void znCurve::SetThreePoint(const znVector& start, const znVector& apex, const znVector& end,
                            double weight, double tol) {
    CheckFree(kLineSetThreePoint);
    *this = Library().MakeArc(start, apex, end, weight, tol);
}

void znCurve::SetByAbsentModuleOp(const std::intptr_t* words) {
    CheckFree(kLineAbsentOp);
    *this = Library().Reserved17(words);
}

// ---- record ---------------------------------------------------------------------------------

std::unique_ptr<char[]> znCurve::Write(int text, int& length) const {
    length = 0;
    const bool withData = Data() != nullptr && !IsOwned();
    zn_geom::RecordWriter header(text, kHeaderBytes, kUnit, kLineScratch);
    header.Sep('\t');
    header.Tag("curve  ");
    const std::int32_t flags[2] = {IsOwned(), IsReversed()};
    header.Field(znStr::kInt, 2, flags);
    const double tol = withData ? Tolerance() : 0.0;
    header.Field(znStr::kDouble, 1, &tol);
    const std::int32_t dataClass = withData ? Data()->ClassCode() : 0;
    header.Field(znStr::kInt, 1, &dataClass);
    int headerBytes = 0;
    const std::unique_ptr<char[]> head = header.Take(headerBytes);
    static_assert(kHeaderRoom < kHeaderBytes);

    int dataBytes = 0;
    std::unique_ptr<char[]> data;
    if (withData) data = Data()->Write(text, dataBytes);
    const int separator = withData && text ? 1 : 0;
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
