// The default hook bodies of attribute types: how a type's values follow the elements
// that the Euler operations split, join, copy and kill.
//
// Every change goes through the element's attribute operations without option flags, so
// a value of a recorded class is set and removed by the Euler module and lands in the open
// history step; undoing the operation brings the values back with the topology. A change
// is made only on an element whose kind the type's name admits.
#include "znAtData.h"
#include "znEdge.h"
#include "znElem.h"
#include "znFace.h"
#include "znGroup.h"
#include "znHalfEdge.h"
#include "znLoop.h"
#include "znShell.h"
#include "znVertex.h"

namespace {

// The kind-mask bit of an element kind.
std::uint32_t KindBit(int kind) {
    return 1u << ((kind & 15) + 12);
}

class Carrier {
  public:
    explicit Carrier(const znAtData& type) : type_(type), mask_(type.KindMask()) {}

    bool Admits(int kind) const { return (mask_ & KindBit(kind)) != 0; }

    // Most elements carry no attributes at all: their table is looked at before the name.
    znAtDataPtr Value(const znElem* elem) const {
        return elem != nullptr && elem->AttrTable() != nullptr ? elem->GetAttr(type_.Name())
                                                               : znAtDataPtr();
    }
    bool Has(const znElem* elem) const { return static_cast<bool>(Value(elem)); }

    // Both elements carry a value and the values agree.
    bool Agree(const znElem* a, const znElem* b) const {
        znAtDataPtr va = Value(a);
        znAtDataPtr vb = Value(b);
        return va && vb && va->IsEqual(*vb) != 0;
    }

    // Every Euler operation asks this of each element it touches, for every type: the
    // test for an attribute table stays inline, ahead of the call that looks further.
    void Remove(znElem* elem) const {
        if (elem != nullptr && elem->AttrTable() != nullptr) RemoveFromTable(elem);
    }

    // The same object, not a clone: the two elements share it until one of them changes.
    void Copy(const znElem* from, znElem* to) const {
        if (to == nullptr || from == nullptr || from->AttrTable() == nullptr) return;
        if (!Admits(to->Type())) return;
        if (znAtDataPtr v = Value(from)) to->SetAttr(v.Get());
    }

    // Copies the value, or removes the target's when the source has none.
    void CopyOrRemove(const znElem* from, znElem* to) const {
        if (Has(from))
            Copy(from, to);
        else
            Remove(to);
    }

    void Move(znElem* from, znElem* to) const {
        if (from == nullptr || to == nullptr || from->AttrTable() == nullptr) return;
        if (!Admits(from->Type())) return;
        znAtDataPtr v = Value(from);
        if (!v) return;
        from->RemoveAttr(type_.Name());
        to->SetAttr(v.Get());
    }

    // Of two elements that become one, the survivor keeps its value only when the other
    // agrees with it.
    void KeepIfAgreed(znElem* survivor, const znElem* other) const {
        if (survivor == nullptr || survivor->AttrTable() == nullptr) return;
        if (!Agree(survivor, other)) RemoveFromTable(survivor);
    }

  private:
    void RemoveFromTable(znElem* elem) const {
        if (!Admits(elem->Type()) || !Has(elem)) return;
        elem->RemoveAttr(type_.Name());
    }

    const znAtData& type_;
    std::uint32_t mask_;
};

znEdge* EdgeOf(const znHalfEdge* h) {
    return h != nullptr ? h->Edge() : nullptr;
}
znFace* FaceOf(const znHalfEdge* h) {
    return h != nullptr ? h->Face() : nullptr;
}
znLoop* LoopOf(const znHalfEdge* h) {
    return h != nullptr ? h->Loop() : nullptr;
}
znVertex* VertexOf(const znHalfEdge* h) {
    return h != nullptr ? h->Vertex() : nullptr;
}
znShell* ShellOf(const znVertex* v) {
    return v != nullptr ? v->Shell() : nullptr;
}
znShell* ShellOf(const znFace* f) {
    return f != nullptr ? f->Shell() : nullptr;
}

}  // namespace

void znAtData::BeforeKvfs(znHalfEdge* h) {
    if (h == nullptr) return;
    const Carrier c(*this);
    c.Remove(ShellOf(VertexOf(h)));
    c.Remove(FaceOf(h));
    c.Remove(LoopOf(h));
    c.Remove(h);
    c.Remove(VertexOf(h));
}

void znAtData::BeforeKillSs(znHalfEdge* h) {
    BeforeKvfs(h);
}

void znAtData::BeforeKillCs(znHalfEdge* h) {
    BeforeKvfs(h);
}

void znAtData::BeforeKev(znHalfEdge* h) {
    if (h == nullptr) return;
    const Carrier c(*this);
    c.Remove(EdgeOf(h));
    c.Remove(h);
    c.Remove(h->Mate());
    c.Remove(VertexOf(h));
}

void znAtData::AfterMve(znHalfEdge* h, int b, int cDegen) {
    if (h == nullptr) return;
    const Carrier c(*this);
    znHalfEdge* p = h->Prev();
    if (b == cDegen)
        c.Copy(EdgeOf(p), EdgeOf(h));
    else if (b)
        c.Move(EdgeOf(p), EdgeOf(h));
    znHalfEdge* m = h->Mate();
    if (m == nullptr || !c.Admits(ZN_KIND_HALF_EDGE)) return;
    if (b == cDegen) {
        c.Move(m->Next(), m);
    } else if (b) {
        c.Move(m->Next(), m);
        c.Move(p, h);
    }
}

void znAtData::BeforeKve(znHalfEdge* e, int b, int cDegen) {
    if (e == nullptr) return;
    const Carrier c(*this);
    znEdge* l = EdgeOf(e->Prev());
    znEdge* f = EdgeOf(e);
    if (c.Admits(ZN_KIND_EDGE)) {
        if (b == cDegen)
            c.KeepIfAgreed(l, f);
        else if (b)
            c.CopyOrRemove(f, l);
        c.Remove(f);
    }
    znHalfEdge* m = e->Mate();
    if (c.Admits(ZN_KIND_HALF_EDGE)) {
        if (m != nullptr) {
            if (b == cDegen) {
                c.Copy(m, m->Next());
            } else if (b) {
                c.Move(m, m->Next());
                c.Move(e, e->Prev());
            }
        }
        c.Remove(m);
        c.Remove(e);
    }
    c.Remove(VertexOf(e));
}

void znAtData::AfterSvme(znHalfEdge* x, znHalfEdge* y) {
    Carrier(*this).Copy(VertexOf(y), VertexOf(x));
}

void znAtData::BeforeJvke(znHalfEdge* a, znHalfEdge* b) {
    const Carrier c(*this);
    c.Remove(EdgeOf(a));
    c.Remove(a);
    c.Remove(b);
    if (c.Admits(ZN_KIND_VERTEX)) {
        c.KeepIfAgreed(VertexOf(b), VertexOf(a));
        c.Remove(VertexOf(a));
    }
}

void znAtData::AfterMef(znHalfEdge* d, znHalfEdge* f, int c1, int c2) {
    if (d == nullptr || f == nullptr) return;
    const Carrier c(*this);
    if (c1 == c2)
        c.Copy(FaceOf(d), FaceOf(f));
    else if (c1)
        c.Move(FaceOf(d), FaceOf(f));
    if (c1 != c2 && c.Admits(ZN_KIND_EDGE)) {
        znHalfEdge* g = c1 ? d->Next() : f->Next();
        if (EdgeOf(g) != EdgeOf(d)) c.Copy(EdgeOf(g), EdgeOf(d));
    }
    if (c.Admits(ZN_KIND_HALF_EDGE)) {
        if (c1 && !c2 && d->Next() != d) c.Move(d->Next(), f);
        if (c2 && !c1 && f->Next() != f) c.Move(f->Next(), d);
    }
}

void znAtData::BeforeKef(znHalfEdge* s, znHalfEdge* q, int c1, int c2) {
    if (s == nullptr || q == nullptr) return;
    const Carrier c(*this);
    znFace* fs = FaceOf(s);
    znFace* fq = FaceOf(q);
    if (c.Admits(ZN_KIND_FACE)) {
        if (c1 == c2)
            c.KeepIfAgreed(fs, fq);
        else if (c1)
            c.CopyOrRemove(fq, fs);
        c.Remove(fq);
    }
    c.Remove(LoopOf(q));
    if (c.Admits(ZN_KIND_EDGE)) {
        if (c1 != c2) {
            znHalfEdge* g = c1 ? s->Next() : q->Next();
            if (EdgeOf(g) != EdgeOf(s)) c.KeepIfAgreed(EdgeOf(g), EdgeOf(s));
        }
        c.Remove(EdgeOf(s));
    }
    if (c.Admits(ZN_KIND_HALF_EDGE)) {
        if (c1 && !c2 && s->Next() != s) c.CopyOrRemove(q, s->Next());
        if (c2 && !c1 && q->Next() != q) c.CopyOrRemove(s, q->Next());
        c.Remove(s);
        c.Remove(q);
    }
}

void znAtData::BeforeKemr(znHalfEdge* s, znHalfEdge* p) {
    const Carrier c(*this);
    c.Remove(EdgeOf(s));
    c.Remove(s);
    c.Remove(p);
}

void znAtData::BeforeMekr(znHalfEdge*, znHalfEdge* b) {
    Carrier(*this).Remove(LoopOf(b));
}

void znAtData::BeforeKfmrh(znFace* face, znLoop* loop) {
    if (face == nullptr || loop == nullptr) return;
    const Carrier c(*this);
    znFace* g = loop->Face();
    if (g == nullptr) return;
    znShell* sf = ShellOf(face);
    znShell* sg = ShellOf(g);
    if (c.Admits(ZN_KIND_SHELL) && sf != sg && c.Has(sg)) {
        if (c.Has(sf) && !c.Agree(sf, sg)) c.Remove(sf);
        c.Remove(sg);
    }
    if (c.Admits(ZN_KIND_FACE) && c.Has(g)) {
        if (c.Has(face) && !c.Agree(face, g)) c.Remove(face);
        c.Remove(g);
    }
}

void znAtData::AfterMfkrh(znFace* face, znLoop* loop) {
    if (face == nullptr || loop == nullptr) return;
    const Carrier c(*this);
    znFace* g = loop->Face();
    znShell* sn = ShellOf(face);
    znShell* sg = ShellOf(g);
    if (sn != sg) c.Copy(sn, sg);
    c.Copy(face, g);
}

void znAtData::AfterCopyShell(znShell* shell, znShell* copy) {
    if (shell == nullptr || copy == nullptr) return;
    Carrier(*this).Copy(shell, copy);
}

void znAtData::BeforeKillShell(znShell* shell) {
    Carrier(*this).Remove(shell);
}

void znAtData::BeforeKillGroup(znGroup* group) {
    Carrier(*this).Remove(group);
}
