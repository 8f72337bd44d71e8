// The scope of one use of a surface's data by a query, shared by the sources of the
// surface element: the owned data is made and the use begun on entry, and the use ends
// however the query is left, so that an error never leaves a use counted.
#pragma once

#include "znSurface.h"

class znSurface::Use {
  public:
    // flag as for MakeOwnedData: 0 refuses a face that cannot be filled, 1 goes on without
    // data.
    explicit Use(const znSurface& surface, int flag = 0) : surface_(surface) {
        surface_.MakeOwnedData(flag);
        surface_.BeginUse();
    }
    ~Use() { surface_.EndUse(); }
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;

  private:
    const znSurface& surface_;
};

// The model's tolerance as the element tolerance while it lives; the previous one comes
// back however the scope is left.
class znElemTolScope {
  public:
    explicit znElemTolScope(const znElem* owner);
    ~znElemTolScope();
    znElemTolScope(const znElemTolScope&) = delete;
    znElemTolScope& operator=(const znElemTolScope&) = delete;

  private:
    bool pushed_ = false;
};
