// The edge entries, which pick the Euler operator that makes or kills one edge from where
// its half-edges lie, and the interface defaults of the Euler operators for modules that do
// not provide them.
#include "znBasic.h"
#include "znEdge.h"
#include "znEuler0.h"
#include "znEuler0TopoImpl.h"
#include "znFace.h"
#include "znHalfEdge.h"
#include "znLoop.h"
#include "znPoint.h"
#include "znShape.h"
#include "znShell.h"
#include "znSurface.h"
#include "znVertex.h"

using namespace eutopo;

namespace {

[[noreturn]] void NotProvided(int line) {
    throw znErrNoModule("znEuler", line);
}

znPoint EndPointOf(const znCurve& c, int side) {
    znVector at;
    if (side == 1)
        c.StartPoint(&at);
    else
        c.EndPoint(&at);
    znPoint p;
    p.SetPosition(at, c.Tolerance());
    return p;
}

znShell* ShellOf(const znHalfEdge* he) {
    return he->Vertex()->Shell();
}

int LoopCount(const znFace* face) {
    int n = 0;
    const znLoop* head = face->LoopRing();
    const znLoop* l = head;
    do {
        ++n;
        l = static_cast<const znLoop*>(l->RingNext());
    } while (l != head);
    return n;
}

void Clear(znHalfEdge** out1, znHalfEdge** out2) {
    if (out1 != nullptr) *out1 = nullptr;
    if (out2 != nullptr) *out2 = nullptr;
}

void Set(znHalfEdge** out, znHalfEdge* he) {
    if (out != nullptr) *out = he;
}

}  // namespace

// ---- interface defaults ---------------------------------------------------------------------

void znEuler::Mev(znHalfEdge*, const znPoint*, const znCurve*) {
    NotProvided(311);
}
void znEuler::Kev(znHalfEdge*, znPoint*, znCurve*) {
    NotProvided(312);
}
void znEuler::Mve(znHalfEdge*, const znPoint*) {
    NotProvided(313);
}
void znEuler::Kve(znHalfEdge*, znPoint*) {
    NotProvided(314);
}
void znEuler::Svme(znHalfEdge*, znHalfEdge*) {
    NotProvided(315);
}
void znEuler::Jvke(znHalfEdge*, znHalfEdge*) {
    NotProvided(316);
}
void znEuler::Mef(znHalfEdge*, znHalfEdge*, const znCurve*) {
    NotProvided(317);
}
void znEuler::Kef(znHalfEdge*, znHalfEdge*, znCurve*) {
    NotProvided(318);
}
void znEuler::Kemr(znHalfEdge*, znHalfEdge*, znCurve*) {
    NotProvided(319);
}
void znEuler::Mekr(znHalfEdge*, znHalfEdge*, const znCurve*) {
    NotProvided(320);
}
void znEuler::Kfmrh(znFace*, znLoop*) {
    NotProvided(321);
}
znFace* znEuler::Mfkrh(znLoop*) {
    NotProvided(322);
}
void znEuler::Ringmv(znLoop*, znLoop*) {
    NotProvided(323);
}
void znEuler::Xchghf(znEdge*) {
    NotProvided(324);
}
int znEuler::MakeEdge(znHalfEdge*, znHalfEdge*, const znCurve*, znHalfEdge**, znHalfEdge**, int,
                      int) {
    NotProvided(360);
}
int znEuler::KillEdge(znHalfEdge*, znHalfEdge*, znCurve*, znHalfEdge**, znHalfEdge**) {
    NotProvided(361);
}

// ---- MakeEdge -------------------------------------------------------------------------------

int znEuler0::MakeEdge(znHalfEdge* a, znHalfEdge* b, const znCurve* c, znHalfEdge** out1,
                       znHalfEdge** out2, int csKind, int ssKind) {
    Clear(out1, out2);
    Require((a == nullptr || IsCurrent(a)) && (b == nullptr || IsCurrent(b)), 2469);
    Require(a == nullptr || b == nullptr || ShellOf(a) == ShellOf(b), 2474);
    RequireFinite(c);
    Require(
        (a != nullptr && b != nullptr) || (c != nullptr && (c->IsOwned() || c->Data() != nullptr)),
        2479);
    // Owned, empty and line curves say where the edge goes but are not kept.
    const znCurve* kept =
        c != nullptr && !c->IsOwned() && c->Data() != nullptr && c->DataClass() != 1 ? c : nullptr;

    if (a != nullptr && b != nullptr) {
        if (a->Loop() == b->Loop()) {
            Mef(a, b, kept);
            Set(out1, b->Prev());
            Set(out2, b->Prev()->Mate());
            return 1;
        }
        if (a->Face() == b->Face()) {
            Mekr(a, b, kept);
            Set(out1, b->Prev());
            Set(out2, a->Prev());
            return 1;
        }
        return 0;
    }
    if (a != nullptr) {
        const znPoint end = EndPointOf(*c, 2);
        Mev(a, &end, kept);
        Set(out1, a->Prev()->Mate());
        Set(out2, a->Prev());
        return 1;
    }
    if (b != nullptr) {
        const znPoint start = EndPointOf(*c, 1);
        if (kept != nullptr) {
            const znCurve reversed = kept->ReversedCopy();
            Mev(b, &start, &reversed);
        } else {
            Mev(b, &start, nullptr);
        }
        Set(out1, b->Prev());
        Set(out2, b->Prev()->Mate());
        return 1;
    }
    Require((csKind == -1) != (ssKind == -1), 2489);
    // The shell is made before the edge: a curve the edge would refuse is refused first.
    if (kept != nullptr) {
        Require(kept->Data()->SpaceType() == znGeomData::kSpace3D, 1670);
        Require(kept->DataClass() == 2 || (kept->DataClass() == 3 && HigherLevelCurrent()), 1678);
    }
    znPoint start = EndPointOf(*c, 1);
    const znPoint end = EndPointOf(*c, 2);
    znHalfEdge* h = ssKind != -1 ? MakeSs(ssKind, &start, nullptr) : MakeCs(csKind, &start);
    Mev(h, &end, kept);
    Set(out1, h);
    Set(out2, h->Next());
    return 1;
}

// ---- KillEdge -------------------------------------------------------------------------------

int znEuler0::KillEdge(znHalfEdge* he, znHalfEdge* o, znCurve* curve, znHalfEdge** out1,
                       znHalfEdge** out2) {
    Clear(out1, out2);
    Require(IsCurrent(he) && IsCurrent(o), 2614);
    Require(he != o, 2618);
    Require(he->Edge() != nullptr && o->Edge() == he->Edge(), 2622);
    znCurve oriented;
    he->GetCurve(oriented);

    const bool oFollows = he->Next() == o;
    const bool heFollows = o->Next() == he;
    if (oFollows && heFollows) {
        znFace* face = he->Face();
        znShell* shell = ShellOf(he);
        const bool outer = he->Loop() == face->OuterLoop();
        const int loops = LoopCount(face);
        if (face->Surface() != nullptr && outer && loops > 1) return 0;
        // What the strut leaves is a shell of one vertex, which only goes with its shape
        // element; a shell the kill could not finish is not started on.
        if (shell->Shape() == nullptr || shell->Group() != nullptr) return 0;
        if (curve != nullptr) *curve = oriented;
        Kev(o, nullptr, nullptr);
        if (loops > 1) {
            if (outer) {
                znLoop* other = face->LoopRing();
                if (other == he->Loop()) other = static_cast<znLoop*>(other->RingNext());
                Ringmv(he->Loop(), other);
            }
            Mfkrh(he->Loop());
        }
        if (he->Face()->Surface() != nullptr) DoDetachSurface(he->Face());
        if (ShellOf(he)->Shape()->Type() == ZN_KIND_SS)
            KillSs(he, nullptr, nullptr, nullptr);
        else
            KillCs(he, nullptr, nullptr);
        return 1;
    }
    if (oFollows) {
        if (curve != nullptr) *curve = oriented;
        znHalfEdge* next = o->Next();
        Kev(o, nullptr, nullptr);
        Set(out1, next);
        return 1;
    }
    if (heFollows) {
        if (curve != nullptr) *curve = oriented;
        znHalfEdge* next = he->Next();
        Kev(he, nullptr, nullptr);
        Set(out2, next);
        return 1;
    }
    if (he->Loop() == o->Loop()) {
        if (curve != nullptr) *curve = oriented;
        znHalfEdge* n1 = o->Next();
        znHalfEdge* n2 = he->Next();
        Kemr(he, o, nullptr);
        Set(out1, n1);
        Set(out2, n2);
        return 1;
    }
    if (he->Loop() != he->Face()->OuterLoop() && o->Loop() != o->Face()->OuterLoop()) return 0;
    const bool heAlone = he->Next() == he;
    const bool oAlone = o->Next() == o;
    if (curve != nullptr) *curve = oriented;
    if (!heAlone && !oAlone) {
        znHalfEdge* n1 = o->Next();
        znHalfEdge* n2 = he->Next();
        Kef(he, o, nullptr);
        Set(out1, n1);
        Set(out2, n2);
    } else if (oAlone) {
        znHalfEdge* n = he->Next();
        Kef(he, o, nullptr);
        Set(out1, n);
        Set(out2, n);
    } else {
        znHalfEdge* n = o->Next();
        Kef(o, he, nullptr);
        Set(out1, n);
        Set(out2, n);
    }
    return 1;
}
