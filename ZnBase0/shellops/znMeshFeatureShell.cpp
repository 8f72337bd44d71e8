// The shell-wide half of the grid recognition: every vertex is classified, decisions that
// contradict a neighbour's are dropped, lone regular vertices are demoted and straight
// chains of valence-6 vertices between regular ones take over their ends' pattern. During
// the propagation a vertex tells which of its spokes are diagonals, and the outer edges of
// triangles that have to merge away from it are tagged.
#include <deque>
#include <vector>

#include "znMeshFeature.h"
#include "znQEMImpl.h"
#include "znShell.h"

namespace {

constexpr std::uint32_t kMark = znMeshFeature::kClassMark;

bool IsRegular(int c) {
    return (c & 0x10) != 0 || c == 32;
}

// Classes that fix the edges round them: the straight-line patterns and the valence-6 pair.
bool FixesEdges(int c) {
    return (c & 0x30) != 0;
}

znHalfEdge* NextSpoke(znHalfEdge* h) {
    return h->Mate()->Next();
}

znHalfEdge* PrevSpoke(znHalfEdge* h) {
    return h->Prev()->Mate();
}

znHalfEdge* TwoAfter(znHalfEdge* h) {
    return NextSpoke(NextSpoke(h));
}

znHalfEdge* Opposite(znHalfEdge* h) {
    return NextSpoke(TwoAfter(h));
}

znHalfEdge* Back3(znHalfEdge* h) {
    return PrevSpoke(PrevSpoke(PrevSpoke(h)));
}

znVertex* FarEnd(const znHalfEdge* h) {
    return h->Mate()->Vertex();
}

bool Contains(const znArray<znHalfEdge*>& list, const znHalfEdge* h) {
    for (std::int32_t i = 0; i < list.Size(); ++i)
        if (list[i] == h) return true;
    return false;
}

bool Marked(const znElem* e) {
    return qem::IsMarked(e, kMark);
}

}  // namespace

int znMeshFeature::ClassOf(const znVertex* v) const {
    return HasTag(v) ? GetTag(v) : 0;
}

void znMeshFeature::ClassifyShell(znShell* shell, int mode) {
    std::vector<znVertex*> vertices;
    for (znVertex* v = shell->VertexRing(); v != nullptr; v = v->Next()) vertices.push_back(v);

    for (znVertex* v : vertices) {
        std::int32_t n = 0;
        znHalfEdge* spokes[8] = {};
        std::int32_t values[8] = {};
        const int c = ClassifyVertex(v, &n, spokes, values);
        if (c != 0 && c != 128)
            for (int i = 0; i < n; ++i) SetSpoke(spokes[i], values[i]);
        SetTag(v, c);
    }
    if (mode == 2) return;

    for (znVertex* v : vertices) {
        if (!IsRegular(ClassOf(v))) continue;
        std::vector<znHalfEdge*> entries;
        qem::ForOutgoing(v, [&](znHalfEdge* h) {
            if (h->Edge() == nullptr) return;
            if (GetSpoke(h) == 1) {
                entries.push_back(h);
                return;
            }
            znHalfEdge* t = NextSpoke(h);
            if (GetSpoke(t) == -1) entries.push_back(t->Next());
        });
        const auto n = static_cast<int>(entries.size());
        for (int j = 0; j < n; ++j)
            MarkConflicts(v, entries[static_cast<std::size_t>(j)],
                          entries[static_cast<std::size_t>((j + 1) % n)],
                          entries[static_cast<std::size_t>((j + n - 1) % n)]);
    }
    for (znVertex* v : vertices) {
        if (!Marked(v)) continue;
        v->ClearFlags(kMark);
        const int c = ClassOf(v);
        SetTag(v, (c & 0x10) != 0 ? 0 : c == 32 ? 33 : 128);
    }
    if (mode == 3) return;

    for (znVertex* v : vertices) {
        const int c = ClassOf(v);
        if (!IsRegular(c)) continue;
        bool alone = true;
        qem::ForOutgoing(v, [&](znHalfEdge* h) {
            if (h->Edge() != nullptr && IsRegular(ClassOf(FarEnd(h)))) alone = false;
        });
        if (alone) SetTag(v, (c & 0x10) != 0 ? 0 : 33);
    }
    if (mode == 4) return;

    for (znVertex* v : vertices) {
        znArray<znHalfEdge*> d;
        if (CollectDiagonals(v, d) != 32 || d.Size() < 2) continue;
        ExtendChain(d[0], d[1]);
    }
    for (znVertex* v : vertices) {
        if (!Marked(v)) continue;
        v->ClearFlags(kMark);
        const int c = ClassOf(v);
        if ((c & 0x10) != 0)
            SetTag(v, 0);
        else if (c == 32)
            SetTag(v, 33);
        else if (c == 33 || c == 64 || c == 65)
            SetTag(v, 128);
    }
    for (znEdge* e = shell->EdgeRing(); e != nullptr; e = e->Next()) e->ClearFlags(kMark);
}

void znMeshFeature::ExtendChain(znHalfEdge* d0, znHalfEdge* d1) {
    znHalfEdge* const start[2] = {NextSpoke(d0), TwoAfter(d1)};
    std::deque<znHalfEdge*> chain;
    for (int c = 0; c < 2; ++c) {
        znHalfEdge* w = start[c];
        if (Marked(w->Edge())) continue;
        for (;;) {
            if (c == 0)
                chain.push_front(w->Mate());
            else
                chain.push_back(w);
            w->Edge()->OrFlags(kMark);
            const int far = ClassOf(FarEnd(w));
            if (far == 0 || (far & 0x10) != 0) break;
            // The straight continuation through a valence-6 vertex.
            w = Back3(w->Mate());
            if (w->Edge() == nullptr || Marked(w->Edge())) break;
        }
    }
    if (chain.empty()) return;

    const auto m = static_cast<int>(chain.size());
    const auto at = [&](int i) { return chain[static_cast<std::size_t>(i)]; };
    const auto chainVertex = [&](int i) { return i < m ? at(i)->Vertex() : FarEnd(at(m - 1)); };
    // The spokes of v_i beside the chain's incoming edge: the diagonals that flank it.
    const auto flankA = [&](int i) { return at(i - 1)->Next(); };
    const auto flankB = [&](int i) { return PrevSpoke(at(i - 1)->Mate()); };
    bool ok = true;
    for (int i = 0; i <= m && ok; ++i) {
        const int c = ClassOf(chainVertex(i));
        if ((c & 0x40) != 0) {
            ok = false;
        } else if (i == 0) {
            if (FixesEdges(c)) ok = GetSpoke(at(0)) == -1;
        } else if (i < m) {
            if ((c & 0x20) != 0)
                ok = GetSpoke(at(i - 1)->Mate()) == -1 && GetSpoke(at(i)) == -1 &&
                     GetSpoke(flankA(i)) == 1 && GetSpoke(flankB(i)) == 1;
        } else {
            if (FixesEdges(c)) ok = GetSpoke(at(m - 1)->Mate()) == -1;
            if (ok && (c & 0x10) != 0) ok = GetSpoke(flankA(m)) == 1 && GetSpoke(flankB(m)) == 1;
        }
    }
    if (!ok) {
        for (int i = 0; i <= m; ++i) chainVertex(i)->OrFlags(kMark);
        return;
    }
    for (int i = 1; i < m; ++i) {
        znVertex* inner = chainVertex(i);
        SetTag(inner, 32);
        znHalfEdge* const a = flankA(i);
        znHalfEdge* const b = flankB(i);
        qem::ForOutgoing(inner, [&](znHalfEdge* h) {
            if (h->Edge() != nullptr) SetSpoke(h, h == a || h == b ? 1 : -1);
        });
    }
}

void znMeshFeature::MarkConflicts(znVertex* v, znHalfEdge* e, znHalfEdge* en, znHalfEdge* ep) {
    znHalfEdge* const m = e->Mate();
    const bool spoke = e->Vertex() == v;
    struct Probe {
        znVertex* at;
        znHalfEdge* keeps;        // its own half-edge along e, or null
        znHalfEdge* sides[2];     // its other edges in the two triangles beside e
        znHalfEdge* neighbour;    // the entry a valence-6 line vertex compares with
    };
    Probe probes[3];
    if (spoke) {
        probes[0] = {m->Prev()->Vertex(), nullptr, {m->Next()->Mate(), m->Prev()}, en};
        probes[1] = {m->Vertex(), m, {m->Prev()->Mate(), e->Next()}, nullptr};
        probes[2] = {e->Prev()->Vertex(), nullptr, {e->Prev(), e->Next()->Mate()}, ep};
    } else {
        probes[0] = {e->Vertex(), e, {e->Prev()->Mate(), m->Next()}, en};
        probes[1] = {m->Prev()->Vertex(), nullptr, {m->Next()->Mate(), m->Prev()}, nullptr};
        probes[2] = {m->Vertex(), m, {m->Prev()->Mate(), e->Next()}, ep};
    }
    for (const Probe& p : probes) {
        const int c = ClassOf(p.at);
        bool conflict = false;
        if (FixesEdges(c)) {
            conflict = (p.keeps != nullptr && GetSpoke(p.keeps) == -1) || GetSpoke(p.sides[0]) == 1 ||
                       GetSpoke(p.sides[1]) == 1;
        } else if ((c & 0x40) != 0 && p.neighbour != nullptr) {
            conflict = (p.neighbour->Vertex() == v) == spoke;
        }
        if (!conflict) continue;
        v->OrFlags(kMark);
        p.at->OrFlags(kMark);
    }
}

int znMeshFeature::CollectDiagonals(znVertex* v, znArray<znHalfEdge*>& out) {
    out = znArray<znHalfEdge*>();
    const int c = ClassOf(v);
    if (c == 0 || c == 128 || c == 65) return c;
    qem::ForOutgoing(v, [&](znHalfEdge* h) {
        if (h->Edge() != nullptr && GetSpoke(h) == 1) out.Append(h);
    });
    const std::int32_t n = out.Size();
    if (c == 18 && n == 3) {
        znHalfEdge* const d0 = out[0];
        znHalfEdge* const d1 = out[1];
        znHalfEdge* const d2 = out[2];
        // Each of the first two is followed two spokes later by the next.
        if (d0 != TwoAfter(d2)) return c;
        if (d1 == TwoAfter(d0) && d2 == TwoAfter(d1)) return c;
        if (d1 == TwoAfter(d0)) {
            out[0] = d2;
            out[1] = d0;
            out[2] = d1;
        } else {
            out[0] = d1;
            out[1] = d2;
            out[2] = d0;
        }
        return c;
    }
    const bool pairs = c == 32 || c == 33 || (c == 20 && (n == 2 || n >= 4));
    if (pairs && n >= 2 && out[1] != TwoAfter(out[0])) {
        znHalfEdge* const t = out[0];
        out[0] = out[1];
        out[1] = t;
    }
    return c;
}

int znMeshFeature::PlanVertex(znVertex* v, znArray<znHalfEdge*>& out) {
    out = znArray<znHalfEdge*>();
    const int c = ClassOf(v);
    if (IsRegular(c)) return CollectDiagonals(v, out);
    if (c != 64 && c != 65) return c;

    int tagged = 0;
    znHalfEdge* a[2] = {};
    std::vector<znHalfEdge*> kept;
    qem::ForOutgoing(v, [&](znHalfEdge* h) {
        if (h->Edge() == nullptr || !HasTag(h->Edge())) return;
        if (GetTag(h->Edge()) != 0) {
            if (tagged < 2) a[tagged] = h;
            ++tagged;
        } else {
            kept.push_back(h);
        }
    });
    znHalfEdge* pair[2] = {};
    if (tagged == 1) {
        pair[0] = a[0];
        pair[1] = Opposite(a[0]);
    } else if (tagged == 2) {
        if (a[1] == Opposite(a[0])) {
            pair[0] = a[0];
            pair[1] = a[1];
        }
    } else if (tagged == 0 && kept.size() >= 2 && kept.size() <= 4) {
        znHalfEdge* ka = nullptr;
        znHalfEdge* kb = nullptr;
        // Two of three kept spokes that are no opposite pair's leftover.
        const auto three = [&](znHalfEdge* k0, znHalfEdge* k1, znHalfEdge* k2) {
            if (Opposite(k2) == k0 || Opposite(k2) == k1) {
                ka = k0;
                kb = k1;
            } else if (Opposite(k1) == k0) {
                ka = k0;
                kb = k2;
            }
        };
        const std::vector<znHalfEdge*>& k = kept;
        if (k.size() == 2) {
            ka = k[0];
            kb = k[1];
        } else if (k.size() == 3) {
            three(k[0], k[1], k[2]);
        } else {
            const znHalfEdge* o3 = Opposite(k[3]);
            const znHalfEdge* o2 = Opposite(k[2]);
            if (o3 == k[0] || o3 == k[1] || o3 == k[2])
                three(k[0], k[1], k[2]);
            else if (o2 == k[0] || o2 == k[1])
                three(k[0], k[1], k[3]);
            else if (Opposite(k[1]) == k[0])
                three(k[0], k[3], k[2]);
        }
        if (ka != nullptr) {
            // The opposite pair placed symmetrically to the two kept spokes.
            if (kb == NextSpoke(ka)) {
                pair[0] = PrevSpoke(ka);
                pair[1] = NextSpoke(kb);
            } else if (ka == NextSpoke(kb)) {
                pair[0] = PrevSpoke(kb);
                pair[1] = NextSpoke(ka);
            } else if (kb == TwoAfter(ka)) {
                pair[0] = NextSpoke(ka);
                pair[1] = Opposite(pair[0]);
            } else if (ka == TwoAfter(kb)) {
                pair[0] = NextSpoke(kb);
                pair[1] = Opposite(pair[0]);
            }
        }
    }
    if (pair[0] != nullptr && GetSpoke(pair[0]) > 0 && GetSpoke(pair[1]) > 0) {
        out.Append(pair[0]);
        out.Append(pair[1]);
        return c;
    }
    return c == 65 ? c : -1;
}

void znMeshFeature::MarkOuterEdges(int c, znVertex* v, const znArray<znHalfEdge*>& d) {
    if (c == 0 || c == 33 || c == 128) return;
    std::vector<znHalfEdge*> q;
    qem::ForOutgoing(v, [&](znHalfEdge* h) {
        if (h->Edge() != nullptr) q.push_back(h);
    });
    const auto n = q.size();
    const auto line = [this](const znVertex* w) { return (ClassOf(w) & 0x40) != 0; };
    for (std::size_t i = 0; i < n; ++i) {
        znHalfEdge* const qi = q[i];
        znHalfEdge* const qn = q[(i + 1) % n];
        if (qn != NextSpoke(qi)) continue;
        znHalfEdge* const outer = qn->Next();
        if (outer->Next()->Next() != qn || outer->Edge() == nullptr || HasTag(outer->Edge())) continue;
        const bool a = line(FarEnd(qi));
        const bool b = line(FarEnd(qn));
        if ((c & 0x40) != 0 ? !(a && b) : !(a || b)) continue;
        SetTag(outer->Edge(), !Contains(d, qi) && !Contains(d, qn) ? 1 : 0);
    }
}
