// The public editing interface of the kernel: every change to a model made from outside
// the raw topology module goes through the world's current Euler module.
//
// An operation a module does not provide throws znErrNoModule ("znEuler"), so callers can
// probe for optional operations.
#pragma once

#include "znCountedPtr.h"

class znElem;
class znAtData;
class znHalfEdge;
class znPoint;
class znSurface;

class znEuler {
  public:
    virtual ~znEuler() = default;

    // Records a numbered mark in the open history step.
    virtual void Nop(int mark) = 0;
    // Attribute changes of the recorded classes ('@', '$', '^'): recorded, then applied
    // with the element's direct attribute operations.
    virtual znAtDataPtr SetAttribute(znElem* elem, znAtData* value) = 0;
    virtual znAtDataPtr DeleteAttribute(znElem* elem, const char* name) = 0;
    virtual znAtDataPtr ChangeAttribute(znElem* elem, znAtData* value, int index, int extra) = 0;

    // Slots kept free in the operation order; always znErrNoModule.
    virtual void Reserved5();
    virtual void Reserved6();

    // Shells of one vertex carrying a surface-shape (SS) or curve-shape (CS) element of the
    // given kind; the result is the shell's only half-edge. The point, when given, is the
    // vertex's point; reserved must be null.
    virtual znHalfEdge* MakeSs(int kind, znPoint* point, void* reserved);
    // Kills such a shell. The outs are optional: the shape kind it had, its vertex's point,
    // and a surface that is reset to an empty one.
    virtual void KillSs(znHalfEdge* he, int* kind, znPoint* point, znSurface* surface);
    virtual znHalfEdge* MakeCs(int kind, znPoint* point);
    virtual void KillCs(znHalfEdge* he, int* kind, znPoint* point);
};
