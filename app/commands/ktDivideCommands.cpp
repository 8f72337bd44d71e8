#include "ktDivideCommands.h"

#include <algorithm>

#include "znCurve.h"
#include "znEdge.h"
#include "znEps.h"
#include "znEuler.h"
#include "znFace.h"
#include "znHalfEdge.h"
#include "znLoop.h"
#include "znPoint.h"
#include "znVertex.h"

using ktmesh::PointAt;

namespace {

const znVector& PositionOf(const znHalfEdge* h) {
    return h->Vertex()->Position();
}

// Whether every edge of the face's outer loop is a straight line.
bool StraightEdged(const znFace* face) {
    const znLoop* loop = face->OuterLoop();
    if (loop == nullptr || loop->FirstHalfEdge() == nullptr) return false;
    const znHalfEdge* h = loop->FirstHalfEdge();
    do {
        const znEdge* e = h->Edge();
        if (e != nullptr && e->Curve() != nullptr && e->Curve()->DataClass() != 1) return false;
        h = h->Next();
    } while (h != loop->FirstHalfEdge());
    return true;
}

// The half-edges of the outer loop whose start vertex is not in line with its two
// neighbours, in loop order from the first.
std::vector<znHalfEdge*> Corners(const znFace* face) {
    std::vector<znHalfEdge*> corners;
    znHalfEdge* first = face->OuterLoop()->FirstHalfEdge();
    znHalfEdge* h = first;
    do {
        if (PositionOf(h).IsCollinear(PositionOf(h->Prev()), PositionOf(h->Next())) == 0)
            corners.push_back(h);
        h = h->Next();
    } while (h != first);
    return corners;
}

znVector Mean(const std::vector<znHalfEdge*>& corners) {
    znVector sum;
    for (const znHalfEdge* h : corners)
        sum += PositionOf(h);
    return sum / static_cast<double>(corners.size());
}

// The half-edge that starts at the midpoint m of the side from `from`'s start vertex to
// `to`: the side's vertex where one lies at m within the distance tolerance, else a new
// vertex splitting the side's edge that spans m. A vertex a neighbour's division put at m
// is rarely at m to the last bit once the shell has moved, and a new vertex beside it
// would leave a side of no length.
znHalfEdge* SideMidpoint(znHalfEdge* from, const znVertex* to, const znVector& m) {
    const double tolerance = znEps::Current().DistTol();
    const znVector a = PositionOf(from);
    const double half = (a - m).Length();
    znHalfEdge* h = from;
    for (;;) {
        const znVertex* farEnd = h->Next()->Vertex();
        const znVector& far = farEnd->Position();
        if (farEnd != to) {
            if ((far - m).Length() <= tolerance) return h->Next();
            if ((a - far).Length() < half) {
                h = h->Next();
                continue;
            }
        }
        const znPoint p = PointAt(m);
        Euler().Mve(h, &p);
        return h;
    }
}

}  // namespace

// ---- face division ---------------------------------------------------------------------

hcMCmdDivideFace::hcMCmdDivideFace() : ktResultCommand("hcMCmdDivideFace") {
    result_.emplace();
}

int hcMCmdDivideFace::Init() {
    ktResultCommand::Init();
    mode_ = 0;
    return 0;
}

int hcMCmdDivideFace::SetMode(int mode) {
    mode_ = mode;
    return 0;
}

int hcMCmdDivideFace::Execute() {
    if (mode_ == 0) return status_ = 49;
    return RunGuarded(49, [this] { return Divide(); });
}

int hcMCmdDivideFace::Divide() {
    faces_.clear();
    result_.emplace();
    // Faces of rounded partners are passed over as curved ones are.
    DropPartnerElements();
    if (selection_) {
        for (znElem* elem : *selection_) {
            if (elem == nullptr || elem->Type() != ZN_KIND_FACE) continue;
            auto* face = static_cast<znFace*>(elem);
            if (StraightEdged(face)) faces_.push_back(face);
        }
    }
    // Every face is tested before the first is touched, so that a refusal changes nothing.
    for (znElem* elem : faces_) {
        const auto* face = static_cast<const znFace*>(elem);
        if (IsConvexFace(face) == 0 || Corners(face).size() < 3) return status_ = 49;
    }
    if (ktmesh::BeginEdit(*this) != 0) return status_ = 11;
    for (znElem* elem : faces_)
        DivideOne(static_cast<znFace*>(elem));
    ktmesh::EndPairs(*this, true);
    CloseHistoryStep();
    changed_ = 1;
    return status_ = 0;
}

void hcMCmdDivideFace::DivideOne(znFace* face) {
    if (mode_ < 1 || mode_ > 3) return;
    result_->push_back(face);
    std::vector<znHalfEdge*> corners = Corners(face);
    const znVector centre = Mean(corners);
    if (mode_ == 1) {
        JoinToCentre(corners, centre);
    } else if (mode_ == 2) {
        // The corner vertices stay put while the sides are split; their half-edges may not.
        const std::size_t n = corners.size();
        std::vector<znVertex*> ends(n);
        std::vector<znVector> at(n);
        for (std::size_t k = 0; k < n; ++k) {
            ends[k] = corners[k]->Vertex();
            at[k] = PositionOf(corners[k]);
        }
        std::vector<znHalfEdge*> midpoints(n);
        for (std::size_t k = 0; k < n; ++k) {
            const std::size_t next = (k + 1) % n;
            midpoints[k] = SideMidpoint(corners[k], ends[next], (at[k] + at[next]) * 0.5);
        }
        JoinToCentre(midpoints, centre);
    } else {
        Inset(corners, centre);
    }
}

void hcMCmdDivideFace::JoinToCentre(const std::vector<znHalfEdge*>& ends, const znVector& centre) {
    const znPoint p = PointAt(centre);
    Euler().Mev(ends[0], &p, nullptr);
    // The half-edge before the last joined end now starts at the centre.
    znHalfEdge* joined = ends[0];
    for (std::size_t k = 1; k < ends.size(); ++k) {
        Euler().Mef(ends[k], joined->Prev(), nullptr);
        result_->push_back(ends[k]->Face());
        joined = ends[k];
    }
}

void hcMCmdDivideFace::Inset(const std::vector<znHalfEdge*>& corners, const znVector& centre) {
    const std::size_t n = corners.size();
    for (znHalfEdge* corner : corners) {
        const znPoint p = PointAt(PositionOf(corner) * (1.0 - 0.5) + centre * 0.5);
        Euler().Mev(corner, &p, nullptr);
    }
    // Each corner's half-edge is now preceded by the spoke from its inner vertex.
    for (std::size_t k = 0; k + 1 < n; ++k) {
        Euler().Mef(corners[k]->Prev(), corners[k + 1]->Prev(), nullptr);
        result_->push_back(corners[k]->Face());
    }
    // Corner 0's spoke went into the first side's face; the inner polygon meets inner
    // vertex 0 with the far side of that face's closing edge.
    Euler().Mef(corners[n - 1]->Prev(), corners[0]->Prev()->Prev()->Mate(), nullptr);
    result_->push_back(corners[n - 1]->Face());
}

// ---- edge division ---------------------------------------------------------------------

int miMCmdDivideEdge::Init() {
    ktResultCommand::Init();
    parts_ = 2;
    return 0;
}

int miMCmdDivideEdge::SetDivisions(int n) {
    parts_ = n >= 3 ? n : 2;
    return 0;
}

int miMCmdDivideEdge::Execute() {
    return RunGuarded(40, [this] {
        result_.emplace();
        // An edge of a rounded partner is refused as a curved edge is: the partner is
        // remade from its polygon shell, and the bracket removes it before dividing.
        if (selection_ && std::any_of(selection_->begin(), selection_->end(), [](znElem* e) {
                return e != nullptr && e->Type() == ZN_KIND_EDGE && OnRoundedPartner(e);
            }))
            return status_ = 40;
        // Its other elements are passed over as other kinds are, before the bracket frees them.
        DropPartnerElements();
        if (ktmesh::BeginEdit(*this) != 0) return status_ = 11;
        if (selection_) {
            for (znElem* elem : *selection_) {
                if (elem == nullptr || elem->Type() != ZN_KIND_EDGE) continue;
                auto* edge = static_cast<znEdge*>(elem);
                result_->push_back(edge);
                znHalfEdge* h = edge->FirstHalfEdge();
                znVector a = PositionOf(h);
                const znVector b = PositionOf(edge->SecondHalfEdge());
                for (int n = parts_; n > 1; --n) {
                    // One n-th of the way on: the pieces come out equal whatever the curve.
                    const znVector q = a * (static_cast<double>(n - 1) / n) + b / n;
                    const znPoint p = PointAt(q);
                    Euler().Mve(h, &p);
                    result_->push_back(h->Prev()->Edge());
                    a = q;
                }
            }
        }
        ktmesh::EndPairs(*this, true);
        CloseHistoryStep();
        return 0;
    });
}
