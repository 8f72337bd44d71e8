// Point data: one position, in space or in a parameter space (the space type says
// which). Points share it through their data reference.
#pragma once

#include <cstddef>
#include <memory>

#include "znBox.h"
#include "znGeomData.h"
#include "znVector.h"

class znPtData : public znGeomData {
  public:
    // From a pool of the kind's own (see znElemLane).
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size);

    explicit znPtData(const znVector& position, int spaceType = kSpace3D);
    // Reads a "data   " record. used gets the bytes taken, or 0 when the buffer ends
    // before the record does (the object is then incomplete and to be discarded).
    // Throws znErrInvFormat on another record name or a space type outside 0 to 2.
    znPtData(int text, const char* buf, int len, int& used);

    int Type() const override { return ZN_KIND_PT_DATA; }

    const znVector& Position() const { return pos_; }
    // A watch (znChangeWatch.h) is told: every point on the data moves with it.
    void SetPosition(const znVector& p) {
        znNoteChange(this);
        pos_ = p;
    }

    // A new buffer with the "data   " record; its length goes to length.
    std::unique_ptr<char[]> Write(int text, int& length) const;

    // |(position - origin) . normal| within the tolerance; not above 0: the default.
    int IsOnPlane(const znVector& origin, const znVector& normal, double tol) const;
    // 0 for different space types, else the positions compared within the tolerance.
    int IsEqual(const znPtData& other, double tol) const;
    // Free copy: same position and space type, no id, no attributes, count 0.
    std::unique_ptr<znPtData> Clone() const;
    // The position as a box of the data's space type.
    void Box(znBox& out, double tol) const;

  private:
    znVector pos_;
};
