// Faces of a file that bound nothing. Real exporters write them: a triangle through two
// indices of one position, one index thrice, a sliver whose corners lie on one line, a
// polygon that walks out along its sides and back. Such a face draws nothing, and built
// like any other it would cut its neighbours apart (a shell of no area at every such face,
// a hole where it touched a body) or repeat a side that no loop of a shell may. So it is
// no face of the model: it goes before anything else looks at the faces, and the faces
// round it meet as if it had never been there.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <tuple>
#include <vector>

#include "znLevelJoins.h"
#include "znPositionTable.h"

namespace znExchange {

namespace {

using Index = std::int32_t;

// A position by its value: 0 and -0 are one place here, as a face's area sees them.
Triple PlaceOf(const znVector& p) {
    return KeyOf(znVector(p[0] + 0.0, p[1] + 0.0, p[2] + 0.0));
}

// Whether every side of the face (corners first to end of runs) is run by the face as often
// one way as the other: a walk out along its sides and back, which encloses nothing,
// whatever its corners. Only a face that names one place twice can do it.
bool SidesCancel(const znArray<znVector>& points, const znArray<std::int32_t>& runs, Index first,
                 Index end) {
    struct Run {
        Triple low, high;
        int way;
        bool operator<(const Run& o) const {
            return std::tie(low.a, low.b, low.c, high.a, high.b, high.c) <
                   std::tie(o.low.a, o.low.b, o.low.c, o.high.a, o.high.b, o.high.c);
        }
        bool SamePlace(const Run& o) const { return low == o.low && high == o.high; }
    };
    std::vector<Run> sides;
    sides.reserve(static_cast<std::size_t>(end - first));
    for (Index c = first; c < end; ++c) {
        Triple a = PlaceOf(points[runs[c]]);
        Triple b = PlaceOf(points[runs[c + 1 < end ? c + 1 : first]]);
        if (a == b) continue;
        int way = 1;
        if (std::tie(b.a, b.b, b.c) < std::tie(a.a, a.b, a.c)) {
            std::swap(a, b);
            way = -1;
        }
        sides.push_back({a, b, way});
    }
    std::sort(sides.begin(), sides.end());
    for (std::size_t i = 0; i < sides.size();) {
        int sum = 0;
        std::size_t j = i;
        for (; j < sides.size() && sides[j].SamePlace(sides[i]); ++j)
            sum += sides[j].way;
        if (sum != 0) return false;
        i = j;
    }
    return true;
}

// Whether the face (corners first to end of runs, each naming a point) has area: its
// corners do not all lie within a float's step of one line (what an exporter's sliver,
// computed in doubles and written in floats, keeps of its line), and its sides do not all
// cancel. A float's step is taken along each axis at the face's coordinates there, so
// that a face far out along one axis is judged by the steps across it. The line is the
// one from the first corner to the corner farthest from it, so a face of a million
// corners costs two passes over them.
bool HasArea(const znArray<znVector>& points, const znArray<std::int32_t>& runs, Index first,
             Index end, double tolerance) {
    if (end - first < 3) return false;
    const znVector& origin = points[runs[first]];
    znVector magnitude(0.0, 0.0, 0.0);
    double farthest2 = -1.0;
    Index far = first;
    for (Index c = first; c < end; ++c) {
        const znVector& p = points[runs[c]];
        for (int k = 0; k < 3; ++k)
            magnitude[k] = std::max(magnitude[k], std::fabs(p[k]));
        const double d2 = (p - origin).Length2();
        if (d2 > farthest2) {
            farthest2 = d2;
            far = c;
        }
    }
    const znVector step = RoundingSteps(magnitude, tolerance);
    const znVector along = points[runs[far]] - origin;
    bool apart = false;
    for (int k = 0; k < 3; ++k)
        apart = apart || std::fabs(along[k]) > step[k];
    if (!apart) return false;
    // A corner is off the line where its distance from it passes the steps across, each
    // axis's in the measure it lies along the way off.
    bool off = false;
    for (Index c = first; c < end && !off; ++c) {
        const znVector q = points[runs[c]] - origin;
        const znVector w = q - along * ((q * along) / farthest2);
        double noise = 0.0;
        for (int k = 0; k < 3; ++k)
            noise += std::fabs(w[k]) * step[k];
        off = w.Length2() > noise;
    }
    if (!off) return false;
    // Three corners or more off one line: a triangle has area, and so has any face that
    // names each place once.
    if (end - first == 3) return true;
    std::vector<Triple> places;
    places.reserve(static_cast<std::size_t>(end - first));
    for (Index c = first; c < end; ++c)
        places.push_back(PlaceOf(points[runs[c]]));
    std::sort(places.begin(), places.end(), [](const Triple& x, const Triple& y) {
        return std::tie(x.a, x.b, x.c) < std::tie(y.a, y.b, y.c);
    });
    if (std::adjacent_find(places.begin(), places.end()) == places.end()) return true;
    return !SidesCancel(points, runs, first, end);
}

}  // namespace

int LeaveOutFacesWithoutArea(znPolygon& set, double tolerance) {
    const znArray<znVector>& points = set.Points();
    const znArray<std::int32_t> runs = set.PointRuns();
    const znArray<std::int32_t> texRuns = set.TexRuns();
    const bool tex = texRuns.Size() == runs.Size();
    // The faces kept, as runs of the corners' indices into the set's runs.
    std::vector<std::pair<Index, Index>> kept;
    int left = 0;
    Index first = 0;
    for (Index i = 0; i <= runs.Size(); ++i) {
        if (i < runs.Size() && runs[i] >= 0) continue;
        if (i > first) {
            bool named = true;
            for (Index c = first; c < i && named; ++c)
                named = runs[c] < points.Size();
            // A run naming no point is left for the reader's own checks to refuse.
            if (!named || HasArea(points, runs, first, i, tolerance)) {
                kept.emplace_back(first, i);
            } else {
                ++left;
            }
        }
        first = i + 1;
    }
    if (left == 0) return 0;
    Index size = 0;
    for (const auto& [b, e] : kept)
        size += e - b + 1;
    znArray<std::int32_t> outRuns, outTex;
    outRuns.SetSize(size);
    if (tex) outTex.SetSize(size);
    Index put = 0;
    for (const auto& [b, e] : kept) {
        for (Index c = b; c < e; ++c, ++put) {
            outRuns[put] = runs[c];
            if (tex) outTex[put] = texRuns[c];
        }
        outRuns[put] = -1;
        if (tex) outTex[put] = -1;
        ++put;
    }
    set.PointRuns() = outRuns;
    if (tex) set.TexRuns() = outTex;
    return left;
}

}  // namespace znExchange
