#include "znSurface.h"

#include <cstring>
#include <new>

#include "znCross.h"
#include "znCurve.h"
#include "znElemAttrs.h"
#include "znEps.h"
#include "znError.h"
#include "znFace.h"
#include "znGeomRecord.h"
#include "znMemory.h"
#include "znModel.h"
#include "znPoint.h"
#include "znSfLib.h"
#include "znShell.h"
#include "znSurfaceUse.h"
#include "znWorld.h"

void* znSurface::operator new(std::size_t size) {
    return znElemLaneAlloc(kElemLaneSurface, size);
}
void znSurface::operator delete(void* p, std::size_t size) {
    znElemLaneFree(kElemLaneSurface, p, size);
}

namespace {

constexpr const char* kUnit = "znSurface";
constexpr int kLineOverflow = 68;
constexpr int kLineNoIntpl = 230;
constexpr int kLineAssign = 1143;
constexpr int kLineScratch = 1642;
constexpr int kLineResult = 1668;
constexpr int kLineReverse = 2745;
constexpr int kLineRead = 2788;
constexpr int kLineSetPlaneByNormal = 2801;
constexpr int kLineSetPlane = 2819;
constexpr int kLineAbsentOp = 2849;
constexpr int kLineNoLibrary = 2860;
constexpr int kLineNoCross = 2871;

// World mode bit that switches the use counting of owned surfaces off.
constexpr std::uint32_t kModeNoSurfaceUses = 0x1;

// The scratch buffer of the header.
constexpr int kHeaderBytes = 72;

const znSfLib& Library() {
    const znSfLib* lib = zn_World != nullptr ? zn_World->SurfaceLibrary() : nullptr;
    if (lib == nullptr) throw znErrNoModule(kUnit, kLineNoLibrary);
    return *lib;
}

bool CountingUses() {
    return zn_World == nullptr || zn_World->TestMode(kModeNoSurfaceUses) == 0;
}

}  // namespace

// ---- element tolerance scope ----------------------------------------------------------------

znElemTolScope::znElemTolScope(const znElem* owner) {
    if (owner == nullptr || owner->Type() != ZN_KIND_MODEL || zn_Eps == nullptr) return;
    zn_Eps->PushTolerance2(static_cast<const znModel*>(owner)->Tolerance());
    pushed_ = true;
}

znElemTolScope::~znElemTolScope() {
    if (pushed_ && zn_Eps != nullptr) zn_Eps->PopTolerance2();
}

// ---- construction ---------------------------------------------------------------------------

znSurface::znSurface(znSfData* data) {
    HoldData(data);
}

znSurface::znSurface(const znSurface& other) : znGeomElem() {
    Assign(other);
    znCloneAttributes(*this, other, ZN_ATTR_UNRECORDED, 0);
}

znSurface::~znSurface() {
    LeaveRings();
    Release();
}

znSurface& znSurface::operator=(const znSurface& other) {
    if (Id() != 0) throw znErrPermElem(kUnit, kLineAssign);
    if (this == &other) return *this;
    // Copied first, so that a source whose face cannot be filled leaves this surface as
    // it was, and a source that holds this surface's only data reference stays sound.
    const znSurface copy(other);
    Release();
    Assign(copy);
    znCloneAttributes(*this, copy, ZN_ATTR_UNRECORDED, 0);
    return *this;
}

void znSurface::Assign(const znSurface& src) {
    const Use use(src);
    std::uint32_t flags = Flags() & ~(kReversed | kOwned | kUseMask | kBoxCached | kMeshCached);
    if (src.IsReversed()) flags |= kReversed;
    // An owned header without a face has no geometry to give: its copy is the same owned
    // header, which the face it is tied to later fills. Dropping the flag would turn a
    // face surface read back from a record into a face without geometry.
    if (src.IsOwned() && src.Data() == nullptr && src.Face() == nullptr) flags |= kOwned;
    SetFlags(flags);
    SetDataRing(nullptr, nullptr);
    HoldData(src.Data());
    ClearLink();
}

void znSurface::Release() {
    ClearLink();
    UnlinkFromData();
    DropData();
    ClearFlags(kReversed);
}

znFace* znSurface::Face() const {
    znElem* link = Link();
    return link != nullptr && link->Type() == ZN_KIND_FACE ? static_cast<znFace*>(link) : nullptr;
}

// ---- owned data and uses --------------------------------------------------------------------

int znSurface::MakeOwnedData(int flag) const {
    if (!IsOwned() || Data() != nullptr) return 0;
    znFace* face = Face();
    if (face == nullptr) return 0;
    znSurface built;
    {
        const znElemTolScope tol(Parent());
        face->MakeSurface(built, 1, 0);
    }
    if (built.Data() != nullptr) {
        const_cast<znSurface*>(this)->HoldData(built.Data());
    } else if (flag == 0) {
        throw znErrNoIntpl(kUnit, kLineNoIntpl);
    }
    return 1;
}

void znSurface::BeginUse() const {
    if (!CountingUses() || !IsOwned() || Data() == nullptr) return;
    const int n = UseCount();
    if (n >= kUseMax) throw znErrOverflow(kUnit, kLineOverflow);
    const_cast<znSurface*>(this)->SetUseCount(n + 1);
}

void znSurface::EndUse() const {
    if (!CountingUses() || !IsOwned() || Data() == nullptr) return;
    auto* self = const_cast<znSurface*>(this);
    const int n = UseCount();
    if (n > 0) self->SetUseCount(n - 1);
    if (n <= 1) self->DropOwnedData();
}

void znSurface::DropOwnedData() {
    DropData();
}

// ---- lists and small queries ----------------------------------------------------------------

znSurface* znSurface::NextInModel() const {
    znElem* owner = Parent();
    if (owner == nullptr) return nullptr;
    znRingNode** head = owner->ListHead(const_cast<znSurface*>(this));
    znRingNode* next = RingNext();
    if (head == nullptr || next == nullptr || next == *head) return nullptr;
    return static_cast<znSurface*>(next);
}

int znSurface::DataClass() const {
    const Use use(*this);
    // A surface without data has no class; reading one would read data that is not there.
    return Data() != nullptr ? Data()->ClassCode() : 0;
}

int znSurface::DataKind() const {
    switch (DataClass()) {
        case 1:
        case 2:
            return 0;
        case 3:
            return 1;
        default:
            return -1;
    }
}

znSurface* znSurface::SiblingSurface() const {
    const znFace* face = Id() != 0 ? Face() : nullptr;
    if (face == nullptr) return nullptr;
    for (const znFace* f = face->Next(); f != nullptr; f = f->Next()) {
        if (f->Surface() != nullptr) return f->Surface();
    }
    return nullptr;
}

// ---- geometry -------------------------------------------------------------------------------

int znSurface::Evaluate(double u, double v, znVector* point, znVector* du, znVector* dv,
                        znVector* normal, znVector* f0, znVector* f1, znVector* f2, znVector* f3,
                        znVector* f4, znVector* f5) const {
    const Use use(*this);
    if (Data() == nullptr) return 0;
    const int r = Data()->Evaluate(u, v, point, du, dv, normal, f0, f1, f2, f3, f4, f5);
    if (IsReversed()) {
        for (znVector* w : {normal, f4, f5}) {
            if (w != nullptr) *w = -*w;
        }
    }
    return r;
}

int znSurface::ProjectPoint(const znVector& point, znVector* foot, double* u, double* v,
                            double* distance, int inside, double maxDistance, int hasStart,
                            double startU, double startV) const {
    const Use use(*this);
    if (Data() == nullptr) return 0;
    return Data()->ProjectPoint(point, foot, u, v, distance, inside, maxDistance, hasStart, startU,
                                startV);
}

void znSurface::TessellateGrid(int mode, int count, int* nu, int* nv, znArray<znVector>* params,
                               znArray<znVector>* points, znArray<znVector>* normals,
                               double tol) const {
    const Use use(*this);
    if (Data() == nullptr) return;
    Data()->TessellateGrid(mode, count, nu, nv, params, points, normals, tol);
}

int znSurface::IsEdgeDegenerate(int edge) const {
    const Use use(*this);
    if (Data() == nullptr) return 0;
    return Data()->IsEdgeDegenerate(edge, znEps::Current().DistTol());
}

int znSurface::Frame(znVector* origin, znVector* uDir, znVector* vDir, znVector* normal,
                     double* uLength, double* vLength) const {
    const Use use(*this);
    if (Data() == nullptr) return 0;
    return Data()->Frame(origin, uDir, vDir, normal, uLength, vLength, znEps::Current().DistTol());
}

int znSurface::EdgeCurve(znCurve* curve, znVector* sweep, int* kind) const {
    const Use use(*this);
    if (Data() == nullptr) return 0;
    std::unique_ptr<znCvData> profile;
    const int r = Data()->EdgeCurve(&profile, sweep, kind, 0.0);
    if (r != 0 && curve != nullptr && profile) *curve = znCurve(profile.release(), 0.0);
    return r;
}

znCurve& znSurface::IsoCurve(znCurve& out, int dir, double t) const {
    std::unique_ptr<znCvData> iso;
    if (Data() != nullptr) iso = Data()->IsoCurve(dir, t);
    out = iso ? znCurve(iso.release(), 0.0) : znCurve();
    return out;
}

znVector* znSurface::PlaneNormal(znVector* out) const {
    const Use use(*this);
    if (Data() == nullptr) return nullptr;
    return Data()->Normal(out);
}

int znSurface::AbsentDataOp(std::intptr_t a, std::intptr_t b, std::intptr_t c, std::intptr_t d,
                            std::intptr_t e, std::intptr_t f) const {
    const Use use(*this);
    if (Data() == nullptr) return 0;
    return Data()->ReservedC(a, b, c, d, e, f);
}

namespace {

// Whether the nine points of a at parameters 0, 0.5 and 1 all lie on b.
bool NinePointsOn(const znSurface& a, const znSurface& b, double tol) {
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            znVector p;
            a.Evaluate(i * 0.5, j * 0.5, &p, nullptr, nullptr, nullptr);
            if (b.ProjectPoint(p, nullptr, nullptr, nullptr, nullptr, 0, tol, 1, 0.5, 0.5) == 0) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace

int znSurface::IsSame(const znSurface& other, int sampling) const {
    const Use mine(*this);
    const Use theirs(other);
    // A surface without data has no geometry to be the same as anything.
    if (Data() == nullptr || other.Data() == nullptr) return 0;
    if (Data() == other.Data()) return 1;
    const double tol = znEps::Current().DistTol();
    if (DataClass() == other.DataClass() && Data()->IsSame(*other.Data(), tol) != 0) return 1;
    if (sampling == 0) return 0;
    if (NinePointsOn(*this, other, tol)) return 1;
    return NinePointsOn(other, *this, tol) ? 1 : 0;
}

int znSurface::ContainsPoint(const znPoint& point, znPoint* out, int outerOnly) const {
    const znCross* cross = zn_World != nullptr ? zn_World->CrossLibrary() : nullptr;
    if (cross == nullptr) throw znErrNoModule(kUnit, kLineNoCross);
    return cross->SurfacePoint(*this, point, out, outerOnly);
}

// ---- derived surfaces -----------------------------------------------------------------------

znSurface& znSurface::ReversedCopy(znSurface& out) const {
    znSurface copy;
    copy.Assign(*this);
    copy.SetFlags(copy.Flags() ^ kReversed);
    out = copy;
    return out;
}

znSurface& znSurface::Copy(znSurface& out) const {
    if (&out != this && out.Id() == 0 && out.AttrTable() == nullptr) {
        // A free surface without attributes takes the copy in place, as the assignment of
        // the temporary below would leave it: every record of a new surface keeps one, and
        // the two temporaries are most of its cost.
        out.Release();
        out.Assign(*this);
        if (out.Data() != nullptr) out.HoldData(out.Data()->Clone().release());
        return out;
    }
    znSurface copy;
    copy.Assign(*this);
    if (copy.Data() != nullptr) copy.HoldData(copy.Data()->Clone().release());
    out = copy;
    return out;
}

// ---- changes of a free surface --------------------------------------------------------------

void znSurface::CheckFree(int line) const {
    if (Id() != 0) throw znErrPermElem(kUnit, line);
}

void znSurface::CopyOnWrite() {
    znSfData* data = Data();
    if (data->Id() != 0 || data->RefCount() > 1) HoldData(data->Clone().release());
}

void znSurface::Reverse() {
    CheckFree(kLineReverse);
    if (Data() == nullptr) return;
    CopyOnWrite();
    Data()->Reverse();
    znClearAttributes(*this, ZN_ATTR_UNRECORDED, 0);
}

void znSurface::Read(int text, const char* buf, int len, int& used) {
    used = 0;
    CheckFree(kLineRead);
    int got = 0;
    *this = Library().ReadRecord(text, buf, len, got);
    used = got;
}

void znSurface::SetPlane(double uFactor, double vFactor, const znVector& origin,
                         const znVector& uAxis, const znVector& vAxis, const znVector& normal,
                         double ua, double va, double ub, double vb) {
    CheckFree(kLineSetPlane);
    *this = Library().MakePlane(uFactor, vFactor, origin, uAxis, vAxis, normal, ua, va, ub, vb);
}

void znSurface::SetPlaneByNormal(const znVector& origin, const znVector& normal) {
    CheckFree(kLineSetPlaneByNormal);
    *this = Library().MakePlaneByNormal(origin, normal);
}

void znSurface::SetByAbsentModuleOp(const std::intptr_t* words) {
    CheckFree(kLineAbsentOp);
    *this = Library().Reserved22(words);
}

// ---- record ---------------------------------------------------------------------------------

std::unique_ptr<char[]> znSurface::Write(int text, int& length) const {
    length = 0;
    // An owned surface's geometry belongs to its face: it is written as the header alone.
    const bool withData = Data() != nullptr && !IsOwned();
    zn_geom::RecordWriter header(text, kHeaderBytes, kUnit, kLineScratch);
    header.Sep('\t');
    header.Tag("surface");
    const std::int32_t flags[2] = {IsOwned(), IsReversed()};
    header.Field(znStr::kInt, 2, flags);
    const std::int32_t dataClass = withData ? Data()->ClassCode() : 0;
    header.Field(znStr::kInt, 1, &dataClass);
    int headerBytes = 0;
    const std::unique_ptr<char[]> head = header.Take(headerBytes);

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
