#include "znLoop.h"

#include <cmath>

#include "znAtValues.h"
#include "znBound.h"
#include "znCurve.h"
#include "znEdge.h"
#include "znEps.h"
#include "znError.h"
#include "znFace.h"
#include "znHalfEdge.h"
#include "znPoint.h"
#include "znShape.h"
#include "znShell.h"
#include "znVertex.h"
#include "znWorld.h"

namespace {

constexpr char kOutNrm[] = "F!OutNrm";
constexpr char kTexCoord[] = "H@TxtCrd";

// The vector area contribution of the straight segment from a to b (Newell's terms):
// summed over a closed polygon it is the polygon's vector area.
znVector SegmentAreaVector(const znVector& a, const znVector& b) {
    return znVector((b.GetZ() - a.GetZ()) * (a.GetY() + b.GetY()) / 2.0,
                    (b.GetX() - a.GetX()) * (a.GetZ() + b.GetZ()) / 2.0,
                    (b.GetY() - a.GetY()) * (a.GetX() + b.GetX()) / 2.0);
}

// Whether the half-edge's start vertex has a point with a position.
bool HasPoint(const znHalfEdge* h) {
    const znVertex* v = h != nullptr ? h->Vertex() : nullptr;
    return v != nullptr && v->Point() != nullptr && v->Point()->Data() != nullptr;
}

}  // namespace

znLoop::znLoop(znFace* face) {
    Link(face);
}

znLoop::~znLoop() {
    Unlink();
}

znFace* znLoop::Face() const {
    return static_cast<znFace*>(Parent());
}

znLoop* znLoop::Next() const {
    znRingNode* next = RingNext();
    const znFace* face = Face();
    if (next == nullptr || face == nullptr || next == face->LoopRing()) return nullptr;
    return static_cast<znLoop*>(next);
}

znFace* znLoop::Link(znFace* face) {
    znRingNode::Link(face->LoopRingAddress(), face);
    return face;
}

void znLoop::Unlink() {
    if (znFace* face = Face()) {
        UnlinkFrom(face->LoopRingAddress());
    } else {
        znRingNode::Unlink();
    }
}

znVector znLoop::Normal(double* area) {
    znFace* face = Face();
    const bool outer = face != nullptr && face->OuterLoop() == this;
    if (area == nullptr && outer && (face->Flags() & znFace::kOutNrmCached) != 0) {
        const znAtDataPtr cached = face->GetAttr(kOutNrm);
        if (cached && cached->Count() > 0) return static_cast<const znVector*>(cached->Data())[0];
    }

    znVector A;
    double s = 0.0;
    // A half-edge without edge ends the walk: a vertex loop has no extent.
    for (const znHalfEdge* h = first_; h != nullptr && h->Edge() != nullptr;) {
        const znEdge* edge = h->Edge();
        const znCurve* c = edge->Curve();
        const znVector& p = h->Vertex()->Position();
        const znVector& q = h->Next()->Vertex()->Position();
        // A curved edge is measured along the two chords through its midpoint, so that a
        // loop of one closed curve has a length.
        if (c == nullptr || c->IsOwned() || c->Data() == nullptr || c->Data()->ClassCode() == 1) {
            s += (q - p).Length();
        } else {
            znVector m;
            c->Evaluate(0.5, &m, nullptr, nullptr);
            s += (q - m).Length() + (m - p).Length();
        }
        const znHalfEdge* e1 = edge->FirstHalfEdge();
        const znHalfEdge* e2 = edge->SecondHalfEdge();
        znVector av;
        if (c != nullptr && c->IsOwned() && HasPoint(e1) && HasPoint(e2)) {
            // An owned curve is the line between its edge's vertices: its area vector is
            // that segment's, without making the line. Without both points the line
            // cannot be made, and the curve's own answer says so.
            const znVector& start = e1->Vertex()->Position();
            const znVector& end = e2->Vertex()->Position();
            av = c->IsReversed() ? SegmentAreaVector(end, start) : SegmentAreaVector(start, end);
        } else if (c != nullptr) {
            av = c->AreaVector(0.0, 1.0);
        } else if (e1 != nullptr && e2 != nullptr) {
            // An edge without curve is the straight segment between its vertices.
            av = SegmentAreaVector(e1->Vertex()->Position(), e2->Vertex()->Position());
        } else {
            av = SegmentAreaVector(p, q);
            e1 = h;
        }
        if (h == e1) {
            A += av;
        } else {
            A -= av;
        }
        h = h->Next();
        if (h == first_) break;
    }
    s /= 2.0;

    const double t = znEps::Current().DistTol();
    znVector n;
    double a = 0.0;
    if (std::fabs(s) > t) {
        a = A.Length();
        if (std::fabs(a / s) > t) {
            n = A / a;
        } else {
            a = 0.0;
        }
    }

    if (area != nullptr) {
        *area = a;
    } else if (outer && zn_World != nullptr && zn_World->TestMode(0x40)) {
        znAtDataPtr value(new znAtVector(kOutNrm));
        value->SetValues(&n, 1);
        face->SetAttr(value.Get(), 0);
        face->OrFlags(znFace::kOutNrmCached);
    }
    return n;
}

int znLoop::Orientation() {
    znFace* face = Face();
    if (face == nullptr || face->Surface() == nullptr) return 0;
    double largest = 0.0;
    const znLoop* big = nullptr;
    znVector bigNormal;
    znVector own;
    bool ownSeen = false;
    for (znLoop* k = face->LoopRing(); k != nullptr; k = k->Next()) {
        double a = 0.0;
        const znVector n = k->Normal(&a);
        // On equal areas the later loop in ring order counts as the largest.
        if (a >= largest) {
            largest = a;
            big = k;
            bigNormal = n;
        }
        if (k == this) {
            own = n;
            ownSeen = true;
        }
    }
    if (big == this) return 1;
    if (!ownSeen) {
        double a = 0.0;
        own = Normal(&a);
    }
    const double e0 = znEps::Current().e0;
    if (own.IsZero(e0)) return 0;
    if (bigNormal.IsZero(e0) || bigNormal * own <= 0.0) return 2;
    return 1;
}

znVector znLoop::Center() const {
    znVector sum;
    int count = 0;
    for (const znHalfEdge* h = first_; h != nullptr;) {
        sum += h->Vertex()->Position();
        count += 1;
        h = h->Next();
        if (h == first_) break;
    }
    return count > 0 ? sum / static_cast<double>(count) : sum;
}

znBound znLoop::GetPolygon(int refine, int texture) const {
    znBound out;
    const znHalfEdge* first = first_;
    if (first == nullptr || first->Edge() == nullptr) return out;
    const znFace* face = Face();
    if (face == nullptr || face->Surface() == nullptr) {
        refine = 0;
        texture = 0;
    }
    // The bound is sized once and each side's curve goes straight into its slot: built
    // side by side, every side cost a copy, a reversed copy and a growth of the arrays.
    std::int32_t sides = 0;
    for (const znHalfEdge* h = first; h != nullptr;) {
        ++sides;
        h = h->Next();
        if (h == first) break;
    }
    out = znBound(sides, texture);
    std::int32_t side = 0;
    for (const znHalfEdge* h = first; h != nullptr; ++side) {
        const znEdge* edge = h->Edge();
        if (edge != nullptr && edge->Curve() != nullptr) {
            const znCurve& curve = *edge->Curve();
            // The copy holds the curve's data, made now when the curve is owned; the slot
            // then takes that data without another copy.
            const znCurve along = h == edge->FirstHalfEdge() ? znCurve(curve) : curve.ReversedCopy();
            *out.Curve(side) = along;
        }
        h = h->Next();
        if (h == first) break;
    }
    if (texture != 0) {
        int i = 0;
        for (const znHalfEdge* h = first; h != nullptr; ++i) {
            const znAtDataPtr tc = h->GetAttr(kTexCoord);
            znVector corner(0.0, 0.0, 1.0);
            if (tc && tc->Count() > 0) {
                const znVector& c = static_cast<const znVector*>(tc->Data())[0];
                corner.Set(c.GetX(), c.GetY(), 0.0);
            }
            *out.Point(i) = corner;
            h = h->Next();
            if (h == first) break;
        }
    }
    if (refine != 0) {
        // A polygon shell keeps its loops as they are: its faces are filled flat.
        const znShell* shell = face->Shell();
        const znSs* ss = shell != nullptr ? shell->SurfaceSet() : nullptr;
        if (ss != nullptr && ss->ShapeKind() != 0) RefineBound(out);
    }
    return out;
}
