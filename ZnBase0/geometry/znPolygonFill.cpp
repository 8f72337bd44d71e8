// Filling a mesh's one planar outline with triangles through the surface library.
#include <cstdint>

#include "znBound.h"
#include "znCurve.h"
#include "znError.h"
#include "znPolygon.h"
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
