// Filling a mesh's one planar outline with triangles through the surface library, and
// the crossings of a line with a mesh's faces.
#include <cstdint>
#include <vector>

#include "znBound.h"
#include "znBox.h"
#include "znCross.h"
#include "znCvLine.h"
#include "znEps.h"
#include "znCurve.h"
#include "znError.h"
#include "znPoint.h"
#include "znPolygon.h"
#include "znSfPlane.h"
#include "znSfLib.h"
#include "znWorld.h"

namespace {

constexpr const char* kUnit = "znPolygon";
// Refusal of run indices that name no point or texture coordinate, before any change.
constexpr int kLineRunIndex = 1732;

// Every corner (a non-negative entry of the point runs) must find its value in the
// array that runs addresses, position by position.
void CheckRuns(const znArray<std::int32_t>& pointRuns, const znArray<std::int32_t>& runs,
               std::int32_t count) {
    if (runs.Size() < pointRuns.Size()) throw znErrInvPolygon(kUnit, kLineRunIndex);
    for (std::int32_t i = 0; i < pointRuns.Size(); ++i) {
        if (pointRuns[i] >= 0 && !(0 <= runs[i] && runs[i] < count))
            throw znErrInvPolygon(kUnit, kLineRunIndex);
    }
}

}  // namespace

znPolygon& znPolygon::FillBoundaries(znPolygon& result, int withTexture) const {
    znPolygon work;
    work.SetFlags((flags_ & kOrientation) | kTriangles);
    if (points_.Size() < 3 || pointRuns_.Size() < 4) {
        result = work;
        return result;
    }
    const bool texture = withTexture != 0 && texCoords_.Size() > 0;
    CheckRuns(pointRuns_, pointRuns_, points_.Size());
    if (texture)
        CheckRuns(pointRuns_, texRuns_.Size() > 0 ? texRuns_ : pointRuns_, texCoords_.Size());
    // The texture coordinate of the corner at run position p.
    auto texAt = [&](std::int32_t p) {
        return texCoords_[texRuns_.Size() > 0 ? texRuns_[p] : pointRuns_[p]];
    };

    if (pointRuns_.Size() > 4) {
        znArray<znBound> bounds;
        int start = 0, end = 0;
        for (int from = 0; NextRun(from, start, end) > 0; from = end) {
            const int k = end - start;
            if (k <= 2) continue;
            znBound bound(k, texture ? 1 : 0);
            for (int i = 0; i < k; ++i) {
                const int j = i + 1 < k ? i + 1 : 0;
                bound.Curve(i)->SetLine(points_[pointRuns_[start + i]],
                                        points_[pointRuns_[start + j]], -1.0);
                if (texture) *bound.Point(i) = texAt(start + i);
            }
            bounds.Append(bound);
        }
        work = zn_World->SurfaceLibrary()->FillSingleLoopToMesh(bounds, 2, 1, 0, 4, 0.0);
        work.SetFlags((work.Flags() & ~kOrientation) | (flags_ & kOrientation));
        znVector normal;
        bounds[0].AreaNormal(normal);
        if ((flags_ & kOrientation) == 0) normal = -normal;
        znArray<znVector> normals(work.Points().Size());
        for (std::int32_t i = 0; i < normals.Size(); ++i)
            normals[i] = normal;
        work.Normals() = normals;
        result = work;
        return result;
    }

    const std::int32_t* r = pointRuns_.Data();
    if (r[0] >= 0 && r[1] >= 0 && r[2] >= 0 && r[3] < 0) {
        const znVector p[3] = {points_[r[0]], points_[r[1]], points_[r[2]]};
        work.Points() = znArray<znVector>(p, 3);
        const std::int32_t runs[4] = {0, 1, 2, -1};
        work.PointRuns() = znArray<std::int32_t>(runs, 4);
        znVector normal = p[0].TriangleNormal(p[1], p[2]);
        if ((flags_ & kOrientation) == 0) normal = -normal;
        const znVector n[3] = {normal, normal, normal};
        work.Normals() = znArray<znVector>(n, 3);
        if (texture) {
            const znVector t[3] = {texAt(0), texAt(1), texAt(2)};
            work.TexCoords() = znArray<znVector>(t, 3);
        }
    }
    result = work;
    return result;
}

namespace {

// The parameters on L where the edges of a face in L's plane meet it.
void CrossEdgesInPlane(const znCvLine& L, const znBound& bound, double e,
                       std::vector<double>& found) {
    for (std::int32_t i = 0; i < bound.Count(); ++i) {
        znVector p, q;
        bound.Curve(i)->StartPoint(&p);
        bound.Curve(i)->EndPoint(&q);
        const znCvLine edge(p, q);
        znVector onL;
        double s = 0.0, t = 0.0;
        const int r = L.IntersectLine(edge, &onL, nullptr, &s, &t);
        if (r == 0 || r == -1) continue;
        if (r == 1) {
            for (const znVector& end : {p, q}) {
                double u = 0.0;
                if (L.Locate(end, nullptr, &u, 0) != 0) found.push_back(u);
            }
        } else if ((0.0 <= t && t <= 1.0) || (t < 0.0 && (onL - p).IsZero(e)) ||
                   (t > 1.0 && (onL - q).IsZero(e))) {
            found.push_back(s);
        }
    }
}

}  // namespace

znArray<znVector>& znPolygon::IntersectLine(znArray<znVector>& result, const znVector& a,
                                            const znVector& b, znArray<double>* parameters) const {
    const double e = znEps::Current().DistTol();
    const znCvLine L(a, b);
    znBound bound(3, 0);
    std::vector<double> collected;
    const std::int32_t n = pointRuns_.Size();
    const std::int32_t count = points_.Size();
    for (std::int32_t pos = 0; pos < n;) {
        if (pointRuns_[pos] < 0) {
            ++pos;
            continue;
        }
        const std::int32_t start = pos;
        bool inside = true;
        for (; pos < n && pointRuns_[pos] >= 0; ++pos)
            inside = inside && pointRuns_[pos] < count;
        const std::int32_t k = pos - start;
        if (k < 3 || !inside) continue;
        const auto corner = [&](std::int32_t i) { return points_[pointRuns_[start + i % k]]; };
        znBox box = znBox::FromPoints(corner(0), corner(0), 0, e);
        for (std::int32_t i = 1; i < k; ++i)
            box.Add(corner(i));
        if (box.IntersectsSegment(a, b, 0) == 0) continue;
        bound.Resize(k, 0);
        for (std::int32_t i = 0; i < k; ++i)
            bound.Curve(i)->SetLine(corner(i), corner(i + 1), -1.0);
        znVector centroid, normal;
        bound.VertexCentroid(centroid);
        bound.AreaNormal(normal);
        if (normal.IsZero(e)) continue;
        const znSfPlane plane(centroid, normal);
        znVector x;
        double t = 0.0;
        const int r = L.IntersectPlane(plane, &x, &t, nullptr, nullptr);
        if (r == 0) continue;
        std::vector<double> found;
        if (r == 1) {
            CrossEdgesInPlane(L, bound, e, found);
        } else {
            znPoint p;
            p.SetPosition(x, 0.0);
            znVector faceNormal = normal;
            if (zn_World->CrossLibrary()->PointInSequence(bound, p, nullptr, &faceNormal, 0,
                                                          k == 3 ? 1 : 0) != 0)
                found.push_back(t);
        }
        for (const double s : found) {
            const znVector at = L.Evaluate(s);
            bool seen = false;
            for (const double c : collected)
                seen = seen || (L.Evaluate(c) - at).IsZero(e);
            if (!seen) collected.push_back(s);
        }
    }
    znArray<znVector> points(static_cast<std::int32_t>(collected.size()));
    for (std::size_t i = 0; i < collected.size(); ++i)
        points[static_cast<std::int32_t>(i)] = L.Evaluate(collected[i]);
    result = points;
    if (parameters != nullptr)
        *parameters = znArray<double>(collected.data(), static_cast<std::int32_t>(collected.size()));
    return result;
}
