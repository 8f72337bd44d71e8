// znPolyline: a set of polylines as points and index runs (runs ended by -1 markers, as
// in the polygon mesh). A curve's display polyline and imported line drawings take this
// form.
#pragma once

#include <cstdint>

#include "znArray.h"
#include "znVector.h"

class znPolyline {
  public:
    znPolyline() = default;
    znPolyline(const znPolyline&) = default;
    znPolyline& operator=(const znPolyline&) = default;
    ~znPolyline() = default;

    znArray<znVector>& Points() { return points_; }
    znArray<std::int32_t>& Runs() { return runs_; }
    const znArray<znVector>& Points() const { return points_; }
    const znArray<std::int32_t>& Runs() const { return runs_; }

    // The compacted copy in result: only the points that runs use, in order of first
    // use; markers and indices naming no point become -1. This polyline is unchanged.
    void Compact(znPolyline& result) const;

  private:
    znArray<znVector> points_;
    znArray<std::int32_t> runs_;
};
