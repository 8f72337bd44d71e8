// Local frames for the view: an origin on a vertex, an edge group or a face group and a z
// axis along their averaged normal. The edge and face forms take the first connected group
// out of their argument, so that a selection is handled group by group.
#include <unordered_set>
#include <vector>

#include "znBound.h"
#include "znCurve.h"
#include "znEdSeq.h"
#include "znEps.h"
#include "znError.h"
#include "znFcSet.h"
#include "znMatrix.h"
#include "znPoint.h"
#include "znSsOp0.h"
#include "znSsOp0Reach.h"
#include "znSsOp0Walk.h"
#include "znSurface.h"

namespace {

constexpr const char* kUnit = "znSsOp0";
constexpr int kLineFaceTwice = 701;
constexpr int kLineEdgeTwice = 702;

const znVector kYAxis(0.0, 1.0, 0.0);
const znVector kZAxis(0.0, 0.0, 1.0);

// The loop's unit normal as seen from its face: holes turn the other way round.
znVector SignedNormal(znLoop* loop) {
    const znVector n = loop->Normal();
    const znFace* f = loop->Face();
    return f != nullptr && f->OuterLoop() == loop ? n : -n;
}

// A vector whose squared length is no number has no direction: it counts as zero.
znVector Normalized(znVector v, double tol) {
    if (!znSsOp0Reach::InReach(v)) return znVector();
    v.Normalize(tol);
    return v;
}

// Rigid frames are still tested, at the working tolerances, so that rounding in the axes
// never gives a frame that is almost but not quite orthonormal.
znMatrix Frame(const znVector& o, const znVector& x, const znVector& y, const znVector& z) {
    znMatrix m;
    m.SetFrame(o, x, y, z, znEps::Current().DistTol(), znEps::Current().RelTol(), 0);
    return m;
}

// Turns x and y half round z so that y does not point down.
void KeepYUp(znVector& x, znVector& y) {
    if (y[1] < 0.0) {
        x = -x;
        y = -y;
    }
}

znVector MidPoint(const znCurve* c) {
    znVector p;
    c->Evaluate(0.5, &p, nullptr, nullptr);
    return p;
}

znVector MidTangent(const znCurve& c) {
    znVector d;
    c.Evaluate(0.5, nullptr, &d, nullptr);
    return d;
}

// The chains of the group that grows from the list's first half-edge: first the chain
// from there, then each chain from the first half-edge left whose edge is already in the
// group. The list keeps the half-edges of the other groups.
std::vector<znEdSeq> TakeFirstGroup(znEdSeq& list) {
    std::vector<znEdSeq> chains;
    std::unordered_set<const znEdge*> inGroup;
    std::int32_t next = 0;
    while (next >= 0) {
        chains.emplace_back();
        list.SortChains(chains.back(), next);
        for (std::int32_t k = 0; k < chains.back().Size(); ++k)
            inGroup.insert(chains.back()[k]->Edge());
        next = -1;
        for (std::int32_t i = 0; i < list.Size() && next < 0; ++i)
            if (inGroup.count(list[i]->Edge()) != 0) next = i;
    }
    return chains;
}

// The curves of the edges met through their first half-edges, in sequence order.
void AppendFirstSideCurves(const znEdSeq& hs, znArray<znCurve*>& out) {
    for (std::int32_t i = 0; i < hs.Size(); ++i) {
        const znEdge* e = hs[i]->Edge();
        if (e->FirstHalfEdge() == hs[i]) out.Append(e->Curve());
    }
}

// Whether a lone chain is open; an open one is turned to start at its first end, so that
// its first half leads from that end to the other.
bool StartAtFirstEnd(znEdSeq& chain) {
    znArray<znVertex*> ends;
    znArray<znVertex*> branches;
    znArray<znVertex*> inner;
    chain.CheckChain(ends, branches, inner);
    if (ends.Size() != 2) return false;
    for (std::int32_t i = 1; i < chain.Size(); ++i) {
        if (chain[i]->Vertex() != ends[0]) continue;
        znEdSeq turned;
        for (std::int32_t k = 0; k < chain.Size(); ++k)
            turned.Append(chain[(i + k) % chain.Size()]);
        chain = turned;
        break;
    }
    return true;
}

// The edges' normal: per edge the mean of the normals of the loops on its two sides, each
// made perpendicular to the edge's middle tangent first.
znVector EdgeNormal(const znArray<znCurve*>& curves, double rel) {
    znVector n;
    for (std::int32_t i = 0; i < curves.Size(); ++i) {
        const znEdge* e = znSsOp0Walk::EdgeOf(curves[i]);
        const znVector u = Normalized(MidTangent(*curves[i]), znEps::Current().DistTol());
        znVector mean;
        for (const znHalfEdge* h : {e->FirstHalfEdge(), e->SecondHalfEdge()}) {
            const znVector s = SignedNormal(h->Loop());
            mean += Normalized(s - u * (s * u), rel);
        }
        n += Normalized(mean * 0.5, rel);
    }
    return Normalized(n, rel);
}

// The frame of a group that is one chain: x along the way from one end to the other
// (none for a closed chain), z along the edges' normal.
znMatrix ChainFrame(const znVector& o, const znBound& bound, bool open,
                    const znArray<znCurve*>& curves) {
    const double rel = znEps::Current().RelTol();
    znVector t;
    if (open) {
        for (std::int32_t i = 0; i < bound.Count() / 2; ++i)
            t += MidTangent(*bound.Curve(i));
        t = Normalized(t, znEps::Current().DistTol());
        if (t[0] < 0.0) t = -t;
    }
    const znVector n = EdgeNormal(curves, rel);
    t = Normalized(t - n * (t * n), rel);
    const double zero = znEps::Current().e0;
    if (n.IsZero(zero) || t.IsZero(zero)) return znSsOp0::LocalFrame(o, n);
    znVector x = t;
    znVector y = znVector::Cross(n, t);
    KeepYUp(x, y);
    return Frame(o, x, y, n);
}

}  // namespace

znMatrix znSsOp0::LocalFrame(const znVector& origin, const znVector& direction) {
    const double rel = znEps::Current().RelTol();
    const bool none = !znSsOp0Reach::InReach(direction) || direction.IsZero(znEps::Current().e0);
    const znVector z = none ? kZAxis : direction;
    znVector x = znVector::Cross(kYAxis, z);
    if (x.IsZero(rel)) x = znVector::Cross(z, kZAxis);
    x.Normalize(rel);
    znVector y = znVector::Cross(z, x);
    KeepYUp(x, y);
    return Frame(origin, x, y, z);
}

znPoint* znSsOp0::VertexVector(znPoint* vertex, znMatrix* frame) {
    CheckVertex(vertex, 2, 2);
    if (frame == nullptr) return vertex;
    const znVertex* v = znSsOp0Walk::VertexOf(vertex);
    znVector n;
    znSsOp0Walk::ForEachOutgoing(v, [&](znHalfEdge* h) {
        const znFace* f = h->Face();
        if (f != nullptr && f->Surface() != nullptr) n += SignedNormal(h->Loop());
    });
    *frame = LocalFrame(v->Position(), Normalized(n, znEps::Current().RelTol()));
    return vertex;
}

znArray<znCurve*> znSsOp0::EdgeVector(znArray<znCurve*>& edges, znMatrix* frame) {
    znSsOp0Walk::CheckAll(edges, 2, 2);
    if (edges.Size() == 0) return {};
    // The chain sort refuses a repeat only after it has marked half-edges; a query must
    // leave nothing behind.
    if (znSsOp0Walk::HasRepeat(edges)) throw znErrInvEdSeq(kUnit, kLineEdgeTwice);
    znEdSeq list;
    for (std::int32_t i = 0; i < edges.Size(); ++i) {
        const znEdge* e = znSsOp0Walk::EdgeOf(edges[i]);
        list.Append(e->FirstHalfEdge());
        list.Append(e->SecondHalfEdge());
    }
    std::vector<znEdSeq> chains = TakeFirstGroup(list);

    znArray<znCurve*> group;
    for (const znEdSeq& c : chains)
        AppendFirstSideCurves(c, group);
    znArray<znCurve*> rest;
    AppendFirstSideCurves(list, rest);
    edges = rest;
    if (frame == nullptr) return group;

    znVector o;
    for (std::int32_t i = 0; i < group.Size(); ++i)
        o += MidPoint(group[i]);
    o /= static_cast<double>(group.Size());

    const bool open = chains.size() == 1 && StartAtFirstEnd(chains[0]);
    std::vector<znBound> bounds;
    for (const znEdSeq& c : chains)
        bounds.push_back(c.ToBound());
    if (bounds.size() == 1) {
        *frame = ChainFrame(o, bounds[0], open, group);
        return group;
    }
    znVector normal;
    double largest = -1.0;
    for (const znBound& b : bounds) {
        double area = 0.0;
        znVector n;
        b.AreaNormal(n, &area);
        if (area >= largest) {
            largest = area;
            normal = n;
        }
    }
    if (bounds.size() == 2 && normal[1] < 0.0) normal = -normal;
    *frame = LocalFrame(o, normal);
    return group;
}

znArray<znSurface*> znSsOp0::FaceVector(znArray<znSurface*>& faces, znMatrix* frame) {
    znSsOp0Walk::CheckAll(faces, 2);
    if (faces.Size() == 0) return {};
    // The face set refuses a repeat only after it has marked faces; a query must leave
    // nothing behind.
    if (znSsOp0Walk::HasRepeat(faces)) throw znErrInvFcSet(kUnit, kLineFaceTwice);
    znFcSet set;
    for (std::int32_t i = 0; i < faces.Size(); ++i)
        set.Append(znSsOp0Walk::FaceOf(faces[i]));
    znFcSet patch;
    set.Build(patch, 0, 0);

    znArray<znSurface*> group;
    for (std::int32_t i = 0; i < patch.Size(); ++i)
        group.Append(patch[i]->Surface());
    znArray<znSurface*> rest;
    for (std::int32_t i = 0; i < set.Size(); ++i)
        rest.Append(set[i]->Surface());
    faces = rest;
    if (frame == nullptr) return group;

    znArray<znEdSeq> loops;
    patch.BoundaryLoops(loops, 0);
    znVector o;
    znVector n;
    if (loops.Size() > 0) {
        for (std::int32_t i = 0; i < loops.Size(); ++i) {
            const znBound b = loops[i].ToBound();
            znVector centroid;
            znVector unit;
            o += b.VertexCentroid(centroid);
            n += b.AreaNormal(unit);
        }
        o /= static_cast<double>(loops.Size());
        n = Normalized(n, znEps::Current().RelTol());
    } else {
        // A closed patch has no rim to face: its frame stands upright at its middle.
        const znArray<znPoint*> corners = CollectVerticesOfFaces(group);
        for (std::int32_t i = 0; i < corners.Size(); ++i)
            o += corners[i]->Position();
        if (corners.Size() > 0) o /= static_cast<double>(corners.Size());
    }
    *frame = LocalFrame(o, n);
    return group;
}
