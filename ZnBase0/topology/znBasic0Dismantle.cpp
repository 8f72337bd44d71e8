// Taking shells and groups apart through recorded operations only.
//
// The native model file is the inverse of the step that destroys a copy of the model, so
// everything here must land in that step: a change made without a record would be missing
// from the written file. Before each kill the heads of the rings it works on are marked
// (recorded too), because the inverse replay makes every new element at the head of its
// ring: killing from the heads, in the order below, is what makes that replay rebuild
// each ring in its former order.
#include <vector>

#include "znAtData.h"
#include "znAtHash.h"
#include "znBasic0.h"
#include "znBasic0Impl.h"
#include "znCurve.h"
#include "znEdge.h"
#include "znElemAttrs.h"
#include "znFace.h"
#include "znGroup.h"
#include "znGrpHash.h"
#include "znLoop.h"
#include "znMatrix.h"
#include "znPoint.h"
#include "znShape.h"
#include "znShell.h"
#include "znSurface.h"
#include "znVertex.h"

using namespace znbasic0;

namespace {

constexpr int kLineDeleteShellArgs = 2310;
constexpr int kLineDismantleArgs = 2320;
constexpr int kLineDeleteGroupArgs = 2330;
constexpr int kLineAttrArgs = 2340;
// The cached geometry of a surface or curve element; dropping it records nothing.
constexpr std::uint32_t kGeometryCached = 0xC0000;

char NameClass(const char* name) {
    return name != nullptr && name[0] != '\0' ? name[1] : '\0';
}

bool IsRecordedClass(const char* name) {
    const char c = NameClass(name);
    return c == '@' || c == '$' || c == '^';
}

bool IsHandlerType(const char* name) {
    if (zn_World == nullptr) return false;
    const znAtDataPtr type = zn_World->FindAttrType(name);
    return type && type->ValueType() == -1;
}

// The names of the element's attributes, taken before any is removed (removing while
// walking the table's slots would skip or repeat some), in the order they are removed:
// the opposite of the order that lays them out as they lie, so that the undo of the
// removals (and the inverse records a model file holds) gives the table back as it was.
std::vector<znAtDataPtr> AttributesOf(const znElem& elem) {
    std::vector<znAtDataPtr> values;
    const znAtHash* table = elem.AttrTable();
    if (table == nullptr) return values;
    const znArray<znAtDataPtr> list = table->InsertionOrder();
    for (int i = list.Size() - 1; i >= 0; --i)
        values.push_back(list[i]);
    return values;
}

// A model with a history takes the changes below only inside an open step. Some of them
// (the direct removal of unrecorded attributes) record nothing and would slip past the
// recorders' own refusal, so the state is checked before anything changes.
void CheckOpenStep(const znModel* model) {
    CheckRecordable(model, ZN_OP_KVFS);
}

}  // namespace

// ---- attributes ---------------------------------------------------------------------------

// Attributes of the recorded classes leave through the recorded deletion, so that an undo
// (or the inverse file record) puts them back; the others are removed directly.
static void RemoveAllAttributes(znBasic0& basic, znElem* elem) {
    if (elem->AttrTable() == nullptr) return;
    for (const znAtDataPtr& value : AttributesOf(*elem)) {
        const char* name = value->Name();
        if (IsRecordedClass(name)) {
            basic.Delat(elem, name);
        } else {
            elem->RemoveAttr(name, znElem::kAttrDirect);
        }
    }
}

void znBasic0::ClearRecordedAttributes(znElem* elem) {
    RequireTopo(elem != nullptr, kLineAttrArgs);
    // Recorded, although the caller usually kills the element next: a removal that left
    // no record could not be undone, and the undo of the kill would bring the element
    // back without its attributes.
    for (const znAtDataPtr& value : AttributesOf(*elem)) {
        const char* name = value->Name();
        if (IsRecordedClass(name) && !IsHandlerType(name)) Delat(elem, name);
    }
}

// ---- cached geometry ----------------------------------------------------------------------

// The data an owned surface or curve computes from its face or edge is never written;
// dropping it keeps it out of the kill's record.
static void ReleaseFaceGeometry(znBasic0& basic, znFace* face) {
    basic.DropFaceSurface(face);
    face->Stamp();
    if (face->Shell() != nullptr) face->Shell()->Stamp();
    znSurface* surface = face->Surface();
    if (surface == nullptr) return;
    surface->ClearFlags(kGeometryCached);
    if (surface->IsOwned() && surface->GeomData() != nullptr) surface->DropOwnedData();
}

static void ReleaseEdgeGeometry(znBasic0& basic, znEdge* edge) {
    basic.DropEdgeCurve(edge);
}

// ---- the three passes ---------------------------------------------------------------------

void znBasic0::DismantleShellShape(znShell* shell) {
    Require(shell != nullptr && shell->Model() != nullptr, kTopo, kLineDismantleArgs);
    CheckOpenStep(shell->Model());
    RemoveAllAttributes(*this, shell);
    if (znSs* ss = shell->SurfaceSet()) {
        Dss(ss);
        Dtyss(ss);
        Mrkss(ss);
        Kss(ss);
    } else if (znCs* cs = shell->GetCs()) {
        Dcs(cs);
        Dtycs(cs);
        Mrkcs(cs);
        Kcs(cs);
    }
    for (znFace* face = shell->FaceRing(); face != nullptr; face = face->Next()) {
        RemoveAllAttributes(*this, face);
        ReleaseFaceGeometry(*this, face);
        if (znSurface* surface = face->Surface()) {
            Dsf3(surface);
            KillSurface(surface);
        }
        for (znLoop* loop = face->LoopRing(); loop != nullptr; loop = loop->Next()) {
            RemoveAllAttributes(*this, loop);
            znHalfEdge* first = loop->FirstHalfEdge();
            if (first == nullptr) continue;
            znHalfEdge* he = first;
            do {
                RemoveAllAttributes(*this, he);
                znVertex* vertex = he->Vertex();
                if (vertex->HalfEdge() == he) RemoveAllAttributes(*this, vertex);
                if (znPoint* point = vertex->Point()) {
                    Dpt3(point);
                    KillPoint(point);
                }
                znEdge* edge = he->Edge();
                if (edge == nullptr) break;
                if (edge->FirstHalfEdge() == he) RemoveAllAttributes(*this, edge);
                ReleaseEdgeGeometry(*this, edge);
                if (znCurve* curve = edge->Curve()) {
                    Dcv3(curve);
                    KillCurve(curve);
                }
                he = he->Next();
            } while (he != first);
        }
    }
}

void znBasic0::DismantleShellEdges(znShell* shell) {
    Require(shell != nullptr && shell->Model() != nullptr, kTopo, kLineDismantleArgs);
    CheckOpenStep(shell->Model());
    while (znEdge* edge = shell->EdgeRing()) {
        znHalfEdge* a = edge->FirstHalfEdge();
        znHalfEdge* b = edge->SecondHalfEdge();
        znLoop* la = a->Loop();
        znLoop* lb = b->Loop();
        if (la == lb) {
            if (a->Next() != b && b->Next() != a) {
                // The part of the loop after b becomes a ring of its own.
                Mrked(edge, 0);
                Mrkhflp(a);
                Mrkhfvx(a);
                Mrkhfvx(b);
                Kemr(a, b);
            } else {
                // A strut: b must follow a, so that b starts at the free end.
                if (a->Next() != b) {
                    Xchghf(edge);
                    a = edge->FirstHalfEdge();
                    b = edge->SecondHalfEdge();
                }
                Mrked(edge, 0);
                Mrkvx(b->Vertex(), 0);
                Mrkhflp(b);
                Mrkhfvx(a);
                Kev(b);
            }
            continue;
        }
        znFace* fa = la->Face();
        znFace* fb = lb->Face();
        if (fa == fb) {
            // Two loops of one face: one becomes a face of its own, and the edge is taken
            // again as an edge between two faces.
            znLoop* ring = la != fa->OuterLoop() ? la : lb;
            Mrklp(ring);
            Mfkrh(ring);
            continue;
        }
        if (a->Next() == a && b->Next() != b) {
            Xchghf(edge);
            a = edge->FirstHalfEdge();
            b = edge->SecondHalfEdge();
            la = a->Loop();
            lb = b->Loop();
            fa = la->Face();
            fb = lb->Face();
        }
        // The rings of the face that goes move to the face that stays.
        std::vector<znLoop*> rings;
        for (znLoop* loop = fb->LoopRing(); loop != nullptr; loop = loop->Next()) {
            if (loop != lb && loop != fb->OuterLoop()) rings.push_back(loop);
        }
        for (znLoop* loop : rings) {
            Mrklp(loop);
            Ringmv(loop, fa, nullptr);
        }
        Mrkfc(fb, 0);
        Mrked(edge, 0);
        Mrkhflp(a);
        Mrkhflp(b);
        Mrkhfvx(a);
        Mrkhfvx(b);
        if (lb != fb->OuterLoop()) {
            Mrklp(lb);
            Mfkrh(lb);
        }
        Kef(a, b);
    }
}

void znBasic0::DismantleShellVertices(znShell* shell) {
    Require(shell != nullptr && shell->Model() != nullptr, kTopo, kLineDismantleArgs);
    CheckOpenStep(shell->Model());
    // Without edges every vertex is alone in a loop of its own.
    while (shell->VertexRing() != nullptr && shell->VertexRing()->Next() != nullptr) {
        znVertex* vertex = shell->VertexRing();
        znLoop* loop = vertex->HalfEdge()->Loop();
        znFace* face = loop->Face();
        if (loop == face->OuterLoop()) {
            std::vector<znLoop*> rings;
            for (znLoop* l = face->LoopRing(); l != nullptr; l = l->Next()) {
                if (l != face->OuterLoop()) rings.push_back(l);
            }
            for (znLoop* l : rings) {
                Mrklp(l);
                Mfkrh(l);
            }
        } else {
            Mrklp(loop);
            Mfkrh(loop);
        }
        znFace* alone = vertex->HalfEdge()->Loop()->Face();
        Mrkfc(alone, 0);
        Mrkvx(vertex, 0);
        znShell* split = Sepshl(alone);
        Mrkshl(split);
        Kvfs(split->VertexRing()->HalfEdge());
    }
}

// ---- shells and groups --------------------------------------------------------------------

void znBasic0::DeleteShell(znShell* shell) {
    Require(shell != nullptr && shell->Model() != nullptr && shell->VertexRing() != nullptr, kTopo,
            kLineDeleteShellArgs);
    CheckOpenStep(shell->Model());
    if (znGroup* group = shell->Group()) Relshl(group, shell);
    DismantleShellShape(shell);
    DismantleShellEdges(shell);
    DismantleShellVertices(shell);
    Mrkshl(shell);
    Kvfs(shell->VertexRing()->HalfEdge());
}

// Releases every member of one of the group's sets, each time the one in the lowest
// occupied slot: the order the records of the release take, which a model file holds. A
// removal only pulls later members back into the slot it empties, so while the set keeps
// its size no member comes to stand below that slot and the next search starts there.
// Searched from the first slot each time, the releases would pass over every slot emptied
// before them, quadratic in the members: a model file of one group of 500,000 would take
// most of a minute to write.
template <class T, class Release>
static void ReleaseEach(const znGroup& group, znGrpHash* (znGroup::*set)() const, Release release) {
    const znGrpHash* searched = nullptr;
    int size = 0;
    int from = 0;  // the slots before it are empty
    while (const znGrpHash* members = (group.*set)()) {
        if (members->Count() == 0) break;
        if (members != searched || members->Size() != size) {
            // A set made anew or rebuilt at another size lies otherwise.
            searched = members;
            size = members->Size();
            from = 0;
        }
        int slot = 0;
        T* member = members->NextEntry<T>(from > 0 ? from - 1 : 0, &slot);
        release(member);
        from = slot;
    }
}

void znBasic0::DeleteWithLinks(znGroup* group) {
    Require(group != nullptr && group->Model() != nullptr, kTopo, kLineDeleteGroupArgs);
    CheckOpenStep(group->Model());
    RemoveAllAttributes(*this, group);
    ReleaseEach<znGroup>(*group, &znGroup::Parents,
                         [&](znGroup* parent) { Relgrp(parent, group); });
    ReleaseEach<znGroup>(*group, &znGroup::Children, [&](znGroup* child) { Relgrp(group, child); });
    ReleaseEach<znShell>(*group, &znGroup::Shells, [&](znShell* shell) { Relshl(group, shell); });
    // Composing the stored inverse brings the placement back to none.
    if (group->Transform() != nullptr && group->Inverse() != nullptr) {
        const znMatrix inverse = *group->Inverse();
        Trsgrp(group, inverse);
    }
    Mrkgrp(group);
    Delgrp(group);
}
