// Shells from closed boundaries of curves: one lamina a boundary, holes turned into inner
// loops of the boundaries they lie in, and the laminas sewn along coincident edges.
#include <cstdint>
#include <vector>

#include "znAtData.h"
#include "znBound.h"
#include "znBox.h"
#include "znCurve.h"
#include "znError.h"
#include "znEps.h"
#include "znEuler.h"
#include "znFace.h"
#include "znHalfEdge.h"
#include "znLoop.h"
#include "znModuleAccess.h"
#include "znPoint.h"
#include "znShell.h"
#include "znSsOp0.h"
#include "znSurface.h"
#include "znVertex.h"
#include "znWorld.h"

namespace {

constexpr const char* kUnit = "znSsOp0Gen";
constexpr int kLineSurfaces = 2401;
constexpr int kLinePolygonCurve = 2402;
constexpr int kLineGap = 2403;
constexpr int kLineNotClosed = 2404;
// Malformed input, refused before anything is made.
constexpr int kLineNoEntries = 2405;
constexpr int kLineOuterCount = 2406;
constexpr int kLineOuterIndex = 2407;
constexpr int kLineCurve = 2408;

// A curve the build makes no curve of: the edge runs straight between its vertices.
bool IsStraight(const znCurve& c) {
    return c.Data() == nullptr || c.IsOwned() != 0 || c.DataClass() == 1;
}

znPoint PointAt(const znVector& position) {
    znPoint p;
    p.SetPosition(position, 0.0);
    return p;
}

void TieEmptySurface(znFace* face) {
    znSurface empty;
    Euler().TieSurface(face, &empty);
}

// Every boundary needs entries whose curves have finite space geometry, and every outer
// index must name another boundary: the input comes from files.
void CheckBounds(const znArray<znBound>& bounds, const znArray<int>& outer) {
    for (std::int32_t b = 0; b < bounds.Size(); ++b) {
        const znBound& bound = bounds[b];
        if (bound.Count(0) == 0) throw znErrInvBound(kUnit, kLineNoEntries);
        for (std::int32_t k = 0; k < bound.Count(0); ++k) {
            const znCurve& c = *bound.Curve(k);
            if (c.Data() == nullptr || c.SpaceType() != 0 || c.IsFinite() == 0)
                throw znErrInvBound(kUnit, kLineCurve);
        }
    }
    if (outer.Size() > bounds.Size()) throw znErrInvBound(kUnit, kLineOuterCount);
    for (std::int32_t b = 0; b < outer.Size(); ++b) {
        if (outer[b] >= bounds.Size() || outer[b] == b) throw znErrInvBound(kUnit, kLineOuterIndex);
    }
}

// The diagonal of the box around every curve of every boundary.
double Diagonal(const znArray<znBound>& bounds) {
    znBox all;
    bool first = true;
    for (std::int32_t b = 0; b < bounds.Size(); ++b) {
        for (std::int32_t k = 0; k < bounds[b].Count(0); ++k) {
            znBox box;
            bounds[b].Curve(k)->EdgeBox(box, 1);
            if (first) {
                all = box;
                first = false;
            } else {
                all.Merge(box);
            }
        }
    }
    return (all.Max() - all.Min()).Length();
}

// The face of a lamina along the boundary, without a surface yet; null when every curve
// of the boundary collapses to a point.
znFace* BuildLamina(const znBound& bound, double tolerance, int kind, const znAtDataPtr& texture) {
    znEuler& euler = Euler();
    const double dist = zn_Eps->DistTol();
    const std::int32_t n = bound.Count(0);
    const std::int32_t corners = bound.Count(1);
    std::vector<znVector> starts(static_cast<std::size_t>(n));
    std::vector<znVector> ends(static_cast<std::size_t>(n));
    for (std::int32_t k = 0; k < n; ++k) {
        bound.Curve(k)->StartPoint(&starts[static_cast<std::size_t>(k)]);
        bound.Curve(k)->EndPoint(&ends[static_cast<std::size_t>(k)]);
    }
    znHalfEdge* first = nullptr;
    znHalfEdge* current = nullptr;
    for (std::int32_t k = 0; k < n; ++k) {
        const znCurve& cv = *bound.Curve(k);
        const bool straight = IsStraight(cv);
        if (kind == 0 && !straight) throw znErrInvSsType(kUnit, kLinePolygonCurve);
        znCurve w;
        if (!straight) w = cv.Copy(-1.0);
        const znVector& start = starts[static_cast<std::size_t>(k)];
        const znVector& end = ends[static_cast<std::size_t>(k)];
        if (k < n - 1 && (starts[static_cast<std::size_t>(k + 1)] - end).IsZero(tolerance) == 0)
            throw znErrInvBound(kUnit, kLineGap);
        if (cv.Copy(tolerance).IsDegenerate(nullptr) != 0) continue;

        const znVector* corner = texture.Get() != nullptr && k < corners ? bound.Point(k) : nullptr;
        if (corner != nullptr && (*corner)[2] != 0.0) corner = nullptr;

        if (first == nullptr) {
            znPoint at = PointAt(start);
            first = current = euler.MakeSs(kind, &at, nullptr);
        } else {
            const znVector here = current->Vertex()->Position();
            if (!straight && (start - here).IsZero(dist) == 0) w = w.MoveEnd(1, here);
        }
        const znPoint to = PointAt(end);
        euler.Mev(current, &to, straight ? nullptr : &w);
        current = current->Prev();
        if (corner != nullptr) {
            const znAtDataPtr value = texture->Clone();
            value->SetValues(corner, 1);
            current->Prev()->SetAttr(value.Get(), 0);
        }
    }
    if ((ends.back() - starts.front()).IsZero(tolerance) == 0)
        throw znErrInvBound(kUnit, kLineNotClosed);
    if (first == nullptr) return nullptr;

    znVertex* last = current->Vertex();
    const znVector origin = first->Vertex()->Position();
    if ((last->Position() - origin).IsZero(dist) == 0) {
        znPoint onFirst = PointAt(origin);
        euler.TiePoint(last, &onFirst);
    }
    // A closing edge made and taken away again merges the last vertex into the first.
    euler.Mef(first, current, nullptr);
    euler.Jvke(first->Prev(), current->Prev());
    return first->Face();
}

}  // namespace

znArray<znShell*> znSsOp0::BuildShellsFromBounds(const znArray<znBound>& bounds,
                                                 const znArray<int>& outer,
                                                 const znArray<znSurface*>& surfaces,
                                                 double tolerance, int kind) {
    (void)surfaces;
    if (bounds.Size() == 0) return {};
    const znAtDataPtr texture = zn_World->FindAttrType("H@TxtCrd");
    std::vector<znFace*> entries(static_cast<std::size_t>(bounds.Size()), nullptr);
    for (std::int32_t b = 0; b < bounds.Size(); ++b)
        entries[static_cast<std::size_t>(b)] = BuildLamina(bounds[b], tolerance, kind, texture);

    for (std::int32_t b = 0; b < outer.Size() && b < bounds.Size(); ++b) {
        znFace*& face = entries[static_cast<std::size_t>(b)];
        if (face == nullptr) continue;
        const int o = outer[b];
        if (o < 0) {
            if (face->Surface() == nullptr) TieEmptySurface(face);
            continue;
        }
        znFace* host = entries[static_cast<std::size_t>(o)];
        if (host == nullptr) {
            // A hole in nothing is dropped.
            Euler().KillShell(face->Shell());
        } else {
            if (host->Surface() == nullptr) TieEmptySurface(host);
            TieEmptySurface(face);
            Euler().Kfmrh(host, face->OuterLoop());
        }
        face = nullptr;
    }

    znArray<znShell*> result;
    for (znFace* face : entries) {
        if (face != nullptr) result.Append(face->Shell());
    }
    return result;
}

znArray<znSs*> znSsOp0::GenerateSsFromCurvesIndexed(const znArray<znBound>& bounds,
                                                    const znArray<int>& outer,
                                                    const znArray<znSurface*>& surfaces,
                                                    double tolerance, int kind, int secondPass) {
    // Faces that carry given surfaces are left to other modules.
    if (surfaces.Size() != 0) throw znErrNoModule(kUnit, kLineSurfaces);
    if (bounds.Size() == 0 || bounds[0].Count(0) == 0) return {};
    CheckBounds(bounds, outer);

    const double dist = zn_Eps->DistTol();
    double tol = tolerance;
    if (tol < 0.0) tol = Diagonal(bounds) * -tol;
    if (!(tol >= dist)) tol = dist;

    znArray<znShell*> shells = BuildShellsFromBounds(bounds, outer, surfaces, tol, kind);
    if (shells.Size() >= 2) {
        shells = SewShells(shells, tol, 0, 0, nullptr, nullptr);
        if (secondPass != 0) shells = SewShells(shells, tol, 1, 0, nullptr, nullptr);
    }
    znArray<znSs*> result;
    for (std::int32_t i = 0; i < shells.Size(); ++i)
        result.Append(shells[i]->SurfaceSet());
    return result;
}
