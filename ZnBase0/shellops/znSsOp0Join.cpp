// Joining chosen pairs of open half-edges: the two ends of each pair meet, the pair
// becomes one edge, and shells that came together or apart are answered in order.
#include <cmath>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "znAtValues.h"
#include "znCurve.h"
#include "znEdge.h"
#include "znElHash.h"
#include "znEps.h"
#include "znError.h"
#include "znEuler.h"
#include "znFace.h"
#include "znHalfEdge.h"
#include "znLoop.h"
#include "znModel.h"
#include "znModuleAccess.h"
#include "znPoint.h"
#include "znShell.h"
#include "znSsOp0.h"
#include "znVertex.h"
#include "znWorld.h"

namespace {

constexpr const char* kUnit = "znSsOp0Gen";
constexpr int kLinePairSizes = 2301;
constexpr int kLinePairTwice = 2302;

znShell* ShellOf(const znHalfEdge* h) {
    return h->Vertex()->Shell();
}

// The ids of the pairs' shells in order of first appearance; the marks that keep repeats
// out are removed again, also when something throws.
znArray<int> PairShellIds(const znArray<znHalfEdge*>& firsts, const znArray<znHalfEdge*>& seconds) {
    char name[16];
    zn_World->MakeTempAttrName("S%", name);
    const znAtDataPtr mark(new znAtInt(name));
    std::vector<znShell*> marked;
    znArray<int> ids;
    const auto offer = [&](const znHalfEdge* h) {
        if (h == nullptr) return;
        znShell* s = ShellOf(h);
        if (s->GetAttr(name)) return;
        s->SetAttr(mark.Get(), 0);
        marked.push_back(s);
        ids.Append(s->Id());
    };
    try {
        for (std::int32_t i = 0; i < firsts.Size(); ++i) {
            offer(firsts[i]);
            offer(seconds[i]);
        }
    } catch (...) {
        for (znShell* s : marked)
            s->RemoveAttr(name, 0);
        throw;
    }
    for (znShell* s : marked)
        s->RemoveAttr(name, 0);
    return ids;
}

// Moves the vertex onto the joint at the given position unless it is there already (within
// a quarter of the distance tolerance). Most sewn vertices are: the joint's point is made
// when the first vertex has to move.
void MoveTo(znVertex* v, std::optional<znPoint>& joint, const znVector& at) {
    if ((v->Position() - at).IsZero(0.25 * zn_Eps->DistTol()) != 0) return;
    if (!joint) joint.emplace().SetPosition(at, 0.0);
    Euler().TiePoint(v, &*joint);
}

int CurveClass(const znEdge* e) {
    const znCurve* c = e->Curve();
    if (c == nullptr || c->IsOwned() != 0) return 1;
    return c->DataClass();
}

// The sewn edge takes a cubic that leaves its ends along the faces on B's side where
// those faces continue smoothly, so that the seam stays smooth there.
void RebuildSeamCurve(znHalfEdge* a, znHalfEdge* b) {
    if (CurveClass(a->Edge()) == 1 && CurveClass(b->Edge()) == 1) return;
    znCurve k;
    a->GetCurve(k);
    znVector p0 = a->Vertex()->Position();
    znVector p3 = a->Next()->Vertex()->Position();
    znVector t0 = p3 - p0;
    znVector t1 = t0;
    k.StartPoint(&p0);
    k.EndPoint(&p3);
    k.StartTangent(&t0);
    k.EndTangent(&t1);

    znHalfEdge* m = b->Mate();
    const bool smoothStart = m->Prev()->Relate(*m, 1) != 0;
    const bool smoothEnd = m->Relate(*m->Next(), 1) != 0;
    if (!smoothStart && !smoothEnd) return;
    znCurve along;
    m->GetCurve(along);
    if (smoothStart) along.StartTangent(&t0);
    if (smoothEnd) along.EndTangent(&t1);

    const znVector cps[4] = {p0, p0 + t0 / 3.0, p3 - t1 / 3.0, p3};
    const double tol = zn_Eps->DistTol();
    const bool straight = ((p0 * 2.0 + p3) / 3.0 - cps[1]).IsZero(tol) != 0 &&
                          ((p0 + p3 * 2.0) / 3.0 - cps[2]).IsZero(tol) != 0;
    // A straight seam is tied as an empty curve: the edge then runs straight between
    // its vertices.
    znCurve seam;
    if (!straight) {
        seam.SetBezier(cps, 0.0);
        if (a->Edge()->FirstHalfEdge() != a) seam = seam.ReversedCopy();
    }
    Euler().TieCurve(a->Edge(), &seam);
}

// The kill below folds the thin face between A and B into B's surfaced face, which the
// Euler module allows only where that face is a sliver: its two sides one curve within
// the curves' own tolerance. Curved sides paired within the sewing tolerance, or chosen
// by hand, may lie farther apart than that between their joined ends; B's side, which the
// kill takes away, then follows the seam's curve first, as straight sides come to run
// along one line once their ends are joined.
void LaySideOnSeam(znHalfEdge* a, znHalfEdge* b) {
    if (a->Next() != b || b->Next() != a) return;
    if (CurveClass(a->Edge()) == 1 && CurveClass(b->Edge()) == 1) return;
    if (b->Face()->IsDegenerate() != 0) return;
    const znCurve* stored = a->Edge()->Curve();
    if (stored == nullptr || stored->IsOwned() != 0) {
        // A straight seam: B's side runs straight between the joined ends too.
        Euler().TieCurve(b->Edge(), nullptr);
        return;
    }
    // Along A, which B's edge runs with where B is its second side.
    znCurve along;
    a->GetCurve(along);
    if (b->Edge()->FirstHalfEdge() == b) along = along.ReversedCopy();
    Euler().TieCurve(b->Edge(), &along);
}

// The inner loops of B's face become faces; a bare one that ended up in a shell of its
// own is put back as a ring of another bare face of the old shell where there is one,
// and any other such shell joins the answer.
void FreeRings(znFace* f, znArray<int>& ids) {
    std::vector<znLoop*> rings;
    for (znLoop* l = f->LoopRing(); l != nullptr; l = l->Next()) {
        if (l != f->OuterLoop()) rings.push_back(l);
    }
    for (znLoop* r : rings) {
        Euler().Mfkrh(r);
        znFace* made = r->Face();
        if (made->Shell() == f->Shell()) continue;
        if (made->Surface() == nullptr) {
            znFace* host = nullptr;
            for (znFace* g = f->Shell()->FaceRing(); g != nullptr && host == nullptr; g = g->Next()) {
                if (g != f && g->Surface() == nullptr) host = g;
            }
            if (host != nullptr) {
                Euler().Kfmrh(host, r);
                continue;
            }
        }
        ids.Append(made->Shell()->Id());
    }
}

// The unit start tangents of the half-edges leaving v, in turning order.
std::vector<znVector> TangentsAround(znVertex* v) {
    std::vector<znVector> out;
    znHalfEdge* const h0 = v->HalfEdge();
    if (h0 == nullptr || h0->Edge() == nullptr) return out;
    znHalfEdge* h = h0;
    do {
        znCurve c;
        h->GetCurve(c);
        znVector t(0, 0, 0);
        c.StartTangent(&t);
        out.push_back(t.Length2() > zn_Eps->DistTol2() ? t / t.Length() : znVector(0, 0, 0));
        h = h->Mate()->Next();
    } while (h != h0);
    return out;
}

// Turns the shell over when more of its extreme vertices say it faces inwards than say
// it faces outwards.
void VoteOrientation(znShell* shell) {
    znVertex* extreme[3] = {nullptr, nullptr, nullptr};
    double best[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    for (znVertex* v = shell->VertexRing(); v != nullptr; v = v->Next()) {
        const znVector& p = v->Position();
        for (int k = 0; k < 3; ++k) {
            if (p[k] > best[k]) {
                best[k] = p[k];
                extreme[k] = v;
            }
        }
    }
    int keep = 0;
    int turn = 0;
    for (int k = 0; k < 3; ++k) {
        if (extreme[k] == nullptr) continue;
        const std::vector<znVector> t = TangentsAround(extreme[k]);
        if (t.size() < 3) continue;
        const znVector n =
            znVector::NewellNormal(t.data(), static_cast<int>(t.size()), nullptr, zn_Eps->DistTol());
        znVector axis(0, 0, 0);
        axis[k] = 1.0;
        const double dot = n * axis;
        if (dot < -0.01) ++keep;
        if (dot > 0.01) ++turn;
    }
    if (keep < turn) Euler().NegateShell(shell);
}

// A shell turned over flips the orientation of every later pair with exactly one side in
// it. Looking at each later pair costs the pairs left, which many small turned shells make
// quadratic; walking the turned shell's half-edges costs its size instead: each side met
// there flips its pair once, so a pair with both sides in the shell comes out as it was.
// The walk gives up, and the caller looks at the pairs, once it grows longer than that.
class TurnedPairs {
  public:
    // False when the walk gave up and nothing was flipped.
    bool FlipAcross(const znShell* turned, std::int32_t i, const znArray<znHalfEdge*>& firsts,
                    const znArray<znHalfEdge*>& seconds, znArray<int>& orientations) {
        if (pairsOf_.empty()) Index(firsts, seconds);
        const std::int64_t left = firsts.Size() - i - 1;
        std::int64_t steps = 0;
        std::vector<std::int32_t> flips;
        for (const znFace* f = turned->FaceRing(); f != nullptr; f = f->Next()) {
            for (const znLoop* l = f->LoopRing(); l != nullptr; l = l->Next()) {
                const znHalfEdge* const h0 = l->FirstHalfEdge();
                const znHalfEdge* h = h0;
                while (h != nullptr) {
                    if (++steps > left) return false;
                    const auto [from, to] = pairsOf_.equal_range(h);
                    for (auto it = from; it != to; ++it) {
                        if (it->second > i) flips.push_back(it->second);
                    }
                    h = h->Next();
                    if (h == h0) break;
                }
            }
        }
        for (const std::int32_t j : flips) {
            if (firsts[j] != nullptr && seconds[j] != nullptr) orientations[j] = 1 - orientations[j];
        }
        return true;
    }

  private:
    void Index(const znArray<znHalfEdge*>& firsts, const znArray<znHalfEdge*>& seconds) {
        pairsOf_.reserve(2 * static_cast<std::size_t>(firsts.Size()));
        for (std::int32_t j = 0; j < firsts.Size(); ++j) {
            if (firsts[j] != nullptr) pairsOf_.emplace(firsts[j], j);
            if (seconds[j] != nullptr) pairsOf_.emplace(seconds[j], j);
        }
    }

    std::unordered_multimap<const znHalfEdge*, std::int32_t> pairsOf_;
};

}  // namespace

znArray<znShell*> znSsOp0::JoinEdgePairs(znArray<znHalfEdge*>& firsts,
                                         znArray<znHalfEdge*>& seconds,
                                         znArray<int>& orientations, double tolerance,
                                         int plainMode, int reversedFound,
                                         znArray<int>* shellIds) {
    znArray<int> collected;
    if (shellIds == nullptr) collected = PairShellIds(firsts, seconds);
    znArray<int>& ids = shellIds != nullptr ? *shellIds : collected;

    TurnedPairs turns;
    for (std::int32_t i = 0; i < firsts.Size(); ++i) {
        znHalfEdge* a = firsts[i];
        znHalfEdge* b = seconds[i];
        if (a == nullptr || b == nullptr) continue;
        if (plainMode != 0 && orientations[i] != 0) {
            znShell* turned = ShellOf(b);
            if (ShellOf(a) == turned) {
                firsts[i] = nullptr;
                seconds[i] = nullptr;
                orientations[i] = 0;
                continue;
            }
            Euler().NegateShell(turned);
            if (!turns.FlipAcross(turned, i, firsts, seconds, orientations)) {
                for (std::int32_t j = i + 1; j < firsts.Size(); ++j) {
                    if (firsts[j] == nullptr || seconds[j] == nullptr) continue;
                    if ((ShellOf(firsts[j]) == turned) != (ShellOf(seconds[j]) == turned))
                        orientations[j] = 1 - orientations[j];
                }
            }
        }

        znVertex* x = a->Vertex();
        znVertex* y = a->Next()->Vertex();
        znVertex* w = b->Vertex();
        znVertex* z = b->Next()->Vertex();
        znHalfEdge* d = b->Next();
        znHalfEdge* p = a->Next();

        znVector q1, q2, unused;
        const int c1 = SewPoint(a, b, tolerance, nullptr, &q1, &unused);
        const int c2 = SewPoint(b, a, tolerance, nullptr, &q2, &unused);
        if (x == y || w == z) q1 = q2 = (q1 + q2) * 0.5;

        std::optional<znPoint> joint1;
        MoveTo(x, joint1, q1);
        MoveTo(z, joint1, q1);
        std::optional<znPoint> joint2;
        MoveTo(w, joint2, q2);
        MoveTo(y, joint2, q2);

        if (c1 == 1) {
            if (p == a && d != b) p = d;
            if (a->Loop() == b->Loop()) {
                Euler().Mef(a, d, nullptr);
            } else {
                if (a->Face() != b->Face()) Euler().Kfmrh(a->Face(), b->Loop());
                Euler().Mekr(a, d, nullptr);
            }
            znHalfEdge* u = d->Prev();
            Euler().Jvke(u->Mate(), u);
        }
        if (a->Next() != b && c2 == 1) {
            Euler().Mef(b, p, nullptr);
            znHalfEdge* u = p->Prev();
            Euler().Jvke(u, u->Mate());
        }

        RebuildSeamCurve(a, b);
        LaySideOnSeam(a, b);
        FreeRings(b->Face(), ids);
        Euler().Kef(b->Mate(), b, nullptr);
    }

    znArray<znShell*> result;
    const znElHash* table = zn_World->CurrentModel()->ElementTable();
    for (std::int32_t i = 0; i < ids.Size(); ++i) {
        znElem* found = table->Find(ZN_KIND_SHELL, ids[i]);
        if (found == nullptr) continue;
        auto* shell = static_cast<znShell*>(found);
        result.Append(shell);
        if (reversedFound != 0) VoteOrientation(shell);
    }
    return result;
}

znArray<znShell*> znSsOp0::PairAndSew(const znArray<znHalfEdge*>& firsts,
                                      const znArray<znHalfEdge*>& seconds) {
    if (firsts.Size() != seconds.Size()) throw znErrInvNumber(kUnit, kLinePairSizes);
    // Joining a pair kills the second's edge: an edge named again, by either side, in
    // this pair or a later one would be met freed.
    std::unordered_set<const znEdge*> edges;
    for (std::int32_t i = 0; i < firsts.Size(); ++i) {
        for (const znHalfEdge* h : {firsts[i], seconds[i]}) {
            if (h != nullptr && !edges.insert(h->Edge()).second)
                throw znErrInvEdSeq(kUnit, kLinePairTwice);
        }
    }
    znArray<znShell*> separated;
    for (std::int32_t i = 0; i < firsts.Size(); ++i) {
        for (znHalfEdge* h : {firsts[i], seconds[i]}) {
            if (h == nullptr) continue;
            SplitPinchedVertex(h->Vertex(), separated);
            SplitPinchedVertex(h->Mate()->Vertex(), separated);
        }
    }
    znArray<znHalfEdge*> a = firsts.Detach();
    znArray<znHalfEdge*> b = seconds.Detach();
    znArray<int> noOrientations;
    return JoinEdgePairs(a, b, noOrientations, zn_Eps->DistTol(), 0, 0, nullptr);
}
