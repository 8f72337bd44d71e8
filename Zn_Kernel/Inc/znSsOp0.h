// The level-0 surface-shape operation module. It has no data: every operation works on
// the elements it is given, in the current model, through the Euler module. Operations
// it does not provide yet keep the interface's znErrNoModule answer.
#pragma once

#include "znModules.h"

class znSsOp0 : public znSsOp {
  public:
    ~znSsOp0() override = default;

    // ---- element validators ----
    // Each checks an element argument before any change and answers the shape kind of the
    // shell it belongs to: the SS kind, or -1 for an element of a curve-set shell. Modes:
    // 0 accepts kind 0 only, 1 kinds 0 and 1, any other value every kind; csMode -1
    // refuses curve-set elements. A null element is refused as an unregistered one
    // (znErrTempElem), never followed.
    static int CheckFace(const znSurface* surface, int ssMode);
    static int CheckEdge(const znCurve* curve, int ssMode, int csMode);
    static int CheckVertex(const znPoint* point, int ssMode, int csMode);

    // ---- storage and whole shells ----

    // ---- element collections ----

    // ---- local frames ----

    // ---- round factors and rounding ----
};
