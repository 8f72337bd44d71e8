// The point lists a written shell carries beyond its vertices (tangents, control points,
// texture coordinates) hold one entry for each use. Before such a list is written its
// entries are sorted and merged: entries that lie within a distance (1e-6, or 0 where the
// list is written exactly) in every coordinate of the entry that starts their run become
// one, and the index lists that name them are rewritten. Both KWF writers merge the same
// way.
#pragma once

#include <vector>

#include "znArray.h"
#include "znVector.h"

namespace znExchange {

// Points apart by no more than this in every coordinate are one, in a list written with
// about six digits.
inline constexpr double kMergeDistance = 1e-6;

// Sorts the points from first on (by x, then y, then z) and merges each run of them that
// lies within distance of the run's first point into that point; a distance of 0 merges
// equal points only, for lists written exactly. Returns the new position of every old
// one, both counted from first: the result's entry i - first is where old entry i went.
std::vector<int> MergePoints(znArray<znVector>& points, int first,
                             double distance = kMergeDistance);

}  // namespace znExchange
