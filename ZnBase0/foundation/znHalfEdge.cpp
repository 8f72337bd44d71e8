#include "znHalfEdge.h"

#include "znCurve.h"
#include "znEdge.h"
#include "znLoop.h"

znHalfEdge* znHalfEdge::Mate() const {
    if (edge_ == nullptr) return nullptr;
    return edge_->FirstHalfEdge() == this ? edge_->SecondHalfEdge() : edge_->FirstHalfEdge();
}

znFace* znHalfEdge::Face() const {
    return loop_ != nullptr ? loop_->Face() : nullptr;
}

namespace {

// The curve stored on a half-edge's edge; null without edge or curve.
const znCurve* StoredCurve(const znHalfEdge& he) {
    const znEdge* edge = he.Edge();
    return edge != nullptr ? edge->Curve() : nullptr;
}

bool IsFirst(const znHalfEdge& he) {
    return he.Edge() != nullptr && he.Edge()->FirstHalfEdge() == &he;
}

}  // namespace

void znHalfEdge::GetCurve(znCurve& out) const {
    const znCurve* curve = StoredCurve(*this);
    if (curve == nullptr) {
        out = znCurve();
    } else if (IsFirst(*this)) {
        out = *curve;
    } else {
        out = curve->ReversedCopy();
    }
}

int znHalfEdge::Relate(const znHalfEdge& other, int level) const {
    const znCurve* mine = StoredCurve(*this);
    const znCurve* theirs = StoredCurve(other);
    if (mine != nullptr && theirs != nullptr) {
        // Both along their curves, or both against them (the same junction read from the
        // other side): the stored curves answer without copies.
        if (IsFirst(*this) && IsFirst(other)) return mine->Continuity(*theirs, level);
        if (!IsFirst(*this) && !IsFirst(other)) return theirs->Continuity(*mine, level);
    }
    znCurve a, b;
    GetCurve(a);
    other.GetCurve(b);
    return a.Continuity(b, level);
}

int znHalfEdge::CompareCurves(const znHalfEdge& other, const znVector& normal) const {
    znCurve a, b;
    GetCurve(a);
    other.GetCurve(b);
    return a.JunctionType(b, normal);
}
