#include "ktTopologyCommands.h"

#include <vector>

#include "ktMeshWalk.h"
#include "znEdge.h"
#include "znEps.h"
#include "znEuler.h"
#include "znFace.h"
#include "znHalfEdge.h"
#include "znLoop.h"
#include "znVertex.h"


namespace {

// One end of a crease edge seen from the two quadrilaterals: `out` leaves the end vertex
// along the first face, `in` arrives at it along the second.
struct CreaseEnd {
    znHalfEdge* out;
    znHalfEdge* in;
    // The face across `in` is a triangle whose third side is `out`'s edge.
    bool triangle;
    // The half-edges beside the end in the faces across `out` and `in`.
    const znHalfEdge* beforeOut;
    const znHalfEdge* afterIn;

    CreaseEnd(znHalfEdge* o, znHalfEdge* i)
        : out(o),
          in(i),
          triangle(i->Mate()->Next()->Next()->Mate() == o),
          beforeOut(o->Mate()->Prev()),
          afterIn(i->Mate()->Next()) {}

    // After the crease edge went: keeps the corner triangle when other faces meet at the
    // end, else takes the end vertex away.
    void Resolve() const {
        if (triangle) {
            // The triangle shrinks to a sliver between the joined edge and its far side.
            Euler().Kve(out, nullptr);
            Euler().Kef(in, in->Mate(), nullptr);
        } else if (beforeOut->Loop() != afterIn->Loop()) {
            Euler().Mef(out->Next(), in, nullptr);
        } else {
            // One face lies across both sides: joining the two edges leaves it bounded by
            // the straight side the slanted face needs. Merging that face into the new one
            // and splitting it off again would give its place to another face, and an
            // opening, which has no surface, cannot be merged at all.
            Euler().Kve(out, nullptr);
        }
    }
};

// -1: a face of the edge is not a quadrilateral; 0: the faces lie in one plane; 1: filled.
int FillCrease(znEdge* edge) {
    znHalfEdge* h1 = edge->FirstHalfEdge();
    znHalfEdge* h2 = edge->SecondHalfEdge();
    if (ktmesh::LoopLength(h1) != 4 || ktmesh::LoopLength(h2) != 4) return -1;
    znVector n1 = h1->Loop()->Normal();
    znVector n2 = h2->Loop()->Normal();
    n1.Normalize();
    n2.Normalize();
    if (n1.IsZero() != 0 || n2.IsZero() != 0 ||
        n1.IsParallelUnit(n2, znEps::Current().RelTol()) != 0)
        return 0;
    // Classified before anything changes: the faces V0 V1 V2 V3 and V1 V0 V4 V5.
    const CreaseEnd end1(h1->Next(), h2->Prev());
    const CreaseEnd end0(h2->Next(), h1->Prev());
    Euler().Kef(h1, h2, nullptr);
    end1.Resolve();
    end0.Resolve();
    return 1;
}

// 0: fewer than three edges meet at the vertex; 1: cut off.
int CutCorner(znVertex* vertex) {
    const std::vector<znHalfEdge*> spokes = ktmesh::Spokes(vertex);
    const std::size_t k = spokes.size();
    if (k < 3) return 0;
    for (std::size_t j = 0; j < k; ++j) {
        znHalfEdge* arriving = spokes[(j + k - 1) % k]->Mate();
        znHalfEdge* leaving = spokes[j];
        if (leaving->Next()->Next() != arriving) Euler().Mef(leaving->Next(), arriving, nullptr);
    }
    for (std::size_t j = 0; j + 1 < k; ++j)
        Euler().Kef(spokes[j], spokes[j]->Mate(), nullptr);
    Euler().Kev(spokes[k - 1], nullptr, nullptr);
    return 1;
}

// Whether the edge may go: both ends keep two edges or more, and its faces differ and
// share no other edge.
bool Removable(const znEdge* edge) {
    const znHalfEdge* h1 = edge->FirstHalfEdge();
    const znHalfEdge* h2 = edge->SecondHalfEdge();
    if (ktmesh::Degree(h1->Vertex()) < 3 || ktmesh::Degree(h2->Vertex()) < 3) return false;
    if (h1->Loop() == h2->Loop()) return false;
    for (const znHalfEdge* x = h1->Next(); x != h1; x = x->Next()) {
        if (x->Mate() != nullptr && x->Mate()->Loop() == h2->Loop()) return false;
    }
    return true;
}

}  // namespace

// ---- joining ---------------------------------------------------------------------------

int miMCmdCreateEdge::Execute() {
    return RunGuarded(38, [this] { return Join(); });
}

int miMCmdCreateEdge::Join() {
    if (!selection_ || selection_->size() != 2) return status_ = 38;
    znElem* first = (*selection_)[0];
    znElem* second = (*selection_)[1];
    if (first == nullptr || second == nullptr || first == second ||
        first->Type() != ZN_KIND_VERTEX || second->Type() != ZN_KIND_VERTEX ||
        OnRoundedPartner(first) || OnRoundedPartner(second))
        return status_ = 38;
    znHalfEdge* s = nullptr;
    znHalfEdge* r = nullptr;
    const std::vector<znHalfEdge*> fromB = ktmesh::Spokes(static_cast<znVertex*>(second));
    for (znHalfEdge* a : ktmesh::Spokes(static_cast<znVertex*>(first))) {
        for (znHalfEdge* b : fromB) {
            if (a->Loop() == b->Loop() && a != b->Prev() && a != b->Next()) {
                s = a;
                r = b;
                break;
            }
        }
        if (s != nullptr) break;
    }
    if (s == nullptr) return status_ = 38;
    if (ktmesh::BeginEdit(*this) != 0) return status_ = 11;
    Euler().Mef(s, r, nullptr);
    ktmesh::EndPairs(*this, true);
    changed_ = 1;
    CloseHistoryStep();
    return 0;
}

// ---- element by element ----------------------------------------------------------------

int ktPieceworkCommand::RunPass(int failure, bool reround, const Pass& pass) {
    return RunGuarded(failure, [&] {
        // Resolved before the bracket removes the partners: their elements would be freed.
        DropPartnerElements();
        const ktmesh::LiveSelection selected(selection_ ? &*selection_ : nullptr);
        if (ktmesh::BeginEdit(*this) != 0) return status_ = 11;
        const int done = pass(selected);
        ktmesh::EndPairs(*this, reround);
        if (done > 0) {
            changed_ = 1;
            CloseHistoryStep();
            return 0;
        }
        RollBackStep();
        return status_ = failure;
    });
}

int ktPieceworkCommand::RemoveEach(const ktmesh::LiveSelection& selected, int kind,
                                   const std::function<bool(znElem*)>& remove) {
    result_.emplace();
    int removed = 0;
    for (int i = 0; i < selected.Size(); ++i) {
        if (selected.Kind(i) != kind) continue;
        znElem* elem = selected.At(i);
        if (elem == nullptr) continue;
        if (remove(elem))
            ++removed;
        else
            result_->push_back(elem);
    }
    return removed;
}

int miMCmdFillEdge::Execute() {
    return RunPass(42, false,
                   [this](const ktmesh::LiveSelection& selected) { return Fill(selected); });
}

int miMCmdFillEdge::Fill(const ktmesh::LiveSelection& selected) {
    int done = 0;
    for (int i = 0; i < selected.Size(); ++i) {
        znElem* elem = selected.At(i);
        if (elem == nullptr) continue;
        if (elem->Type() == ZN_KIND_EDGE) {
            const int filled = FillCrease(static_cast<znEdge*>(elem));
            if (filled < 0) break;
            done += filled;
        } else if (elem->Type() == ZN_KIND_VERTEX) {
            done += CutCorner(static_cast<znVertex*>(elem));
        }
    }
    return done;
}

int miMCmdDeleteEdge::Execute() {
    return RunPass(39, true, [this](const ktmesh::LiveSelection& selected) {
        return RemoveEach(selected, ZN_KIND_EDGE, [](znElem* elem) {
            auto* edge = static_cast<znEdge*>(elem);
            if (!Removable(edge)) return false;
            Euler().Kef(edge->SecondHalfEdge(), edge->FirstHalfEdge(), nullptr);
            return true;
        });
    });
}

int miMCmdDeleteVertex::Execute() {
    return RunPass(41, false, [this](const ktmesh::LiveSelection& selected) {
        return RemoveEach(selected, ZN_KIND_VERTEX, [](znElem* elem) {
            auto* vertex = static_cast<znVertex*>(elem);
            // Exactly two edges: a vertex at the tip of a single edge cannot be joined away.
            if (ktmesh::Degree(vertex) != 2) return false;
            Euler().Kve(vertex->HalfEdge(), nullptr);
            return true;
        });
    });
}
