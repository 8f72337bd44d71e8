// Curve shells for the exchange-format tests and seeds: a wire through the corners of the
// unit square, and its edges made into Bezier arches. Header only; the calls go through
// the current model's recorded operations, so a caller with a history opens a step.
#pragma once

#include <cstdint>
#include <vector>

#include "znCsOp.h"
#include "znCurve.h"
#include "znEdge.h"
#include "znEuler.h"
#include "znHalfEdge.h"
#include "znModel.h"
#include "znPolyline.h"
#include "znShape.h"
#include "znShell.h"
#include "znVertex.h"
#include "znWorld.h"

namespace curvekit {

// A curve shell of the kind through (0, 0, 0), (1, 0, 0), (1, 1, 0) and (0, 1, 0) along
// the runs (indices into those corners, each run ended by -1); null when none is made.
inline znShell* SquareCurveShell(int kind, const std::vector<std::int32_t>& runs) {
    znPolyline set;
    for (const znVector& p :
         {znVector(0, 0, 0), znVector(1, 0, 0), znVector(1, 1, 0), znVector(0, 1, 0)})
        set.Points().Append(p);
    for (const std::int32_t i : runs)
        set.Runs().Append(i);
    const znArray<znCs*> made =
        zn_World->CurveShapeOps()->MakeCsFromPolylines(set, 0.0, kind, nullptr);
    return made.Size() > 0 ? made[0]->Shell() : nullptr;
}

// Ties to each edge of the shell, in ring order, a cubic Bezier arch rising above its two
// ends: the first by height, each further one by step more.
inline void ArchEdges(znShell* shell, double height, double step) {
    for (znEdge* e = shell->EdgeRing(); e != nullptr; e = e->Next()) {
        const znVector p0 = e->FirstHalfEdge()->Vertex()->Position();
        const znVector p3 = e->SecondHalfEdge()->Vertex()->Position();
        const znVector up(0, 0, height);
        const znVector controls[4] = {p0, p0 + up, p3 + up, p3};
        znCurve arch;
        arch.SetBezier(controls, zn_World->CurrentModel()->Tolerance());
        zn_World->Euler()->TieCurve(e, &arch);
        height += step;
    }
}

}  // namespace curvekit
