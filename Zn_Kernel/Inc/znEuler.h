// The public editing interface of the kernel: every change to a model made from outside
// the raw topology module goes through the world's current Euler module.
#pragma once

#include "znCountedPtr.h"

class znElem;
class znAtData;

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
};
