// Curve-set shells from outside data: the indexed line sets of exchange files and chains
// of curves. Each run or chain becomes a wire of its own, closed when its ends meet, and
// the wires are then welded where they touch, so that runs sharing end points end up as
// one shell.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "znAtValues.h"
#include "znBound.h"
#include "znBox.h"
#include "znCsOp0.h"
#include "znCurve.h"
#include "znEps.h"
#include "znError.h"
#include "znEuler.h"
#include "znHalfEdge.h"
#include "znModuleAccess.h"
#include "znPoint.h"
#include "znPolyline.h"
#include "znShape.h"
#include "znShell.h"
#include "znVertex.h"
#include "znWorld.h"

namespace {

constexpr const char* kUnit = "znCsOp0";
constexpr int kLineRunIndex = 1421;
constexpr int kLineRunPoint = 1422;
constexpr int kLineCurveClass = 1423;
constexpr int kLineCurveLevel = 1424;
constexpr int kLineCurveKind = 1425;
constexpr int kLineCurveGap = 1426;

znPoint PointAt(const znVector& at) {
    znPoint p;
    p.SetPosition(at, 0.0);
    return p;
}

bool Finite(const znVector& p) {
    return std::isfinite(p.GetX()) && std::isfinite(p.GetY()) && std::isfinite(p.GetZ());
}

double Diagonal(const znBox& box) {
    return (box.Max() - box.Min()).Length();
}

// The join distance: a negative one relative to the diagonal the caller works out.
template <class Diagonal>
double JoinDistance(double distance, Diagonal diagonal) {
    if (distance < 0.0) distance = std::fabs(distance) * diagonal();
    return std::max(distance, zn_Eps->DistTol());
}

// The set comes from a file: every index a run names must name a finite point before
// anything is made.
void CheckRuns(const znPolyline& set) {
    const znArray<std::int32_t>& runs = set.Runs();
    const std::int32_t n = set.Points().Size();
    for (std::int32_t i = 0; i < runs.Size(); ++i) {
        const std::int32_t k = runs[i];
        if (k < 0) continue;
        if (k >= n) throw znErrInvCvSeq(kUnit, kLineRunIndex);
        if (!Finite(set.Points()[k])) throw znErrInvCvSeq(kUnit, kLineRunPoint);
    }
}

// The index a vertex was made for, under a temporary name.
void TagVertex(znVertex* v, const char* name, std::int32_t index) {
    znAtDataPtr tag(new znAtInt(name));
    tag->SetValues(&index, 1);
    v->SetAttr(tag.Get(), 0);
}

// One wire under construction: a curve set from its first point on, one edge per piece.
class WireBuilder {
  public:
    explicit WireBuilder(int kind) : kind_(kind) {}

    bool Started() const { return h0_ != nullptr; }
    znVertex* First() const { return h0_->Vertex(); }
    znVertex* Current() const { return current_->Vertex(); }
    znShell* Shell() const { return h0_->Vertex()->Shell(); }

    void Start(const znVector& at) {
        znPoint p = PointAt(at);
        h0_ = Euler().MakeCs(kind_, &p);
        current_ = h0_;
    }
    // An edge from the current vertex to a new one, which becomes the current vertex. A
    // null curve makes it straight.
    void Extend(const znVector& to, const znCurve* curve) {
        const znPoint p = PointAt(to);
        Euler().Mev(current_, &p, curve);
        current_ = current_->Prev();
    }
    // A closing edge of no length between the last vertex and the first, whose removal
    // leaves the first vertex joining both ends.
    void Close() {
        const double t = zn_Eps->DistTol();
        if ((Current()->Position() - First()->Position()).IsZero(t) == 0) {
            znPoint at = PointAt(First()->Position());
            Euler().TiePoint(Current(), &at);
        }
        Euler().Mef(h0_, current_, nullptr);
        Euler().Jvke(h0_->Prev(), current_->Prev());
    }
    // Closes the wire when its ends lie within d of each other.
    void CloseWithin(double d) {
        if (Started() && (Current()->Position() - First()->Position()).IsZero(d) != 0) Close();
    }

  private:
    int kind_;
    znHalfEdge* h0_ = nullptr;
    znHalfEdge* current_ = nullptr;
};

znArray<znCs*> ShapesOf(const znArray<znShell*>& shells) {
    znArray<znCs*> out;
    for (std::int32_t i = 0; i < shells.Size(); ++i) {
        if (znCs* cs = shells[i]->GetCs()) out.Append(cs);
    }
    return out;
}

// A curve of the sequence must be one the wire kind can carry; curves without data are
// refused, since they have no ends to place.
void CheckSequenceCurve(const znCurve& c, int kind) {
    if (c.IsOwned() != 0) return;
    if (c.Data() == nullptr) throw znErrInvCvType(kUnit, kLineCurveClass);
    const int cls = c.DataClass();
    if (cls < 1 || cls > 3) throw znErrInvCvType(kUnit, kLineCurveClass);
    // Curves of class 3 need a curve-shape module above this level.
    if (cls == 3 && dynamic_cast<const znCsOp0*>(zn_World->CurveShapeOps()) != nullptr)
        throw znErrInvCvType(kUnit, kLineCurveLevel);
    if (kind == 1 && cls == 3) throw znErrInvCsType(kUnit, kLineCurveKind);
    if (kind == 0 && cls != 1) throw znErrInvCsType(kUnit, kLineCurveKind);
}

}  // namespace

znArray<znCs*> znCsOp0::MakeCsFromPolylines(const znPolyline& set, double distance, int kind,
                                            znArray<znPoint*>* pointMap) {
    const znArray<znVector>& points = set.Points();
    const znArray<std::int32_t>& runs = set.Runs();
    const bool indexed = pointMap != nullptr;
    if (points.Size() == 0) {
        if (indexed) *pointMap = znArray<znPoint*>();
        return znArray<znCs*>();
    }
    CheckRuns(set);
    // Points no run uses are not checked; one that is not finite must not spoil the box.
    const double d = JoinDistance(distance, [&] {
        znBox box;
        bool first = true;
        for (std::int32_t i = 0; i < points.Size(); ++i) {
            if (!Finite(points[i])) continue;
            if (first) box = znBox::FromPoints(points[i], points[i], znBox::kSpace3D);
            box.Add(points[i]);
            first = false;
        }
        return first ? 0.0 : Diagonal(box);
    });
    char name[16] = {};
    if (indexed) zn_World->MakeTempAttrName("V%", name);

    znArray<znShell*> made;
    std::int32_t i = 0;
    while (i < runs.Size()) {
        if (runs[i] < 0) {
            ++i;
            continue;
        }
        std::int32_t end = i;
        while (end < runs.Size() && runs[end] >= 0)
            ++end;
        WireBuilder wire(kind);
        for (std::int32_t k = i; k + 1 < end; ++k) {
            const std::int32_t ia = runs[k], ib = runs[k + 1];
            const znVector& a = points[ia];
            const znVector& b = points[ib];
            if (!indexed && (b - a).IsZero(d) != 0) continue;
            if (!wire.Started()) {
                wire.Start(a);
                made.Append(wire.Shell());
                if (indexed) TagVertex(wire.First(), name, ia);
            }
            wire.Extend(b, nullptr);
            if (indexed) TagVertex(wire.Current(), name, ib);
        }
        if (indexed) {
            if (wire.Started() && runs[end - 1] == runs[i]) wire.Close();
        } else {
            wire.CloseWithin(d);
        }
        i = end;
    }

    const znArray<znShell*> welded = WeldVertices(made, d, indexed ? name : nullptr);
    const znArray<znCs*> result = ShapesOf(welded);
    if (!indexed) return result;

    // Each point's vertex; a point that ended up with more than one keeps none.
    const std::int32_t n = points.Size();
    znArray<znPoint*> map(n);
    std::vector<signed char> conflict(static_cast<std::size_t>(n), 0);
    for (std::int32_t k = 0; k < n; ++k)
        map[k] = nullptr;
    for (std::int32_t s = 0; s < welded.Size(); ++s) {
        for (znVertex* v = welded[s]->VertexRing(); v != nullptr; v = v->Next()) {
            const znAtDataPtr tag = v->RemoveAttr(name, 0);
            if (!tag || tag->Count() == 0) continue;
            const std::int32_t p = *static_cast<const std::int32_t*>(tag->Data());
            if (p < 0 || p >= n) continue;
            if (map[p] == nullptr && conflict[p] == 0) {
                map[p] = v->Point();
            } else {
                map[p] = nullptr;
                conflict[p] = 1;
            }
        }
    }
    *pointMap = map;
    return result;
}

znArray<znCs*> znCsOp0::MakeCsFromCvSeqs(const znArray<znBound>& sequences, double distance,
                                         int kind) {
    if (sequences.Size() == 0 || sequences[0].Count() == 0) return znArray<znCs*>();
    const double d = JoinDistance(distance, [&] {
        znBox all;
        bool first = true;
        for (std::int32_t s = 0; s < sequences.Size(); ++s) {
            for (std::int32_t i = 0; i < sequences[s].Count(); ++i) {
                const znCurve* c = sequences[s].Curve(i);
                if (c->Data() == nullptr && c->IsOwned() == 0) continue;
                znBox box;
                c->Box(box, 1);
                if (first) {
                    all = box;
                    first = false;
                } else {
                    all.Merge(box);
                }
            }
        }
        return first ? 0.0 : Diagonal(all);
    });
    const double t = zn_Eps->DistTol();

    znArray<znShell*> made;
    for (std::int32_t s = 0; s < sequences.Size(); ++s) {
        const znBound& sequence = sequences[s];
        const std::int32_t count = sequence.Count();
        WireBuilder wire(kind);
        for (std::int32_t i = 0; i < count; ++i) {
            const znCurve& c = *sequence.Curve(i);
            CheckSequenceCurve(c, kind);
            znVector start, end, nextStart;
            c.StartPoint(&start);
            c.EndPoint(&end);
            // A next curve without geometry is refused in its own turn.
            const znCurve* next = i + 1 < count ? sequence.Curve(i + 1) : nullptr;
            if (next != nullptr && next->StartPoint(&nextStart) != nullptr &&
                (nextStart - end).IsZero(d) == 0)
                throw znErrInvBound(kUnit, kLineCurveGap);
            if (c.Copy(d).IsDegenerate(nullptr) != 0) continue;
            // A straight piece becomes an edge of the wire's own straight kind.
            znCurve edgeCurve;
            const bool straight = c.DataClass() == 1;
            if (!straight) edgeCurve = c;
            if (!wire.Started()) {
                wire.Start(start);
                made.Append(wire.Shell());
            } else if (!straight && (start - wire.Current()->Position()).IsZero(t) == 0) {
                edgeCurve = c.MoveEnd(1, wire.Current()->Position());
            }
            wire.Extend(end, straight ? nullptr : &edgeCurve);
        }
        wire.CloseWithin(d);
    }
    return ShapesOf(WeldVertices(made, d, nullptr));
}
