// The point lists of a written shell hold its vertex points first and then the points
// that its edges and components add (tangents, control points), one entry for each use.
// Before the list is written those added points, and the texture coordinates of the
// faces' corners, are sorted and merged: entries that lie within 1e-6 in every coordinate
// of the entry that starts their run become one, and the index lists that name them are
// rewritten.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "znArray.h"
#include "znVector.h"

struct DomElementText;

namespace znKWF3 {

// Points apart by no more than this in every coordinate are one.
inline constexpr double kMergeDistance = 1e-6;

// Sorts the points from first on (by x, then y, then z) and merges each run of them that
// lies within kMergeDistance of the run's first point into that point. Returns the new
// position of every old one, both counted from first: the result's entry i - first is
// where old entry i went.
std::vector<int> MergePoints(znArray<znVector>& points, int first);

// An index list with each value at or above first, other than -1, moved to first plus its
// new position (values the merge did not see stay).
std::u16string RemapIndexText(std::u16string_view text, int first, std::span<const int> moved);

// The same for each attribute's text as first written, set on its element again.
void RemapIndexAttributes(const std::vector<DomElementText>& attributes, int first,
                          std::span<const int> moved);

}  // namespace znKWF3
