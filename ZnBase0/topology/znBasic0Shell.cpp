// The whole-shell transforms and the shell's reversal.
//
// A transform changes geometric data in place, so every element using a data object of the
// shell must belong to the shell: otherwise another shell would move with it. Each data
// object is changed once, however many elements of the shell share it; derived geometry
// (owned curves and surfaces) is dropped instead, to be built again from the new
// positions.
#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_set>
#include <vector>

#include "znAtData.h"
#include "znAtValues.h"
#include "znBasic0.h"
#include "znBasic0Impl.h"
#include "znBasic0ShellImpl.h"
#include "znChangeWatch.h"
#include "znCurve.h"
#include "znEdge.h"
#include "znElemAttrs.h"
#include "znEps.h"
#include "znFace.h"
#include "znGeomData.h"
#include "znHalfEdge.h"
#include "znHistory.h"
#include "znLoop.h"
#include "znMatrix.h"
#include "znModel.h"
#include "znPoint.h"
#include "znReach.h"
#include "znShell.h"
#include "znSurface.h"
#include "znVertex.h"
#include "znWorld.h"

using namespace znbasic0;

namespace {

// Geometric data shared outside the shell, per transform.
constexpr int kLineMoveShared = 562;
constexpr int kLineRotateShared = 575;
constexpr int kLineScaleShared = 587;
constexpr int kLineMirrorShared = 600;
constexpr int kLineTransformShared = 621;
// A matrix whose inverse does not exist: its record could never be undone.
constexpr int kLineSingular = 623;
// Arguments: no shell of a model, or a value that is not a finite number.
constexpr int kLineNoShell = 540;
constexpr int kLineNotFinite = 545;

const char* const kRndFact = "H@RndFact";
const char* const kTxtCrd = "H@TxtCrd";
constexpr int kDirect = znElem::kAttrDirect | znElem::kAttrNoHook;

// The largest magnitude of the vector's coordinates.
double Magnitude(const znVector& v) {
    return std::max({znMagnitude(v[0]), znMagnitude(v[1]), znMagnitude(v[2])});
}

// One transform: its matrix for the attribute values and its action on data and points.
struct Motion {
    enum Kind { kMove, kRotate, kScale, kMirror, kMatrix } kind;
    znVector a;  // offset, axis point, centre or plane point
    znVector b;  // axis or normal
    double s = 0.0;
    znMatrix m;

    void Build() {
        m = znMatrix();
        switch (kind) {
            case kMove:
                m.Translate(a);
                break;
            case kRotate:
                m.Translate(-a);
                m.Rotate(b, s);
                m.Translate(a);
                break;
            case kScale:
                m.Translate(-a);
                m.Scale(s);
                m.Translate(a);
                break;
            case kMirror: {
                const double d = 2.0 * (a * b);
                for (int i = 0; i < 3; ++i) {
                    for (int j = 0; j < 3; ++j)
                        m.Element(i, j) = (i == j ? 1.0 : 0.0) - 2.0 * b[i] * b[j];
                    m.Element(3, i) = d * b[i];
                }
                m.SetFlags(0, m.Kind());
                break;
            }
            case kMatrix:
                break;
        }
    }
    template <class Data>
    void ApplyData(Data& data) const {
        switch (kind) {
            case kMove:
                data.Translate(a);
                break;
            case kRotate:
                data.Rotate(a, b, s);
                break;
            case kScale:
                data.Scale(a, s);
                break;
            case kMirror:
                data.Mirror(a, b);
                break;
            case kMatrix:
                data.Transform(m);
                break;
        }
    }
    znVector ApplyPoint(const znVector& p0) const {
        znVector p = p0;
        switch (kind) {
            case kMove:
                p = p + a;
                break;
            case kRotate:
                p.RotateAbout(a, b, s);
                break;
            case kScale:
                p = (p - a) * s + a;
                break;
            case kMirror:
                p.Mirror(a, b);
                break;
            case kMatrix:
                p.TransformBy(m, 1);
                break;
        }
        return p;
    }
    // A bound on every number the motion leaves in data, points and attribute values whose
    // numbers reach that far; infinite when one of them would not be finite. Attribute
    // values are multiplied by the matrix. Data and points go through the motion's own
    // arithmetic: p + a exactly as the bound adds, and for the others p - a turned, scaled
    // or reflected and a added back, whose partial results the factors below cover, with
    // twice the room for rounding.
    double Bound(const znReach& reach) const {
        const double values = reach.Through(m);
        if (kind == kMove) return values;
        const double about = reach.Coords() + reach.Weight() * Magnitude(a);
        double own = values;
        switch (kind) {
            case kRotate:
                own = 16.0 * about;
                break;
            case kScale:
                own = about * znMagnitude(s) + reach.Weight() * Magnitude(a);
                break;
            case kMirror:
                own = 8.0 * about;
                break;
            default:
                break;
        }
        // An infinite reach times a zero factor gives no bound at all.
        if (std::isnan(own)) return std::numeric_limits<double>::infinity();
        return 2.0 * std::max(values, own);
    }
    bool KeepsFinite(const znShell& shell) const;
    // The motion that takes this one back.
    Motion Inverse() const {
        Motion back = *this;
        switch (kind) {
            case kMove:
                back.a = -a;
                break;
            case kRotate:
                back.s = -s;
                break;
            case kScale:
                back.s = 1.0 / s;
                break;
            case kMirror:
                break;
            case kMatrix:
                back.m.Inverse(zn_Eps->RelTol());
                break;
        }
        if (kind != kMatrix) back.Build();
        return back;
    }
};

// The data a transform changes: that of a curve or surface which is not derived, in
// object space.
znGeomData* OwnData(const znGeomElem* elem) {
    if (elem == nullptr || elem->IsOwned()) return nullptr;
    znGeomData* data = elem->GeomData();
    return data != nullptr && !data->IsParametric() ? data : nullptr;
}

// Whether the numbers the motion changes in the shell stay finite: the data of its faces,
// edges and vertices and the moved values of all its elements. More is counted than Apply
// reaches (every ring member, every element's values), which only makes the bound safer.
bool Motion::KeepsFinite(const znShell& shell) const {
    znReach reach;
    std::unordered_set<const znGeomData*> done;
    const auto data = [&](const znGeomElem* elem) {
        const znGeomData* d = OwnData(elem);
        if (d != nullptr && done.insert(d).second) znAddDataReach(reach, *d);
    };
    znAddTransformedReach(reach, shell, ZN_ATTR_ALL);
    for (znFace* face = shell.FaceRing(); face != nullptr; face = face->Next()) {
        znAddTransformedReach(reach, *face, ZN_ATTR_ALL);
        data(face->Surface());
        for (znLoop* loop = face->LoopRing(); loop != nullptr; loop = loop->Next()) {
            znAddTransformedReach(reach, *loop, ZN_ATTR_ALL);
            znHalfEdge* first = loop->FirstHalfEdge();
            for (znHalfEdge* he = first; he != nullptr;) {
                znAddTransformedReach(reach, *he, ZN_ATTR_ALL);
                he = he->Next();
                if (he == first) break;
            }
        }
    }
    for (znEdge* edge = shell.EdgeRing(); edge != nullptr; edge = edge->Next()) {
        znAddTransformedReach(reach, *edge, ZN_ATTR_ALL);
        data(edge->Curve());
    }
    for (znVertex* v = shell.VertexRing(); v != nullptr; v = v->Next()) {
        znAddTransformedReach(reach, *v, ZN_ATTR_ALL);
        const znPoint* pt = v->Point();
        const znGeomData* pd = pt != nullptr ? pt->GeomData() : nullptr;
        if (pd != nullptr && !pd->IsParametric() && done.insert(pd).second)
            znAddDataReach(reach, *pd);
    }
    return reach.IsFinite() && Bound(reach) <= std::numeric_limits<double>::max();
}

void Apply(znBasic0& basic, znShell* shell, const Motion& motion) {
    // The curves' data move in place, which no setter tells a watch (znChangeWatch.h) of.
    znNoteMotion(shell);
    std::unordered_set<const znGeomData*> done;
    znTransformAttributes(*shell, motion.m, ZN_ATTR_ALL);
    shell->Stamp();
    for (znFace* face = shell->FaceRing(); face != nullptr; face = face->Next()) {
        znTransformAttributes(*face, motion.m, ZN_ATTR_ALL);
        basic.DropFaceSurface(face);
        face->Stamp();
        if (znGeomData* data = OwnData(face->Surface());
            data != nullptr && done.insert(data).second)
            motion.ApplyData(*face->Surface()->Data());
        for (znLoop* loop = face->LoopRing(); loop != nullptr; loop = loop->Next()) {
            znTransformAttributes(*loop, motion.m, ZN_ATTR_ALL);
            znHalfEdge* first = loop->FirstHalfEdge();
            for (znHalfEdge* he = first; he != nullptr;) {
                znTransformAttributes(*he, motion.m, ZN_ATTR_ALL);
                if (znVertex* v = he->Vertex()) {
                    if (v->HalfEdge() == he) znTransformAttributes(*v, motion.m, ZN_ATTR_ALL);
                    v->Stamp();
                    znPoint* pt = v->Point();
                    znPtData* pd = pt != nullptr ? pt->Data() : nullptr;
                    if (pd != nullptr && !pd->IsParametric() && done.insert(pd).second)
                        pd->SetPosition(motion.ApplyPoint(pd->Position()));
                }
                znEdge* edge = he->Edge();
                if (edge == nullptr) break;
                if (edge->FirstHalfEdge() == he)
                    znTransformAttributes(*edge, motion.m, ZN_ATTR_ALL);
                basic.DropEdgeCurve(edge);
                edge->Stamp();
                if (znGeomData* data = OwnData(edge->Curve());
                    data != nullptr && done.insert(data).second)
                    motion.ApplyData(*edge->Curve()->Data());
                he = he->Next();
                if (he == first) break;
            }
        }
    }
}

// Checks and runs one transform, then records it; when the record cannot be made the
// inverse takes the change back.
template <class RecordFn>
void Transform(znBasic0& basic, znShell* shell, const Motion& motion, int sharedLine,
               RecordFn record) {
    znModel* model = shell != nullptr ? shell->Model() : nullptr;
    Require(model != nullptr, kShl, kLineNoShell);
    Require(basic.HasPrivateGeometry(shell) != 0, kShl, sharedLine);
    CheckRecordable(model, motion.kind == Motion::kMove     ? ZN_OP_MVSHL
                           : motion.kind == Motion::kRotate ? ZN_OP_ROTSHL
                           : motion.kind == Motion::kScale  ? ZN_OP_SCLSHL
                           : motion.kind == Motion::kMirror ? ZN_OP_MIRSHL
                                                            : ZN_OP_TRSSHL);
    const Motion back = motion.Inverse();
    Apply(basic, shell, motion);
    if (znHistory* history = model->History()) {
        try {
            record(*history);
        } catch (...) {
            Apply(basic, shell, back);
            throw;
        }
    }
}

// The shell's half-edges of one loop, from the loop's first.
std::vector<znHalfEdge*> LoopHalfEdges(const znLoop* loop) {
    std::vector<znHalfEdge*> out;
    znHalfEdge* first = loop->FirstHalfEdge();
    for (znHalfEdge* he = first; he != nullptr;) {
        out.push_back(he);
        he = he->Next();
        if (he == first) break;
    }
    return out;
}

bool Registered(const char* name) {
    return zn_World != nullptr && static_cast<bool>(zn_World->FindAttrType(name));
}

// The value of the name taken off the element directly; a value still held elsewhere is
// replaced by an independent clone, so that changing it changes nothing else.
znAtDataPtr TakeOwnValue(znElem* elem, const char* name) {
    znAtDataPtr value = elem->RemoveAttr(name, kDirect);
    if (value && value->RefCount() > 1) value = value->Clone();
    return value;
}

void Reverse(znBasic0& basic, znShell* shell) {
    shell->Stamp();
    const bool texture = Registered(kTxtCrd);
    for (znFace* face = shell->FaceRing(); face != nullptr; face = face->Next()) {
        basic.DropFaceSurface(face);
        face->Stamp();
        znSurface* sf = face->Surface();
        if (sf != nullptr && !sf->IsOwned() && sf->GeomData() != nullptr)
            sf->SetFlags(sf->Flags() ^ znGeomElem::kReversed);
        for (znLoop* loop = face->LoopRing(); loop != nullptr; loop = loop->Next()) {
            const std::vector<znHalfEdge*> hes = LoopHalfEdges(loop);
            const std::size_t n = hes.size();
            if (n == 0) continue;
            // A corner's texture coordinates stay with its (face, vertex): the half-edge that
            // starts at the vertex after the reversal is the former predecessor.
            std::vector<znAtDataPtr> coords;
            if (texture) {
                coords.resize(n);
                for (std::size_t i = 0; i < n; ++i)
                    coords[i] = hes[i]->RemoveAttr(kTxtCrd, kDirect);
            }
            znVertex* firstVertex = hes[0]->Vertex();
            for (std::size_t i = 0; i + 1 < n; ++i)
                hes[i]->SetVertex(hes[i + 1]->Vertex());
            hes[n - 1]->SetVertex(firstVertex);
            for (znHalfEdge* he : hes) {
                znHalfEdge* next = he->Next();
                he->SetNext(he->Prev());
                he->SetPrev(next);
            }
            if (texture) {
                for (std::size_t i = 0; i < n; ++i) {
                    if (coords[i]) hes[(i + n - 1) % n]->SetAttr(coords[i].Get(), kDirect);
                }
            }
        }
    }
    for (znVertex* v = shell->VertexRing(); v != nullptr; v = v->Next()) {
        v->Stamp();
        znHalfEdge* he = v->HalfEdge();
        if (he != nullptr && he->Edge() != nullptr && he->Mate() != nullptr)
            v->SetHalfEdge(he->Mate());
    }
    const bool rounding = Registered(kRndFact);
    for (znEdge* edge = shell->EdgeRing(); edge != nullptr; edge = edge->Next()) {
        basic.DropEdgeCurve(edge);
        edge->Stamp();
        znCurve* cv = edge->Curve();
        if (cv != nullptr && !cv->IsOwned() && cv->GeomData() != nullptr)
            cv->SetFlags(cv->Flags() ^ znGeomElem::kReversed);
        if (!rounding) continue;
        znHalfEdge* h1 = edge->FirstHalfEdge();
        znHalfEdge* h2 = edge->SecondHalfEdge();
        if (h1 == nullptr || h2 == nullptr) continue;
        znAtDataPtr v1 = TakeOwnValue(h1, kRndFact);
        znAtDataPtr v2 = TakeOwnValue(h2, kRndFact);
        // The rounding factors describe the side across the edge: they change sides, with
        // the components that follow the half-edge's direction negated.
        const auto flip = [](znAtData* value) {
            if (value == nullptr || value->ValueType() != 3 || value->Count() <= 0) return;
            std::vector<znVector> vs(static_cast<const znVector*>(value->Data()),
                                     static_cast<const znVector*>(value->Data()) + value->Count());
            for (znVector& v : vs)
                v = znVector(-v[0], v[1], -v[2]);
            value->SetValues(vs.data(), static_cast<int>(vs.size()));
        };
        flip(v1.Get());
        flip(v2.Get());
        if (v1) h2->SetAttr(v1.Get(), kDirect);
        if (v2) h1->SetAttr(v2.Get(), kDirect);
    }
}

}  // namespace

// ---- the raw interface's defaults -------------------------------------------------------------

namespace {
[[noreturn]] void ShellsNotProvided(int line) {
    throw znErrNoModule("znBasic", line);
}
}  // namespace

void znBasic::Mvshl(znShell*, const znVector&) {
    ShellsNotProvided(180);
}
void znBasic::Rotshl(znShell*, const znVector&, const znVector&, double) {
    ShellsNotProvided(181);
}
void znBasic::Sclshl(znShell*, const znVector&, double) {
    ShellsNotProvided(182);
}
void znBasic::Mirshl(znShell*, const znVector&, const znVector&) {
    ShellsNotProvided(183);
}
void znBasic::Trsshl(znShell*, const znMatrix&) {
    ShellsNotProvided(184);
}
void znBasic::Negshl(znShell*) {
    ShellsNotProvided(185);
}
znShell* znBasic::Sepshl(znFace*) {
    ShellsNotProvided(186);
}
void znBasic::Mrgshl(znShell*, znFace*) {
    ShellsNotProvided(187);
}
znShell* znBasic::Cpyshl(znShell*) {
    ShellsNotProvided(188);
}
void znBasic::Unishl(znShell*, znShell*) {
    ShellsNotProvided(189);
}

// ---- private geometry -----------------------------------------------------------------------

int znBasic0::HasPrivateGeometry(znShell* shell) {
    if (shell == nullptr) return 0;
    std::unordered_set<const znGeomData*> seen;
    // The members of the data's ring that are tied inside the shell must be all its users.
    const auto passes = [&](const znGeomElem* elem, bool tieTest) {
        const znGeomData* data = elem != nullptr && !elem->IsOwned() ? elem->GeomData() : nullptr;
        // Surfaces and curves ask the module whether they are tied; points always are.
        const auto Tied = [&](const znGeomElem* m) {
            switch (m->Type()) {
                case ZN_KIND_SURFACE:
                    return SurfaceIsTied(static_cast<const znSurface*>(m)) != 0;
                case ZN_KIND_CURVE:
                    return CurveIsTied(static_cast<const znCurve*>(m)) != 0;
                default:
                    return m->Link() != nullptr;
            }
        };
        if (data == nullptr || !seen.insert(data).second) return true;
        std::uint32_t inside = 0;
        const znGeomElem* m = elem;
        do {
            const znElem* link = m->Link();
            const znShell* owner = nullptr;
            if (link != nullptr) {
                switch (link->Type()) {
                    case ZN_KIND_FACE:
                        owner = static_cast<const znFace*>(link)->Shell();
                        break;
                    case ZN_KIND_EDGE:
                        owner = static_cast<const znEdge*>(link)->Shell();
                        break;
                    case ZN_KIND_VERTEX:
                        owner = static_cast<const znVertex*>(link)->Shell();
                        break;
                    default:
                        break;
                }
            }
            if (owner == shell && (!tieTest || Tied(m))) ++inside;
            m = m->DataNext();
        } while (m != nullptr && m != elem);
        return inside >= data->RefCount();
    };
    for (znFace* f = shell->FaceRing(); f != nullptr; f = f->Next()) {
        if (!passes(f->Surface(), true)) return 0;
    }
    for (znEdge* e = shell->EdgeRing(); e != nullptr; e = e->Next()) {
        if (!passes(e->Curve(), true)) return 0;
    }
    for (znVertex* v = shell->VertexRing(); v != nullptr; v = v->Next()) {
        if (!passes(v->Point(), false)) return 0;
    }
    return 1;
}

// ---- transforms -------------------------------------------------------------------------------

void znBasic0::Mvshl(znShell* shell, const znVector& offset) {
    Require(znIsFinite(offset), kShl, kLineNotFinite);
    Motion m{Motion::kMove, offset, znVector(), 0.0, znMatrix()};
    m.Build();
    Transform(*this, shell, m, kLineMoveShared,
              [&](znHistory& h) { h.AddMvshl(shell->Id(), offset); });
}

void znBasic0::Rotshl(znShell* shell, const znVector& point, const znVector& axis, double angle) {
    Require(znIsFinite(point) && znIsFinite(axis) && std::isfinite(angle), kShl, kLineNotFinite);
    Motion m{Motion::kRotate, point, axis, angle, znMatrix()};
    m.Build();
    Transform(*this, shell, m, kLineRotateShared,
              [&](znHistory& h) { h.AddRotshl(shell->Id(), point, axis, angle); });
}

void znBasic0::Sclshl(znShell* shell, const znVector& centre, double factor) {
    // A factor of zero flattens the shell beyond undoing.
    Require(znIsFinite(centre) && std::isfinite(factor) && factor != 0.0, kShl, kLineNotFinite);
    Motion m{Motion::kScale, centre, znVector(), factor, znMatrix()};
    m.Build();
    Transform(*this, shell, m, kLineScaleShared,
              [&](znHistory& h) { h.AddSclshl(shell->Id(), centre, factor); });
}

void znBasic0::Mirshl(znShell* shell, const znVector& point, const znVector& normal) {
    Require(znIsFinite(point) && znIsFinite(normal), kShl, kLineNotFinite);
    Motion m{Motion::kMirror, point, normal, 0.0, znMatrix()};
    m.Build();
    Transform(*this, shell, m, kLineMirrorShared,
              [&](znHistory& h) { h.AddMirshl(shell->Id(), point, normal); });
}

void znBasic0::Trsshl(znShell* shell, const znMatrix& matrix) {
    Require(znIsFinite(matrix), kShl, kLineNotFinite);
    // The record's undo inverts the matrix: one that cannot be inverted is refused before
    // anything changes.
    try {
        znMatrix probe = matrix;
        probe.Inverse(zn_Eps->RelTol());
    } catch (const znErrInvMatrix&) {
        throw znErrInvBasic(kShl, kLineSingular);
    }
    Motion m{Motion::kMatrix, znVector(), znVector(), 0.0, matrix};
    Transform(*this, shell, m, kLineTransformShared,
              [&](znHistory& h) { h.AddTrsshl(shell->Id(), matrix); });
}

// ---- finite results, for the validating entries --------------------------------------------

namespace {

// Whether the motion and the one that takes it back can be built (a scale far from 1 has
// an inverse the matrix code refuses as singular) and the motion keeps the shell finite.
bool Feasible(Motion motion, const znShell& shell) {
    try {
        if (motion.kind != Motion::kMatrix) motion.Build();
        static_cast<void>(motion.Inverse());
    } catch (const znErrInvMatrix&) {
        return false;
    }
    return motion.KeepsFinite(shell);
}

}  // namespace

namespace znbasic0 {

bool MoveKeepsFinite(const znShell& shell, const znVector& offset) {
    return Feasible({Motion::kMove, offset, znVector(), 0.0, znMatrix()}, shell);
}

bool RotateKeepsFinite(const znShell& shell, const znVector& point, const znVector& axis,
                       double angle) {
    return Feasible({Motion::kRotate, point, axis, angle, znMatrix()}, shell);
}

bool ScaleKeepsFinite(const znShell& shell, const znVector& centre, double factor) {
    return Feasible({Motion::kScale, centre, znVector(), factor, znMatrix()}, shell);
}

bool MirrorKeepsFinite(const znShell& shell, const znVector& point, const znVector& normal) {
    return Feasible({Motion::kMirror, point, normal, 0.0, znMatrix()}, shell);
}

bool TransformKeepsFinite(const znShell& shell, const znMatrix& matrix) {
    return Feasible({Motion::kMatrix, znVector(), znVector(), 0.0, matrix}, shell);
}

}  // namespace znbasic0

void znBasic0::Negshl(znShell* shell) {
    znModel* model = shell != nullptr ? shell->Model() : nullptr;
    Require(model != nullptr, kShl, kLineNoShell);
    CheckRecordable(model, ZN_OP_NEGSHL);
    Reverse(*this, shell);
    if (znHistory* history = model->History()) {
        try {
            history->AddNegshl(shell->Id());
        } catch (...) {
            Reverse(*this, shell);
            throw;
        }
    }
}
