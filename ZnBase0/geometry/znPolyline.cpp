#include "znPolyline.h"

#include "znPolygon.h"

void znPolyline::Compact(znPolyline& result) const {
    znPolygon mesh;
    mesh.Points() = points_;
    mesh.PointRuns() = runs_;
    znPolygon compacted;
    mesh.Compact(compacted, 0);
    znPolyline out;
    out.points_ = compacted.Points();
    out.runs_ = compacted.PointRuns();
    result = out;
}
