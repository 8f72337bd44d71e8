// The shortest side of a file's runs that a reader's merge must keep.
#include <algorithm>
#include <cmath>
#include <limits>

#include "znLevelJoins.h"
#include "znShellExchange.h"

namespace znExchange {

double ShortestSide(const znArray<znVector>& points, const znArray<std::int32_t>& runs,
                    bool closed, double floor, double tolerance) {
    const double floor2 = floor * floor;
    double shortest2 = std::numeric_limits<double>::infinity();
    ForEachSide(runs, closed, [&](std::int32_t a, std::int32_t b, std::int32_t) {
        if (a >= points.Size() || b >= points.Size()) return;
        const double length2 = (points[b] - points[a]).Length2();
        const double rounding = RoundingOf(points[a], points[b], tolerance);
        if (length2 > floor2 && length2 > rounding * rounding)
            shortest2 = std::min(shortest2, length2);
    });
    return std::sqrt(shortest2);
}

}  // namespace znExchange
