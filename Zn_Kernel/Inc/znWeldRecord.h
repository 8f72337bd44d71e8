// znWeldRecord: the work record of one value while coincident values are found by one
// sort: welding mesh points, normals and texture coordinates, smoothing crease normals.
#pragma once

#include <cstdint>

#include "znArray.h"
#include "znVector.h"

struct znWeldRecord {
    // The same in every record of one run; the comparator reads its left operand's.
    double tolerance = 0.0;
    // Welding: 0 while undecided, then the new number, or -1 when dropped. Crease normals:
    // the record's point.
    std::int32_t index = 0;
    // Welding: the value and its two companions. Crease normals: point, normal, zero.
    znVector first;
    znVector second;
    znVector third;
    // The run positions that name this value, in increasing order.
    znArray<std::int32_t> corners;
    // Crease normals: the ring of a closed fan's centre; empty otherwise.
    znArray<std::int32_t> ring;

    // The sort order: records without corners last; then the nine coordinates, each
    // within the left record's tolerance; then the first corner. Never 0 for two
    // records with corners, so it suits only a sort that tolerates that (znMergeSort).
    static int Compare(const znWeldRecord& left, const znWeldRecord& right);
};
