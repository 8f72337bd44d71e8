// The level-0 surface library: the common entry of the loop operations and the division
// of a loop into the loops that its fill type fills.
#include <cstdint>

#include "znEps.h"
#include "znError.h"
#include "znSfLib0.h"

namespace {

constexpr const char* kUnitHeader = "znSfLib0";
constexpr int kLineNoCurves = 713;

constexpr const char* kUnitPoly = "znSfLib0Poly";
constexpr int kLineNotPlanar = 2421;
constexpr int kLineNotFourSides = 2432;
constexpr int kLineNotOneLoop = 2459;

constexpr int kStraightCuts = 2;
constexpr int kCurvedCuts = 6;

znArray<znBound> Only(const znBound& loop) {
    znArray<znBound> out;
    out.InsertOne(&loop, -1);
    return out;
}

}  // namespace

// ---- entry of the loop operations -------------------------------------------------------

znSfLoopEntry::znSfLoopEntry(const znBound& loop) {
    if (loop.Count(0) < 1) throw znErrInvSurface(kUnitHeader, kLineNoCurves);
    if (zn_Eps == nullptr) return;
    const double tol = loop.Curve(0)->Tolerance();
    // An equal value pushes nothing, so that nested loop operations on the same curves
    // leave the stack as shallow as a single one.
    if (tol == zn_Eps->ElemTol()) return;
    zn_Eps->PushTolerance2(tol);
    pushed_ = 1;
}

znSfLoopEntry::~znSfLoopEntry() {
    Restore();
}

void znSfLoopEntry::Restore() {
    if (pushed_ == 0) return;
    pushed_ = 0;
    if (zn_Eps != nullptr) zn_Eps->PopTolerance2();
}

// ---- planarity ------------------------------------------------------------------------------

int znSfLib0::IsPlanarLoop(const znBound& loop) {
    znVector centroid;
    znVector normal;
    loop.VertexCentroid(centroid);
    loop.AreaNormal(normal);
    // Without area there is no plane to leave: curves running back and forth count as flat.
    if (normal.IsZero(znEps::Current().DistTol())) return 1;
    for (std::int32_t i = 0; i < loop.Count(0); ++i) {
        if (loop.Curve(i)->IsOnPlane(centroid, normal) == 0) return 0;
    }
    return 1;
}

// ---- division -------------------------------------------------------------------------------

znArray<znBound> znSfLib0::DivideLoop(const znBound& loop, int fillType) const {
    znSfLoopEntry entry(loop);
    switch (fillType) {
        case 0:
            if (IsPlanarLoop(loop) == 0) throw znErrNoIntpl(kUnitPoly, kLineNotPlanar);
            return Only(loop);
        case 1:
            return Only(loop);
        case 2:
            return SplitLoop(loop, kStraightCuts);
        case 4:
            SetCurveAttributes(loop);
            if (loop.Count(0) != 4 || HasJunctionVectors(loop) != 0) {
                throw znErrNoIntpl(kUnitPoly, kLineNotFourSides);
            }
            return Only(loop);
        case 5:
            SetCurveAttributes(loop);
            return FillNSided(loop, nullptr, nullptr, nullptr, 1, 4, 0.0);
        case 6:
            SetCurveAttributes(loop);
            return SplitLoop(loop, kCurvedCuts);
        default:
            return znArray<znBound>();
    }
}

znArray<znBound> znSfLib0::DivideSingleLoop(const znArray<znBound>& bounds, int fillType) const {
    if (bounds.Size() != 1) throw znErrNoIntpl(kUnitPoly, kLineNotOneLoop);
    return DivideLoop(bounds[0], fillType);
}
