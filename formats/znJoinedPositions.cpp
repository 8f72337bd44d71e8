// What a reader's merge did to the positions a file gives: the shortest side it must keep,
// and the positions it joined to others.
#include <algorithm>
#include <cmath>
#include <limits>

#include "znPolygon.h"
#include "znPositionTable.h"
#include "znShell.h"
#include "znShellExchange.h"
#include "znShape.h"
#include "znVertex.h"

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

int CountJoinedPositions(const std::vector<znPolygon>& sets, const znArray<znSs*>& shells) {
    std::size_t points = 0;
    for (const znPolygon& set : sets)
        points += static_cast<std::size_t>(set.Points().Size());
    IndexTable<Triple> given(points);
    std::int32_t count = 0;
    for (const znPolygon& set : sets) {
        const znArray<znVector>& points = set.Points();
        const znArray<std::int32_t>& runs = set.PointRuns();
        for (std::int32_t i = 0; i < runs.Size(); ++i) {
            if (runs[i] < 0 || runs[i] >= points.Size()) continue;
            bool made = false;
            given.Find(KeyOf(points[runs[i]]), count, made);
            if (made) ++count;
        }
    }
    // Each position a vertex still lies at is struck off once.
    std::vector<char> kept(static_cast<std::size_t>(count), 0);
    std::int32_t left = count;
    for (std::int32_t i = 0; i < shells.Size(); ++i) {
        const znShell* shell = shells[i] != nullptr ? shells[i]->Shell() : nullptr;
        if (shell == nullptr) continue;
        for (const znVertex* v = shell->VertexRing(); v != nullptr; v = v->Next()) {
            const std::int32_t at = given.Get(KeyOf(v->Position()));
            if (at == IndexTable<Triple>::kEmpty || kept[static_cast<std::size_t>(at)] != 0)
                continue;
            kept[static_cast<std::size_t>(at)] = 1;
            --left;
        }
    }
    return left;
}

}  // namespace znExchange
