// The scope of one use of a curve's data by a query, shared by the sources of the curve
// element: the owned line is made and the use begun on entry, and the use ends however
// the query is left, so that an error never leaves a use counted.
#pragma once

#include "znCurve.h"

class znCurve::Use {
  public:
    explicit Use(const znCurve& curve) : curve_(curve) {
        curve_.MakeOwnedData();
        curve_.BeginUse();
    }
    ~Use() { curve_.EndUse(); }
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;

  private:
    const znCurve& curve_;
};
