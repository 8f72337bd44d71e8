// Geometric data: the shared, reference-counted geometry that point, curve and surface
// elements wrap. A data object is itself an element, so that a model can register it
// under an id and give it attributes.
//
// Flag word: bits 0 to 7 the state byte, bits 8 to 13 the class code (curves: 1 line,
// 2 cubic Bezier; surfaces: 1 plane, 2 Gregory patch; point data 0), bits 14 and 15 the
// space type, higher bits free for the classes' cached test results.
#pragma once

#include <cstdint>

#include "znElem.h"

class znGeomData : public znElem {
  public:
    // Space types: where the coordinates of the data live.
    static constexpr int kSpace3D = 0;       // x, y, z
    static constexpr int kSpaceSurface = 1;  // (u, v, 0) in a surface's parameter plane
    static constexpr int kSpaceCurve = 2;    // (t, 0, 0) on a curve's parameter line

    static constexpr int kClassShift = 8;
    static constexpr std::uint32_t kClassMask = 0x3F00;
    static constexpr int kSpaceShift = 14;
    static constexpr std::uint32_t kSpaceMask = 0xC000;

    // Whether a registered data object is what its model says: the model's id counter
    // for the kind has reached the id and its element table maps (kind, id) to the data.

    znGeomData() = default;
    ~znGeomData() override = default;

    int ClassCode() const { return static_cast<int>((Flags() & kClassMask) >> kClassShift); }
    int SpaceType() const { return static_cast<int>((Flags() & kSpaceMask) >> kSpaceShift); }
    bool IsParametric() const { return SpaceType() != kSpace3D; }

    // The tolerance that a tolerance argument not above 0 stands for: the relative
    // tolerance for parametric data, the distance tolerance for 3D data.
    double DefaultTol() const;
    // tol itself when above 0, else DefaultTol().
    double TolOr(double tol) const { return tol > 0.0 ? tol : DefaultTol(); }

    // Holders: elements and parametric points. Whoever drops the count to zero deletes
    // the object; new data starts at 0 and belongs to its creator until wrapped.
    std::uint32_t RefCount() const { return refs_; }
    void AddRef() { ++refs_; }
    // Drops one hold; deletes the object when none remains. Returns the holds left.
    std::uint32_t Release();

    // One of the elements wrapping this object (the ring of wrapping elements is theirs),
    // or null.
    znRingNode* Ring() const { return ring_; }
    void SetRing(znRingNode* elem) { ring_ = elem; }

  protected:
    void SetClassCode(int code);
    void SetSpaceType(int spaceType);

    // The validity test shared by curve and surface data: 0 when sound, else throws
    // znErrDestroyed with the unit and the line of the broken rule.
    int CheckHeader(int dataKind, int elemKind, const char* unit) const;

  private:
    std::uint32_t refs_ = 0;
    znRingNode* ring_ = nullptr;
};
