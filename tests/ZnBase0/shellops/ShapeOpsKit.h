// The shape-operation modules on the world that start-up builds: the two modules as the
// world holds them, and shells to hand them, built unrecorded before the model gets a
// history (the set builders make nothing on a model with one).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "../topology/ShapeKit.h"
#include "znCsOp0.h"
#include "znPolygon.h"
#include "znPolyline.h"
#include "znSsOp0.h"
#include "znWorld.h"

namespace shapeops {

// An n x n grid of unit squares at height z, every square counter-clockwise seen from +z,
// as an indexed mesh; the point of row j, column i has index j * (n + 1) + i.
inline znPolygon Grid(int n, double z = 0.0, double x0 = 0.0) {
    znPolygon g;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i)
            g.Points().Append(znVector(x0 + i, j, z));
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
            const std::int32_t a = j * (n + 1) + i;
            for (std::int32_t k : {a, a + 1, a + n + 2, a + n + 1, -1})
                g.PointRuns().Append(k);
        }
    }
    return g;
}

// A polyline through the points, closed back to the first when asked.
inline znPolyline Polyline(const std::vector<znVector>& points, bool closed) {
    znPolyline l;
    for (std::size_t i = 0; i < points.size(); ++i) {
        l.Points().Append(points[i]);
        l.Runs().Append(static_cast<std::int32_t>(i));
    }
    if (closed) l.Runs().Append(0);
    return l;
}

class ShapeOpsTest : public shapetest::EulerTest {
  protected:
    static znSsOp0& Ss() { return *static_cast<znSsOp0*>(zn_World->SurfaceShapeOps()); }
    static znCsOp0& Cs() { return *static_cast<znCsOp0*>(zn_World->CurveShapeOps()); }

    // One surface shell of the kind from the mesh; the model must have no history yet.
    znSs* SurfaceShell(const znPolygon& mesh, int kind) {
        znArray<znPoint*> points;
        const znArray<znSs*> made = B().BuildFromPolygonSet(mesh, kind, &points, model_);
        EXPECT_EQ(made.Size(), 1);
        return made.Size() == 1 ? made[0] : nullptr;
    }
    // One wire shell of the kind; the model must have no history yet.
    znCs* WireShell(const znPolyline& set, int kind) {
        znArray<znPoint*> points;
        const znArray<znCs*> made = B().BuildFromPolylineSet(set, kind, &points, model_);
        EXPECT_EQ(made.Size(), 1);
        return made.Size() == 1 ? made[0] : nullptr;
    }
    // Gives the model a history, its first step closed, so that every later step can be
    // undone to the shells built so far.
    void Record() {
        StartRecording();
        topo::CloseStep(model_);
    }
};

}  // namespace shapeops
