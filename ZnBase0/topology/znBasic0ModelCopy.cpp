// The raw model copy: a new model whose elements keep their source ids, ring orders and
// ring heads, so that a copy and its source dump alike and a written copy reads back into
// the same model.
#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "znAtHash.h"
#include "znBasic0.h"
#include "znBasic0Impl.h"
#include "znBasic0ShellImpl.h"
#include "znCurve.h"
#include "znEdge.h"
#include "znElHash.h"
#include "znElemAttrs.h"
#include "znError.h"
#include "znFace.h"
#include "znGroup.h"
#include "znGrpHash.h"
#include "znHalfEdge.h"
#include "znHistory.h"
#include "znLoop.h"
#include "znMatrix.h"
#include "znModel.h"
#include "znPoint.h"
#include "znShape.h"
#include "znShell.h"
#include "znSurface.h"
#include "znVertex.h"
#include "znWorld.h"

namespace {

constexpr const char* kMdl = "znBasic0Mdl";
constexpr int kLineForeignShell = 65;
constexpr std::uint32_t kCopyMark = 0x10000;

// Source element to copy. A whole model's elements are found by kind and id, which its
// counters bound and which are handed out densely, so that the copies of elements made
// one after another lie side by side; anything else (a partial copy, an element without a
// counted id, a second element under one id) goes to an open-addressing table.
class CopyMap {
  public:
    CopyMap(const znModel& source, bool byId) {
        if (byId) {
            // A counter far above the elements in the table (a model read from a file can
            // count from any id) would make a huge sparse array: the ids above the bound
            // go to the open-addressing table instead.
            const znElHash* table = source.ElementTable();
            const std::size_t live = table != nullptr ? static_cast<std::size_t>(table->LiveCount()) : 0;
            const std::size_t bound = 4 * live + 64;
            for (int i = 0; i < znModel::kIdCounters; ++i) {
                const int kind = CountedKind(i);
                const std::size_t counted = static_cast<std::size_t>(std::max(0, source.IdCounter(kind))) + 1;
                byId_[i].resize(std::min(counted, bound));
            }
        }
        slots_.resize(16);
    }

    znElem* Find(const znElem* key) const {
        if (const Slot* slot = ById(key); slot != nullptr && slot->key == key) return slot->copy;
        if (count_ == 0) return nullptr;
        for (std::size_t s = Home(key);; s = (s + 1) & Mask()) {
            const Slot& slot = slots_[s];
            if (slot.key == key) return slot.copy;
            if (slot.key == nullptr) return nullptr;
        }
    }

    // Returns whether the copy is found by kind and id.
    bool Put(const znElem* key, znElem* copy) {
        if (Slot* slot = ById(key); slot != nullptr && (slot->key == nullptr || slot->key == key)) {
            *slot = {key, copy};
            return true;
        }
        if (2 * (count_ + 1) > slots_.size()) Grow();
        std::size_t s = Home(key);
        while (slots_[s].key != nullptr && slots_[s].key != key)
            s = (s + 1) & Mask();
        if (slots_[s].key == nullptr) ++count_;
        slots_[s] = {key, copy};
        return false;
    }

    // The copies found by kind and id, kind by kind in id order. The copies were made in
    // ring order, not in id order: each is fetched a little ahead of its visit.
    template <class Fn>
    void ForEachById(const Fn& fn) const {
        constexpr std::size_t kAhead = 8;
        for (const std::vector<Slot>& slots : byId_) {
            for (std::size_t i = 0; i < slots.size(); ++i) {
                if (i + kAhead < slots.size() && slots[i + kAhead].copy != nullptr)
                    __builtin_prefetch(slots[i + kAhead].copy);
                if (slots[i].copy != nullptr) fn(slots[i].copy);
            }
        }
    }

  private:
    struct Slot {
        const znElem* key = nullptr;
        znElem* copy = nullptr;
    };

    static int CountedKind(int counter) {
        for (int kind = 0; kind < 64; ++kind) {
            if (znModel::CounterIndex(kind) == counter) return kind;
        }
        return -1;
    }

    Slot* ById(const znElem* key) const {
        const int counter = znModel::CounterIndex(key->Type());
        if (counter < 0) return nullptr;
        auto& slots = const_cast<std::vector<Slot>&>(byId_[counter]);
        const int id = key->Id();
        return id > 0 && static_cast<std::size_t>(id) < slots.size() ? &slots[id] : nullptr;
    }

    std::size_t Mask() const { return slots_.size() - 1; }
    std::size_t Home(const znElem* key) const {
        std::uint64_t x = reinterpret_cast<std::uintptr_t>(key);
        x ^= x >> 33;
        x *= 0xff51afd7ed558ccdull;
        x ^= x >> 33;
        return static_cast<std::size_t>(x) & Mask();
    }
    void Grow() {
        std::vector<Slot> old(slots_.size() * 2);
        old.swap(slots_);
        count_ = 0;
        for (const Slot& slot : old) {
            if (slot.key == nullptr) continue;
            std::size_t s = Home(slot.key);
            while (slots_[s].key != nullptr)
                s = (s + 1) & Mask();
            slots_[s] = slot;
            ++count_;
        }
    }

    std::vector<Slot> byId_[znModel::kIdCounters];
    std::vector<Slot> slots_;
    std::size_t count_ = 0;
};

class Copier {
  public:
    // A whole model goes into room reserved for as many elements as the source has
    // registered; the copy's table then takes them without growing on the way.
    // With highest given, the copy is one that is taken apart at once (see Unlisted).
    Copier(znModel* source, znModel* target, bool all, int* highest)
        : source_(source), target_(target), all_(all), copies_(*source, all), highest_(highest) {
        if (all && highest == nullptr) {
            reserved_ = source->ElementTable()->LiveCount();
            target->ElementTable()->Resize(0, nullptr, nullptr, reserved_);
        }
    }

    bool Wanted(const znElem* e) const { return all_ || (e->Flags() & kCopyMark) != 0; }

    znElem* CopyOf(const znElem* e) const { return e != nullptr ? copies_.Find(e) : nullptr; }

    void Keep(const znElem* from, znElem* to) {
        to->SetId(from->Id());
        if (!copies_.Put(from, to)) later_.push_back(to);
        znCloneAttributes(*to, *from, ZN_ATTR_ALL, 0);
        if (!Unlisted(to)) ++listed_;
    }

    // Shared data takes its place in the table with the copies.
    void KeepData(znElem* data) {
        later_.push_back(data);
        ++listed_;
    }

    // The copies enter the table once all are made, kind by kind in id order, so that each
    // run of the table's slots is filled in one go; the others follow.
    void Register() {
        if (all_ && highest_ != nullptr) {
            reserved_ = listed_;
            target_->ElementTable()->Resize(0, nullptr, nullptr, reserved_);
        }
        copies_.ForEachById([&](znElem* e) { Enter(e); });
        for (znElem* e : later_)
            Enter(e);
        later_.clear();
    }

    // The first user of each data makes an independent clone of it; later users share that
    // clone and keep their own reversed flag and tolerance, so the copy's geometry never
    // reaches into the source model's.
    void Geometry() {
        CopyKind<znSurface>(
            ZN_KIND_SURFACE, [](znSurface& to, const znSurface& from) { from.Copy(to); },
            [](znSurface& to, const znSurface& first, const znSurface&) { to.Assign(first); });
        CopyKind<znCurve>(
            ZN_KIND_CURVE,
            [](znCurve& to, const znCurve& from) { to = from.Copy(-1.0).DeepCopy(); },
            [](znCurve& to, const znCurve& first, const znCurve& from) {
                to.Assign(first, 1);
                to.SetOwnTolerance(from.Tolerance());
            });
        CopyKind<znPoint>(
            ZN_KIND_POINT,
            [](znPoint& to, const znPoint& from) {
                znPoint plain;
                from.CopyWith(plain, -1.0);
                plain.Copy(to);
            },
            [](znPoint& to, const znPoint& first, const znPoint& from) {
                to.Assign(first, 1);
                to.SetOwnTolerance(from.Tolerance());
            });
    }

    void Shapes() {
        for (int kind : {ZN_KIND_SS, ZN_KIND_CS}) {
            std::vector<znRingNode*> made;
            for (znRingNode* n : znRingNode::Members(*source_->RingHeadForKind(kind))) {
                auto* s = static_cast<znShapeElem*>(n);
                if (!Wanted(s)) continue;
                znShapeElem* c = kind == ZN_KIND_SS ? static_cast<znShapeElem*>(new znSs(target_))
                                                    : static_cast<znShapeElem*>(new znCs(target_));
                c->SetFlags((c->Flags() & ~0x700u) | (s->Flags() & 0x700u));
                Keep(s, c);
                made.push_back(c);
            }
            if (!made.empty()) znbasic0::RelinkRing(made, target_->RingHeadForKind(kind), target_);
        }
    }

    void Shells() {
        std::vector<znRingNode*> shells;
        for (znRingNode* sn : znRingNode::Members(source_->FirstShell())) {
            auto* s = static_cast<znShell*>(sn);
            if (!Wanted(s)) continue;
            shells.push_back(CopyShell(s));
        }
        if (!shells.empty()) znbasic0::RelinkRing(shells, target_->ShellRingAddress(), target_);
    }

    void Groups() {
        std::vector<znRingNode*> groups;
        std::vector<znGroup*> sources;
        for (znRingNode* gn : znRingNode::Members(source_->FirstGroup())) {
            auto* g = static_cast<znGroup*>(gn);
            if (!Wanted(g)) continue;
            auto* c = new znGroup(target_);
            Keep(g, c);
            if (g->Transform() != nullptr) c->SetTransform(*g->Transform(), *g->Inverse());
            groups.push_back(c);
            sources.push_back(g);
        }
        if (groups.empty()) return;
        znbasic0::RelinkRing(groups, target_->GroupRingAddress(), target_);
        for (znGroup* g : sources) {
            auto* c = static_cast<znGroup*>(CopyOf(g));
            const znArray<znGroup*> children = g->GetChildGroups();
            for (int i = 0; i < children.Size(); ++i) {
                auto* child = static_cast<znGroup*>(CopyOf(children[i]));
                if (child == nullptr) continue;
                if (c->Children() == nullptr) c->SetChildren(new znGrpHash);
                c->Children()->Insert(child);
                if (child->Parents() == nullptr) child->SetParents(new znGrpHash);
                child->Parents()->Insert(c);
            }
            const znArray<znShell*> shells = g->GetShells();
            for (int i = 0; i < shells.Size(); ++i) {
                auto* shell = static_cast<znShell*>(CopyOf(shells[i]));
                if (shell == nullptr) continue;
                if (c->Shells() == nullptr) c->SetShells(new znGrpHash);
                c->Shells()->Insert(shell);
                shell->SetGroup(c);
            }
        }
    }

  private:
    template <class T, class Clone, class Share>
    void CopyKind(int kind, const Clone& clone, const Share& share) {
        std::vector<znRingNode*> made;
        std::vector<const znGeomData*> datas;
        std::unordered_map<const znGeomData*, T*> firstCopy;
        for (znRingNode* n : znRingNode::Members(*source_->RingHeadForKind(kind))) {
            if (n->Type() != kind) continue;
            auto* g = static_cast<T*>(n);
            if (!Wanted(g)) continue;
            auto* c = new T;
            const znGeomData* data = g->GeomData();
            if (g->IsOwned() || data == nullptr) {
                c->SetFlags(c->Flags() | (g->Flags() & znGeomElem::kOwned));
            } else {
                auto it = firstCopy.find(data);
                if (it == firstCopy.end()) {
                    clone(*c, *g);
                    znGeomData* copied = c->GeomData();
                    copied->SetId(data->Id());
                    if (copied->Id() != 0) KeepData(copied);
                    firstCopy[data] = c;
                    datas.push_back(data);
                } else {
                    share(*c, *it->second, *g);
                }
                c->SetFlags((c->Flags() & ~znGeomElem::kReversed) |
                            (g->Flags() & znGeomElem::kReversed));
            }
            Keep(g, c);
            made.push_back(c);
        }
        if (!made.empty()) znbasic0::RelinkRing(made, target_->RingHeadForKind(kind), target_);
        // Each copied data's ring holds the copies in the source ring's order from the
        // source data's first user on, so the copies of the nearest copied neighbours
        // become ring neighbours and the nearest copied user becomes the first user.
        for (const znGeomData* data : datas) {
            std::vector<znGeomElem*> ring;
            auto* head = static_cast<znGeomElem*>(data->Ring());
            for (znGeomElem* g = head; g != nullptr;) {
                if (auto* c = static_cast<znGeomElem*>(CopyOf(g))) {
                    if (c->GeomData() != nullptr && !g->IsOwned()) ring.push_back(c);
                }
                g = g->DataNext();
                if (g == head) break;
            }
            // A link names the newest member and puts it after the one named before, so
            // the first user goes last.
            for (std::size_t i = 1; i < ring.size(); ++i)
                ring[i]->LinkToData();
            if (!ring.empty()) ring.front()->LinkToData();
        }
    }

    znShell* CopyShell(znShell* s) {
        auto* c = new znShell(target_);
        Keep(s, c);
        if (znShapeElem* shape = s->Shape()) {
            auto* copied = static_cast<znShapeElem*>(CopyOf(shape));
            c->SetShape(copied);
            if (copied != nullptr) copied->SetShell(c);
        }
        std::vector<znRingNode*> vertices, edges, faces;
        // Scratch of one face and one loop at a time, kept from face to face.
        std::vector<znRingNode*> loops;
        std::vector<znHalfEdge*> made;
        for (znRingNode* vn : znRingNode::Members(s->VertexRing())) {
            auto* v = static_cast<znVertex*>(vn);
            auto* nv = new znVertex(c);
            Keep(v, nv);
            if (auto* p = static_cast<znPoint*>(CopyOf(v->Point()))) {
                nv->SetPoint(p);
                p->SetLink(nv);
            }
            vertices.push_back(nv);
        }
        for (znRingNode* en : znRingNode::Members(s->EdgeRing())) {
            auto* e = static_cast<znEdge*>(en);
            auto* ne = new znEdge(c);
            Keep(e, ne);
            if (auto* k = static_cast<znCurve*>(CopyOf(e->Curve()))) {
                ne->SetCurve(k);
                k->SetLink(ne);
            }
            edges.push_back(ne);
        }
        for (znRingNode* fn : znRingNode::Members(s->FaceRing())) {
            auto* f = static_cast<znFace*>(fn);
            auto* nf = new znFace(c);
            Keep(f, nf);
            if (auto* k = static_cast<znSurface*>(CopyOf(f->Surface()))) {
                nf->SetSurface(k);
                k->SetLink(nf);
            }
            loops.clear();
            znRingNode* const loopHead = f->LoopRing();
            for (znRingNode* ln = loopHead; ln != nullptr;) {
                auto* l = static_cast<znLoop*>(ln);
                ln = ln->RingNext();
                if (ln == loopHead) ln = nullptr;
                auto* nl = new znLoop(nf);
                Keep(l, nl);
                made.clear();
                znHalfEdge* first = l->FirstHalfEdge();
                for (znHalfEdge* h = first; h != nullptr;) {
                    auto* nh = new znHalfEdge;
                    Keep(h, nh);
                    nh->SetLoop(nl);
                    auto* nv = static_cast<znVertex*>(CopyOf(h->Vertex()));
                    nh->SetVertex(nv);
                    if (nv != nullptr && h->Vertex()->HalfEdge() == h) nv->SetHalfEdge(nh);
                    if (znEdge* e = h->Edge()) {
                        auto* ne = static_cast<znEdge*>(CopyOf(e));
                        nh->SetEdge(ne);
                        if (e->FirstHalfEdge() == h) ne->SetFirstHalfEdge(nh);
                        if (e->SecondHalfEdge() == h) ne->SetSecondHalfEdge(nh);
                    }
                    if (h == first) nl->SetFirstHalfEdge(nh);
                    made.push_back(nh);
                    h = h->Next();
                    if (h == first) break;
                }
                const std::size_t n = made.size();
                for (std::size_t i = 0; i < n; ++i) {
                    made[i]->SetNext(made[(i + 1) % n]);
                    made[i]->SetPrev(made[(i + n - 1) % n]);
                }
                loops.push_back(nl);
            }
            znbasic0::RelinkRing(loops, nf->LoopRingAddress(), nf);
            nf->SetOuterLoop(static_cast<znLoop*>(CopyOf(f->OuterLoop())));
            faces.push_back(nf);
        }
        znbasic0::RelinkRing(vertices, c->VertexRingAddress(), c);
        znbasic0::RelinkRing(edges, c->EdgeRingAddress(), c);
        znbasic0::RelinkRing(faces, c->FaceRingAddress(), c);
        return c;
    }

    // Topology elements of a copy about to be taken apart: killing them never looks them
    // up, and entering and removing them one by one would cost more than the copy itself.
    // Those with temporaries are entered, so that the clearing walk finds them.
    bool Unlisted(const znElem* e) const {
        if (highest_ == nullptr) return false;
        switch (e->Type()) {
            case ZN_KIND_FACE:
            case ZN_KIND_LOOP:
            case ZN_KIND_HALF_EDGE:
            case ZN_KIND_EDGE:
            case ZN_KIND_VERTEX:
                break;
            default:
                return false;
        }
        const znAtHash* attrs = e->AttrTable();
        return attrs == nullptr || !attrs->HasTemporaries();
    }

    // Each copy is new, so it is never in the table already.
    void Enter(znElem* e) {
        if (Unlisted(e)) {
            int& top = highest_[e->Type()];
            top = std::max(top, e->Id());
            return;
        }
        if (reserved_ > 0) {
            --reserved_;
            target_->ElementTable()->Put(e);
        } else {
            target_->ElementTable()->Insert(e);
        }
    }

    znModel* source_;
    znModel* target_;
    bool all_;
    CopyMap copies_;
    int* highest_;
    std::vector<znElem*> later_;
    int reserved_ = 0;
    int listed_ = 0;  // copies that go into the table
};

}  // namespace

znModel* znBasic0::CopyModel(znModel* model, const znArray<znShell*>* shells) {
    return CopyModelToDismantle(model, shells, nullptr);
}

znModel* znBasic0::CopyModelToDismantle(znModel* model, const znArray<znShell*>* shells,
                                        int* highest) {
    if (highest != nullptr) std::fill(highest, highest + 64, 0);
    if (shells != nullptr) {
        for (int i = 0; i < shells->Size(); ++i)
            znbasic0::Require((*shells)[i] != nullptr && (*shells)[i]->Model() == model, kMdl,
                              kLineForeignShell);
    }
    struct Marks {
        znBasic0& basic;
        const znArray<znShell*>* shells;
        int on;
        void Set(int value) {
            if (shells == nullptr) return;
            for (int i = 0; i < shells->Size(); ++i) {
                znShell* s = (*shells)[i];
                if (value != 0)
                    s->OrFlags(kCopyMark);
                else
                    s->ClearFlags(kCopyMark);
                if (znShapeElem* shape = s->Shape()) {
                    if (value != 0)
                        shape->OrFlags(kCopyMark);
                    else
                        shape->ClearFlags(kCopyMark);
                }
                basic.MarkShellTree(s, value);
                // The shell-tree walk marks edge curves and vertex points only; the face
                // surfaces belong to the shell's geometry too.
                for (znRingNode* fn : znRingNode::Members(s->FaceRing())) {
                    znSurface* sf = static_cast<znFace*>(fn)->Surface();
                    if (sf == nullptr) continue;
                    if (value != 0)
                        sf->OrFlags(kCopyMark);
                    else
                        sf->ClearFlags(kCopyMark);
                }
                if (s->Group() != nullptr) basic.MarkTree(s->Group(), value);
            }
        }
    } marks{*this, shells, 0};
    znModel* copy = nullptr;
    try {
        // Marking walks the groups above the shells with lists of its own, which may fail
        // part of the way: the marks already made go with the rest.
        marks.Set(1);
        copy = new znModel(zn_World);
        zn_World->SetModelIdCounter(zn_World->ModelIdCounter() + 1);
        copy->SetId(zn_World->ModelIdCounter());
        zn_World->ModelTable()->Insert(copy);
        znCloneAttributes(*copy, *model, ZN_ATTR_ALL, 0);
        copy->SetFlags((copy->Flags() & ~0x300u) | (model->Flags() & 0x300u));
        copy->SetTolerance(model->Tolerance());
        copy->SetScale(model->Scale());
        for (int kind :
             {ZN_KIND_GROUP, ZN_KIND_SHELL, ZN_KIND_FACE, ZN_KIND_LOOP, ZN_KIND_EDGE,
              ZN_KIND_HALF_EDGE, ZN_KIND_VERTEX, ZN_KIND_SS, ZN_KIND_CS, ZN_KIND_SURFACE,
              ZN_KIND_CURVE, ZN_KIND_POINT, ZN_KIND_SF_DATA, ZN_KIND_CV_DATA, ZN_KIND_PT_DATA})
            copy->SetIdCounter(kind, model->IdCounter(kind));
        Copier copier(model, copy, shells == nullptr, highest);
        copier.Geometry();
        copier.Shapes();
        copier.Shells();
        copier.Groups();
        copier.Register();
        if (model->History() != nullptr) {
            copy->SetFlags(copy->Flags() & ~0x300u);
            znHistory::Create(copy);
        }
    } catch (...) {
        marks.Set(0);
        if (copy != nullptr) DeleteModel(copy);
        throw;
    }
    marks.Set(0);
    return copy;
}
