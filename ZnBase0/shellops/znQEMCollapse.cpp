// The quadric reducer's collapse of one chain: each edge in turn onto its collapse point,
// with the texture coordinates, the input-vertex links, the merged quadric and the
// candidates around it kept right, and the one- and two-sided faces and dangling edges the
// collapse leaves removed.
#include <algorithm>
#include <vector>

#include "znEps.h"
#include "znEuler.h"
#include "znModuleAccess.h"
#include "znPoint.h"
#include "znQEMImpl.h"
#include "znQEMReduce.h"
#include "znQEMTree.h"
#include "znShell.h"
#include "znSurface.h"

namespace {

const znVector kNoCoord(0.0, 0.0, 1.0);

bool Valid(const znVector& t) {
    return t.GetZ() == 0.0;
}

// The seam flags of the edges around v, from h on in rotation order.
std::vector<int> SeamsAround(znHalfEdge* h0) {
    std::vector<int> seams;
    znHalfEdge* h = h0;
    do {
        seams.push_back(znIsSeamEdge(h->Edge()));
        h = h->Mate()->Next();
    } while (h != h0);
    return seams;
}

}  // namespace

znVector znQEMReduce::TexCoordAt(znHalfEdge* h, const znVector& p) {
    // A corner's coordinate, or none; an invalid one is taken off the corner.
    const auto read = [](znHalfEdge* c, znVector& t) {
        if (!qem::Get(c, "H@TxtCrd", t)) return false;
        if (Valid(t)) return true;
        c->RemoveAttr("H@TxtCrd", 0);
        return false;
    };
    znVector tA, tB;
    if (!read(h, tA)) return kNoCoord;
    znHalfEdge* n = h->Next();
    if (!read(n, tB)) return kNoCoord;
    const znVector A = h->Vertex()->Position();
    const znVector B = n->Vertex()->Position();
    znVector G, tG;
    if (h->Next()->Next()->Next() == h) {
        G = h->Prev()->Vertex()->Position();
        if (!qem::Get(h->Prev(), "H@TxtCrd", tG)) tG = kNoCoord;
        tG.Z() = 0.0;
    } else {
        int count = 0;
        bool complete = true;
        qem::ForLoop(h, [&](znHalfEdge* k) {
            G += k->Vertex()->Position();
            znVector t;
            if (!qem::Get(k, "H@TxtCrd", t) || !Valid(t)) complete = false;
            tG += znVector(t.GetX(), t.GetY(), 0.0);
            ++count;
        });
        if (!complete) return kNoCoord;
        G /= static_cast<double>(count);
        tG /= static_cast<double>(count);
    }
    double s = 0.0, t = 0.0;
    if ((p - G).ClosestLinePoints(A - G, B - G, s, t, zn_Eps->DistTol(), zn_Eps->RelTol()) != 0)
        return tG + (tA - tG) * s + (tB - tG) * t;
    return (tA + tB) * 0.5;
}

void znQEMReduce::UpdateTexCoords(znHalfEdge* h1, znHalfEdge* h2, const znVector& p) {
    if (!texCoordType_) return;
    znVector T1 = TexCoordAt(h1, p);
    znVector T2 = TexCoordAt(h2, p);
    const bool v1 = Valid(T1);
    const bool v2 = Valid(T2);
    if (v1 && v2 && znIsSeamEdge(h1->Edge()) == 0) T1 = T2 = (T1 + T2) * 0.5;
    if (!v1 && !v2) return;
    const std::vector<int> S1 = SeamsAround(h1);
    const std::vector<int> S2 = SeamsAround(h2);
    // Spreads the coordinate over the corners at both vertices on h's side of the merged
    // vertex, up to the first seam each way.
    const auto spread = [this](znHalfEdge* h, znHalfEdge* other, const std::vector<int>& own,
                               const std::vector<int>& far, const znVector& T) {
        znAtDataPtr value = texCoordType_->Clone();
        value->SetValues(&T, 1);
        h->SetAttr(value.Get(), 0);
        znHalfEdge* g = h->Prev()->Mate();
        int k = static_cast<int>(own.size()) - 1;
        while (g != h && k >= 0 && own[static_cast<std::size_t>(k)] == 0) {
            g->SetAttr(value.Get(), 0);
            g = g->Prev()->Mate();
            --k;
        }
        h->Next()->SetAttr(value.Get(), 0);
        g = h->Next()->Mate()->Next();
        k = 1;
        while (g != other && k < static_cast<int>(far.size()) &&
               far[static_cast<std::size_t>(k)] == 0) {
            g->SetAttr(value.Get(), 0);
            g = g->Mate()->Next();
            ++k;
        }
    };
    if (v1) spread(h1, h2, S1, S2, T1);
    if (v2) spread(h2, h1, S2, S1, T2);
}

void znQEMReduce::CollectLinks(znVertex* v, std::vector<std::int32_t>& links) const {
    if (linkName_ == nullptr) return;
    const znAtDataPtr a = v->GetAttr(linkName_);
    if (!a) return;
    const auto* data = static_cast<const std::int32_t*>(a->Data());
    links.insert(links.end(), data, data + a->Count());
}

void znQEMReduce::StoreLinks(znVertex* v, const std::vector<std::int32_t>& links) const {
    if (linkName_ == nullptr) return;
    znAtDataPtr a(new znAtInt(linkName_));
    a->SetValues(links.data(), static_cast<int>(links.size()));
    v->SetAttr(a.Get(), 0);
}

void znQEMReduce::CleanLoop(std::int32_t loopId, znVertex* v1, std::vector<std::int32_t>& links,
                            int& count, bool& alone) {
    for (;;) {
        auto* loop = static_cast<znLoop*>(qem::Find(ZN_KIND_LOOP, loopId));
        if (loop == nullptr) return;
        znHalfEdge* t = loop->FirstHalfEdge();
        if (t == nullptr || t->Edge() == nullptr || t != t->Next()->Next()) return;
        if (t == t->Next()) {
            Invalidate(t->Edge());
            loopId = t->Mate()->Loop()->Id();
            Forget(t->Edge());
            Euler().Kef(t->Mate(), t, nullptr);
            continue;
        }
        if (t->Vertex() != v1) t = t->Next();
        znHalfEdge* u = t->Next();
        Invalidate(t->Edge());
        Forget(t->Edge());
        Euler().Kef(t->Mate(), t, nullptr);
        if (u->Prev() != u->Mate()) return;
        // u's edge now hangs from V1 to u's start vertex: it goes with that vertex.
        znVertex* w = u->Vertex();
        loopId = u->Loop()->Id();
        CollectLinks(w, links);
        Invalidate(u->Edge());
        Forget(u->Edge());
        Euler().Kev(u, nullptr, nullptr);
        ++count;
        if (v1->HalfEdge()->Edge() == nullptr) {
            alone = true;
            return;
        }
    }
}

void znQEMReduce::RefreshAround(znVertex* v1) {
    std::vector<znVertex*>& touched = touched_;
    touched.clear();
    qem::ForOutgoing(v1, [&](znHalfEdge* g) {
        if (g->Edge() == nullptr) return;
        g->Edge()->ClearFlags(kSeamKnown | kSeamValue);
        EdgeData(g->Edge()).known = false;
        qem::ForLoop(g, [&](znHalfEdge* k) {
            znVertex* v = k->Vertex();
            v->ClearFlags(kScratchBits);
            // A vertex met again has nothing left to invalidate: marks are only set when
            // chains are built.
            if (std::find(touched.begin(), touched.end(), v) == touched.end())
                touched.push_back(v);
        });
    });
    // The candidates about to be taken out lie scattered through the tree: their loads
    // are started together before the invalidation needs them one by one.
    for (znVertex* v : touched) {
        qem::ForOutgoing(v, [&](znHalfEdge* g) {
            const znEdge* e = g->Edge();
            if (e == nullptr || !qem::IsMarked(e, kChainMark)) return;
            const auto id = static_cast<std::size_t>(e->Id());
            if (id < firstRef_.size() && firstRef_[id] != 0) tree_->Prefetch(firstRef_[id]);
        });
    }
    // The walks above read the rotation at V1; the invalidation only changes marks and
    // scratch attributes, never the topology nor the vertices' class bits cleared above,
    // so it may follow in the same order.
    for (znVertex* v : touched)
        InvalidateAround(v);
}

int znQEMReduce::CollapseChain(const znArray<std::int32_t>& ids) {
    int count = 0;
    bool found = false;
    for (std::int32_t i = 0; i < ids.Size(); ++i) {
        znEdge* e = FindEdge(ids[i]);
        if (e == nullptr) continue;
        if (i == 0 && IsBlocked(e) != 0) return -1;
        found = true;
        znHalfEdge* h1 = e->FirstHalfEdge();
        znHalfEdge* h2 = e->SecondHalfEdge();
        znVertex* V1 = h1->Vertex();
        znVertex* V2 = h2->Vertex();
        const std::int32_t loop1 = h1->Loop()->Id();
        const std::int32_t loop2 = h2->Loop()->Id();
        const znMatrix q = AddQuadric(VertexQuadric(V1), VertexQuadric(V2));
        znVector P;
        EdgeCost(e, &P, nullptr);
        if (V1 != V2) UpdateTexCoords(h1, h2, P);

        znPoint point;
        point.SetPosition(P, 0.0);
        Euler().TiePoint(V1, &point);
        Euler().TiePoint(V2, &point);
        for (znVertex* v : {V1, V2}) {
            v->ClearFlags(kScratchBits);
            ForgetQuadric(v);
        }

        std::vector<std::int32_t> links;
        CollectLinks(V1, links);
        Invalidate(e);
        Forget(e);
        bool loopEdge = V1 == V2;
        if (!loopEdge) {
            CollectLinks(V2, links);
            Euler().Jvke(h2, h1);
            ++count;
        } else {
            znFace* f1 = h1->Face();
            znFace* f2 = h2->Face();
            if (f1->Surface() != nullptr && f2->Surface() == nullptr) {
                znSurface empty;
                Euler().TieSurface(f2, &empty);
            } else if (f1->Surface() == nullptr && f2->Surface() != nullptr) {
                Euler().DetachSurface(f2);
            }
            Euler().Kef(h1, h2, nullptr);
        }
        QuadricSlot& merged = QuadricData(V1);
        merged.q = q;
        merged.known = true;

        bool alone = false;
        CleanLoop(loop1, V1, links, count, alone);
        if (!alone && !loopEdge) CleanLoop(loop2, V1, links, count, alone);
        if (alone) {
            znHalfEdge* h = V1->HalfEdge();
            if (h->Face()->Surface() != nullptr) Euler().DetachSurface(h->Face());
            Euler().KillSs(h, nullptr, nullptr, nullptr);
            return -1;
        }

        RefreshAround(V1);
        znVertex* survivor = V1;
        znHalfEdge* h = V1->HalfEdge();
        if (h->Prev() == h->Mate()) {
            znVertex* w = h->Prev()->Vertex();
            CollectLinks(w, links);
            Forget(h->Edge());
            Euler().Kev(h, nullptr, nullptr);
            ++count;
            survivor = w;
        }
        StoreLinks(survivor, links);
    }
    return !found && count == 0 ? -2 : count;
}
