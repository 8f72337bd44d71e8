// Shared pieces of the Euler operators on the half-edge structure: argument tests, the
// validation of curves handed to the making operators, and the work of the operators
// without their tests and hooks, which the edge entries and the face kills reuse.
#pragma once

#include "znCurve.h"
#include "znError.h"
#include "znGeomElem.h"
#include "znModuleAccess.h"

class znBasic;
class znEdge;
class znFace;
class znHalfEdge;
class znLoop;
class znModel;
class znPoint;
class znShell;
class znSurface;
class znElem;

namespace eutopo {

inline constexpr const char* kUnit = "znEuler0Topo";

inline void Require(bool ok, int line) {
    if (!ok) throw znErrInvEuler(kUnit, line);
}

// Geometry or attribute values holding a number that is not finite: a model that took it
// in could be saved but never read back.
inline constexpr int kLineNotFinite = 1295;
inline void RequireFinite(const znGeomElem* geometry) {
    Require(geometry == nullptr || geometry->IsFinite() != 0, kLineNotFinite);
}

znBasic& Basic();
bool IsCurrent(const znElem* elem);
// Removes the recorded-class values that are not handler types, unrecorded, before a kill
// primitive takes the element away.
void ClearRecorded(znElem* elem);
// Whether a higher-level Euler module than this one is the world's current one.
bool HigherLevelCurrent();

// The curve a making operator ties, after the curve tests: the caller's curve when it can be
// used as it is, a copy when tolerances or ends demand one, and an empty curve for a curve
// that is null, owned or without data.
class CurveArg {
  public:
    // first and second are the points the curve must start and end at.
    CurveArg(const znCurve* curve, const znPoint* first, const znPoint* second, int lineSpace,
             int lineClass, int lineStart, int lineEnd);
    const znCurve* Get() const { return use_; }

  private:
    znCurve copy_;
    const znCurve* use_ = nullptr;
};

// The work of the operators, with the ring-head marks and geometry upkeep; no tests, no hooks.
void DoMev(znHalfEdge* he, const znPoint* point, const znCurve* curve);
void DoKev(znHalfEdge* he, znPoint* pointOut, znCurve* curveOut);
void DoSvme(znHalfEdge* a, znHalfEdge* b);
void DoKef(znHalfEdge* he, znHalfEdge* o, znCurve* curveOut);
// A copy of the edge's curve for a caller's out curve; an empty one for an owned curve.
void CopyCurveOut(const znEdge* edge, znCurve* out);
// Kills the geometry element the way the operators drop it: untie, then kill.
void DropCurve(znCurve* curve);
void DropPoint(znPoint* point);
void DropSurface(znSurface* surface);

// Moves loops of from into to: every loop but except and from's outer loop; with
// classification only those that the classification puts inside to.
void MoveInnerLoops(znFace* from, znFace* to, znLoop* except, bool classify);

}  // namespace eutopo
