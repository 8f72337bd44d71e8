// The validating whole-shell entries: transforms, reversal, copy, shape kind, kill, and the
// separation of a shell that a topology change has cut in two.
//
// The raw transforms change geometric data in place and refuse data used outside the
// shell; the entries first give the shell its own copy of such data, through recorded
// steps, so that other shells stay where they are and undo restores the sharing.
#include <cmath>
#include <unordered_set>
#include <vector>

#include "znAtData.h"
#include "znBasic.h"
#include "znBasic0ShellImpl.h"
#include "znCurve.h"
#include "znEdge.h"
#include "znEps.h"
#include "znError.h"
#include "znEuler0.h"
#include "znFace.h"
#include "znGeomData.h"
#include "znHalfEdge.h"
#include "znLoop.h"
#include "znMatrix.h"
#include "znModel.h"
#include "znModuleAccess.h"
#include "znPoint.h"
#include "znReach.h"
#include "znShape.h"
#include "znShell.h"
#include "znSurface.h"
#include "znVertex.h"
#include "znWorld.h"

namespace {

constexpr const char* kShl = "znEuler0Shl";

constexpr int kLineMoveShell = 746;
constexpr int kLineRotateShell = 771;
constexpr int kLineRotateAxis = 776;
constexpr int kLineScaleShell = 800;
constexpr int kLineScaleFactor = 805;
constexpr int kLineMirrorShell = 829;
constexpr int kLineMirrorNormal = 834;
constexpr int kLineNegateShell = 858;
constexpr int kLineTransformShell = 882;
constexpr int kLineTransformSingular = 891;
constexpr int kLineCopyShell = 915;
constexpr int kLineShapeShell = 942;
constexpr int kLineShapeBoth = 947;
constexpr int kLineShapeKind3 = 952;
constexpr int kLineShapeNone = 956;
constexpr int kLinePolygonToCurves = 977;
constexpr int kLineGregoryToCurves = 982;
constexpr int kLineOnlySurfaces = 988;
constexpr int kLineBoundary = 996;
constexpr int kLineKillShell = 1021;
constexpr int kLineNoBasic = 1290;
// Arguments that are not finite numbers, or a motion whose results would not be.
constexpr int kLineNotFinite = 740;

void Require(bool ok, int line) {
    if (!ok) throw znErrInvEuler(kShl, line);
}

znBasic& Basic() {
    znBasic* basic = zn_World != nullptr ? zn_World->Basic() : nullptr;
    if (basic == nullptr) throw znErrNoModule(kShl, kLineNoBasic);
    return *basic;
}

void RequireCurrent(const znShell* shell, int line) {
    Require(shell != nullptr && Basic().InCurrentModel(shell) != 0, line);
}

// A unit vector to first order within the numeric zero.
bool IsUnit(const znVector& v) {
    const double len2 = v * v;
    return std::isfinite(len2) && zn_Eps->IsSame21(len2, 1.0, zn_Eps->e0) != 0;
}

const znShell* ShellOfLink(const znElem* link) {
    if (link == nullptr) return nullptr;
    switch (link->Type()) {
        case ZN_KIND_FACE:
            return static_cast<const znFace*>(link)->Shell();
        case ZN_KIND_EDGE:
            return static_cast<const znEdge*>(link)->Shell();
        case ZN_KIND_VERTEX:
            return static_cast<const znVertex*>(link)->Shell();
        default:
            return nullptr;
    }
}

// The members of the element's data ring tied inside the shell, the element itself last,
// when other elements use the data too; empty when the shell's elements are its only users.
template <class G>
std::vector<G*> SharedMembers(G* elem, const znShell* shell) {
    std::vector<G*> inside;
    const znGeomData* data = elem->GeomData();
    for (znGeomElem* m = elem->DataNext(); m != nullptr && m != elem; m = m->DataNext()) {
        if (ShellOfLink(m->Link()) == shell) inside.push_back(static_cast<G*>(m));
    }
    inside.push_back(elem);
    if (inside.size() >= data->RefCount()) inside.clear();
    return inside;
}

template <class G>
bool Candidate(const G* elem, std::unordered_set<const znGeomData*>& seen) {
    return elem != nullptr && !elem->IsOwned() && elem->GeomData() != nullptr &&
           seen.insert(elem->GeomData()).second;
}

// The edge-connected part of a face's shell.
struct Part {
    std::unordered_set<const znElem*> faces, edges, vertices;
};

Part PartOf(znFace* face) {
    Part part;
    std::vector<znFace*> pending{face};
    part.faces.insert(face);
    while (!pending.empty()) {
        znFace* f = pending.back();
        pending.pop_back();
        for (znLoop* loop = f->LoopRing(); loop != nullptr; loop = loop->Next()) {
            znHalfEdge* first = loop->FirstHalfEdge();
            for (znHalfEdge* he = first; he != nullptr;) {
                if (he->Vertex() != nullptr) part.vertices.insert(he->Vertex());
                if (znEdge* edge = he->Edge()) {
                    part.edges.insert(edge);
                    znHalfEdge* mate = he->Mate();
                    znFace* g = mate != nullptr ? mate->Face() : nullptr;
                    if (g != nullptr && part.faces.insert(g).second) pending.push_back(g);
                }
                he = he->Next();
                if (he == first) break;
            }
        }
    }
    return part;
}

// Brings the part's members of one ring to its front with recorded head marks: an outside
// member met from the front trades places with the nearest part member met from the back.
// The member at the ring's starting place heads the ring again at the end.
template <class T, class MarkFn>
void PartitionRing(T* head, const std::unordered_set<const znElem*>& in, bool headOnlyWhenIn,
                   MarkFn mark) {
    std::vector<T*> order;
    for (T* e = head; e != nullptr; e = e->Next())
        order.push_back(e);
    if (order.empty()) return;
    std::size_t back = order.size();
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (in.count(order[i]) != 0) continue;
        while (back > i + 1 && in.count(order[back - 1]) == 0)
            --back;
        if (back <= i + 1) break;
        T* m = order[back - 1];
        mark(order[i], 0);
        mark(m, 1);
        std::swap(order[i], order[back - 1]);
        --back;
    }
    if (!headOnlyWhenIn || in.count(order[0]) != 0) mark(order[0], 0);
}

}  // namespace

// ---- the interface's defaults ----------------------------------------------------------------

namespace {
[[noreturn]] void ShellsNotProvided(int line) {
    throw znErrNoModule("znEuler", line);
}
}  // namespace

void znEuler::MoveShell(znShell*, const znVector&) {
    ShellsNotProvided(130);
}
void znEuler::RotateShell(znShell*, const znVector&, const znVector&, double) {
    ShellsNotProvided(131);
}
void znEuler::ScaleShell(znShell*, const znVector&, double) {
    ShellsNotProvided(132);
}
void znEuler::MirrorShell(znShell*, const znVector&, const znVector&) {
    ShellsNotProvided(133);
}
void znEuler::NegateShell(znShell*) {
    ShellsNotProvided(134);
}
void znEuler::TransformShell(znShell*, const znMatrix&) {
    ShellsNotProvided(135);
}
znShell* znEuler::CopyShell(znShell*) {
    ShellsNotProvided(136);
}
void znEuler::SetShellShape(znShell*, int, int) {
    ShellsNotProvided(137);
}
void znEuler::KillShell(znShell*) {
    ShellsNotProvided(138);
}

// ---- unsharing ----------------------------------------------------------------------------------

int znEuler0::UnshareShellGeometry(znShell* shell) {
    znBasic& basic = Basic();
    znModel* model = shell->Model();
    int changed = 0;
    std::unordered_set<const znGeomData*> seen;
    for (znFace* f = shell->FaceRing(); f != nullptr; f = f->Next()) {
        znSurface* sf = f->Surface();
        if (!Candidate(sf, seen)) continue;
        const std::vector<znSurface*> members = SharedMembers(sf, shell);
        if (members.empty()) continue;
        auto* copy = new znSurface;
        sf->Copy(*copy);
        basic.Msf(copy, model);
        for (znSurface* m : members) {
            const int reversed = m->IsReversed();
            znFace* face = basic.Dsf3(m);
            basic.Mrksd(m);
            basic.Usf(m, nullptr);
            basic.Mrksd(copy);
            basic.Csf(copy, m, reversed);
            basic.Tsf3(face, m);
        }
        basic.KillSurface(copy);
        changed = 1;
    }
    for (znEdge* e = shell->EdgeRing(); e != nullptr; e = e->Next()) {
        znCurve* cv = e->Curve();
        if (!Candidate(cv, seen)) continue;
        const std::vector<znCurve*> members = SharedMembers(cv, shell);
        if (members.empty()) continue;
        auto* copy = new znCurve;
        cv->CopyInto(*copy);
        basic.Mcv(copy, model);
        for (znCurve* m : members) {
            const int reversed = m->IsReversed();
            znEdge* edge = basic.Dcv3(m);
            basic.Mrkcd(m);
            basic.Ucv(m, nullptr);
            basic.Mrkcd(copy);
            basic.Ccv(copy, m, reversed);
            basic.Tcv3(edge, m);
        }
        basic.KillCurve(copy);
        changed = 1;
    }
    for (znVertex* v = shell->VertexRing(); v != nullptr; v = v->Next()) {
        znPoint* pt = v->Point();
        if (!Candidate(pt, seen)) continue;
        const std::vector<znPoint*> members = SharedMembers(pt, shell);
        if (members.empty()) continue;
        auto* copy = new znPoint;
        pt->Copy(*copy);
        basic.Mpt(copy, model);
        for (znPoint* m : members) {
            znVertex* vertex = basic.Dpt3(m);
            basic.Mrkpd(m);
            basic.Upt(m);
            basic.Mrkpd(copy);
            basic.Cpt(copy, m);
            basic.Tpt3(vertex, m);
        }
        basic.KillPoint(copy);
        changed = 1;
    }
    return changed;
}

// ---- transforms ---------------------------------------------------------------------------------

void znEuler0::MoveShell(znShell* shell, const znVector& offset) {
    RequireCurrent(shell, kLineMoveShell);
    Require(znbasic0::MoveKeepsFinite(*shell, offset), kLineNotFinite);
    BeforeHooks(kHandlers, [&](znAtData& t) { t.BeforeMoveShell(shell, offset); });
    UnshareShellGeometry(shell);
    Basic().Mvshl(shell, offset);
    AfterHooks(kHandlers, [&](znAtData& t) { t.AfterMoveShell(shell, offset); });
}

void znEuler0::RotateShell(znShell* shell, const znVector& point, const znVector& axis,
                           double angle) {
    RequireCurrent(shell, kLineRotateShell);
    Require(IsUnit(axis), kLineRotateAxis);
    Require(znbasic0::RotateKeepsFinite(*shell, point, axis, angle), kLineNotFinite);
    BeforeHooks(kHandlers, [&](znAtData& t) { t.BeforeRotateShell(shell, point, axis, angle); });
    UnshareShellGeometry(shell);
    Basic().Rotshl(shell, point, axis, angle);
    AfterHooks(kHandlers, [&](znAtData& t) { t.AfterRotateShell(shell, point, axis, angle); });
}

void znEuler0::ScaleShell(znShell* shell, const znVector& centre, double factor) {
    RequireCurrent(shell, kLineScaleShell);
    Require(factor > zn_Eps->DistTol() && std::isfinite(factor), kLineScaleFactor);
    Require(znbasic0::ScaleKeepsFinite(*shell, centre, factor), kLineNotFinite);
    BeforeHooks(kHandlers, [&](znAtData& t) { t.BeforeScaleShell(shell, centre, factor); });
    UnshareShellGeometry(shell);
    Basic().Sclshl(shell, centre, factor);
    AfterHooks(kHandlers, [&](znAtData& t) { t.AfterScaleShell(shell, centre, factor); });
}

void znEuler0::MirrorShell(znShell* shell, const znVector& point, const znVector& normal) {
    RequireCurrent(shell, kLineMirrorShell);
    Require(IsUnit(normal), kLineMirrorNormal);
    Require(znbasic0::MirrorKeepsFinite(*shell, point, normal), kLineNotFinite);
    BeforeHooks(kHandlers, [&](znAtData& t) { t.BeforeMirrorShell(shell, point, normal); });
    UnshareShellGeometry(shell);
    znBasic& basic = Basic();
    basic.Mirshl(shell, point, normal);
    // A mirror image is turned inside out; reversing it keeps the shell's outside out.
    basic.Negshl(shell);
    AfterHooks(kHandlers, [&](znAtData& t) { t.AfterMirrorShell(shell, point, normal); });
}

void znEuler0::NegateShell(znShell* shell) {
    RequireCurrent(shell, kLineNegateShell);
    BeforeHooks(kHandlers, [&](znAtData& t) { t.BeforeNegateShell(shell); });
    Basic().Negshl(shell);
    AfterHooks(kHandlers, [&](znAtData& t) { t.AfterNegateShell(shell); });
}

void znEuler0::TransformShell(znShell* shell, const znMatrix& matrix) {
    RequireCurrent(shell, kLineTransformShell);
    // A matrix that is not finite, or whose inverse is not, is no transformation. One that
    // does not invert, or whose inverse (by which undo transforms, and which the raw slot
    // inverts in its turn) does not, could not be undone.
    if (!znIsFinite(matrix)) throw znErrInvMatrix(kShl, kLineNotFinite);
    znMatrix inverse = matrix;
    try {
        inverse.Inverse(std::sqrt(zn_Eps->RelTol()));
        znMatrix back = inverse;
        back.Inverse(zn_Eps->RelTol());
    } catch (const znErrInvMatrix&) {
        throw znErrInvEuler(kShl, kLineTransformSingular);
    }
    if (!znIsFinite(inverse)) throw znErrInvMatrix(kShl, kLineNotFinite);
    Require(znbasic0::TransformKeepsFinite(*shell, matrix), kLineNotFinite);
    BeforeHooks(kHandlers, [&](znAtData& t) { t.BeforeTransformShell(shell, matrix); });
    UnshareShellGeometry(shell);
    Basic().Trsshl(shell, matrix);
    AfterHooks(kHandlers, [&](znAtData& t) { t.AfterTransformShell(shell, matrix); });
}

// ---- copy, shape kind, kill ---------------------------------------------------------------------

znShell* znEuler0::CopyShell(znShell* shell) {
    RequireCurrent(shell, kLineCopyShell);
    znBasic& basic = Basic();
    znModel* model = CurrentModel();
    return RunCopyShell(shell, [&]() -> znShell* {
        znShell* copy = basic.Cpyshl(shell);
        if (const znSs* ss = shell->SurfaceSet()) {
            znSs* made = basic.Mss(model);
            basic.Ttyss(made, ss->ShapeKind());
            basic.Tss(copy, made);
        } else if (const znCs* cs = shell->GetCs()) {
            znCs* made = basic.Mcs(model);
            basic.Ttycs(made, cs->ShapeKind());
            basic.Tcs(copy, made);
        }
        return copy;
    });
}

void znEuler0::SetShellShape(znShell* shell, int csKind, int ssKind) {
    RequireCurrent(shell, kLineShapeShell);
    Require(csKind == -1 || ssKind == -1, kLineShapeBoth);
    // -1 asks for no kind of that shape; every other kind must be one this level provides.
    for (const int kind : {csKind, ssKind}) {
        if (kind != -1 && !znShapeElem::IsProvidedKind(kind))
            throw znErrNoModule(kShl, kLineShapeKind3);
    }
    Require(csKind != -1 || ssKind != -1, kLineShapeNone);
    znSs* ss = shell->SurfaceSet();
    znCs* cs = shell->GetCs();
    const int ssNow = ss != nullptr ? ss->ShapeKind() : -1;
    const int csNow = cs != nullptr ? cs->ShapeKind() : -1;
    if (csKind != -1) {
        Require(ssNow != 0, kLinePolygonToCurves);
        Require(ssNow != 1, kLineGregoryToCurves);
        Require(ssNow < 2 && csNow < 3, kLineOnlySurfaces);
    }
    if (cs != nullptr && ssKind != -1) {
        const int boundary = cs->ClassifyBoundary(nullptr, nullptr);
        Require(boundary == 0 || boundary == 1, kLineBoundary);
    }
    BeforeHooks(kHandlers, [&](znAtData& t) { t.BeforeSetShellShape(shell, csKind, ssKind); });
    const bool same = (csKind != -1 && cs != nullptr && csNow == csKind) ||
                      (ssKind != -1 && ss != nullptr && ssNow == ssKind);
    if (!same) {
        znBasic& basic = Basic();
        znModel* model = CurrentModel();
        const int target = csKind != -1 ? csKind : ssKind;
        const int now = ss != nullptr ? ssNow : cs != nullptr ? csNow : 0;
        if (target == 0 && now != 0) {
            // Straight edges: every edge's own curve gives way to an empty one, which the
            // edge's vertices define.
            for (znEdge* e = shell->EdgeRing(); e != nullptr; e = e->Next()) {
                znCurve* old = e->Curve();
                if (old == nullptr || old->IsOwned()) continue;
                basic.Dcv3(old);
                basic.KillCurve(old);
                auto* empty = new znCurve;
                basic.Mcv(empty, model);
                basic.Tcv3(e, empty);
            }
        }
        if (csKind != -1 && cs != nullptr) {
            basic.Dtycs(cs);
            basic.Ttycs(cs, csKind);
        } else if (ssKind != -1 && ss != nullptr) {
            basic.Dtyss(ss);
            basic.Ttyss(ss, ssKind);
        } else {
            if (cs != nullptr) {
                basic.Dcs(cs);
                basic.Dtycs(cs);
                basic.Mrkcs(cs);
                basic.Kcs(cs);
            } else if (ss != nullptr) {
                basic.Dss(ss);
                basic.Dtyss(ss);
                basic.Mrkss(ss);
                basic.Kss(ss);
            }
            if (ssKind != -1) {
                znSs* made = basic.Mss(model);
                basic.Ttyss(made, ssKind);
                basic.Tss(shell, made);
            } else {
                znCs* made = basic.Mcs(model);
                basic.Ttycs(made, csKind);
                basic.Tcs(shell, made);
            }
        }
    }
    AfterHooks(kHandlers, [&](znAtData& t) { t.AfterSetShellShape(shell, csKind, ssKind); });
}

void znEuler0::KillShell(znShell* shell) {
    RequireCurrent(shell, kLineKillShell);
    znBasic& basic = Basic();
    RunKillShell(shell, [&] {
        basic.ClearRecordedAttributes(shell);
        basic.DeleteShell(shell);
    });
}

// ---- separation ---------------------------------------------------------------------------------

int znEuler0::SeparateShell(znFace* face) {
    znShell* shell = face != nullptr ? face->Shell() : nullptr;
    if (shell == nullptr) return 0;
    const Part part = PartOf(face);
    int faceCount = 0;
    for (znFace* f = shell->FaceRing(); f != nullptr; f = f->Next())
        ++faceCount;
    if (static_cast<int>(part.faces.size()) == faceCount) return 0;
    znBasic& basic = Basic();
    PartitionRing(shell->FaceRing(), part.faces, false,
                  [&](znFace* f, int relink) { basic.Mrkfc(f, relink); });
    PartitionRing(shell->EdgeRing(), part.edges, true,
                  [&](znEdge* e, int relink) { basic.Mrked(e, relink); });
    PartitionRing(shell->VertexRing(), part.vertices, false,
                  [&](znVertex* v, int relink) { basic.Mrkvx(v, relink); });
    basic.Sepshl(shell->FaceRing());
    return 1;
}
