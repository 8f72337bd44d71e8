// znBound: a closed loop of curves, the boundary of a face, of a planar polygon or of a
// patch region. Each entry is a side: its boundary curve, a partner curve (the
// cross-boundary curve of that side; an empty curve when there is none) and, when the
// loop carries them, two vectors of per-corner data. The second vector of entry i
// belongs to the corner where entry i's boundary curve starts; both move with the entry.
//
// Entry i's boundary curve is expected to end where entry i + 1's starts, the last
// ending where the first starts; nothing here checks that.
//
// A value object: copies share both arrays, and changes made in place are seen by every
// sharer (as with any znArray).
#pragma once

#include <cstdint>

#include "znArray.h"
#include "znCurve.h"
#include "znVector.h"

class znBound {
  public:
    znBound() = default;
    // n entries of empty curves, with 2n zero vectors when withVectors is not 0; n <= 0
    // gives an empty boundary.
    znBound(std::int32_t n, int withVectors);
    znBound(const znBound&) = default;
    znBound& operator=(const znBound&) = default;
    ~znBound() = default;

    // Empties both arrays.
    void Clear();

    // Entry i's boundary curve, partner curve and corner vector (the second vector).
    znCurve* Curve(std::int32_t i) { return curves_.At(2 * i); }
    const znCurve* Curve(std::int32_t i) const { return curves_.At(2 * i); }
    znCurve* PartnerCurve(std::int32_t i) { return curves_.At(2 * i + 1); }
    const znCurve* PartnerCurve(std::int32_t i) const { return curves_.At(2 * i + 1); }
    znVector* Point(std::int32_t i) { return vectors_.At(2 * i + 1); }
    const znVector* Point(std::int32_t i) const { return vectors_.At(2 * i + 1); }

    znArray<znCurve>& Curves() { return curves_; }
    const znArray<znCurve>& Curves() const { return curves_; }
    znArray<znVector>& Vectors() { return vectors_; }
    const znArray<znVector>& Vectors() const { return vectors_; }

    // The number of entries as counted by the curves (which = 0) or by the vectors.
    std::int32_t Count(int which = 0) const {
        return (which == 0 ? curves_.Size() : vectors_.Size()) / 2;
    }

    // n entries, new ones with empty curves; vectors kept to match when withVectors is
    // not 0, else dropped. Returns the entry count before.
    std::int32_t Resize(std::int32_t n, int withVectors);

    // A new entry holding copies of the curves, placed before entry i; a negative i
    // counts from the end (-1 appends, -2 goes before the last entry). Zero vectors go
    // with it when the boundary carries vectors.
    void InsertPair(const znCurve& curve, const znCurve& partner, std::int32_t i);
    void Insert(const znCurve& curve, std::int32_t i) { InsertPair(curve, znCurve(), i); }

    // Runs the loop the other way round; the corner data stays with its corner.
    void Reverse();

    // The unit normal of the loop (zero for a degenerate loop), its area into area when
    // that is not null. Returns normal.
    znVector& AreaNormal(znVector& normal, double* area = nullptr) const;
    // The mean of the start points of the boundary curves; zero without entries.
    znVector& VertexCentroid(znVector& out) const;
    // The parameters t(0) = 0 < ... < t(n) = 1 at which the n sides meet when the loop is
    // parametrised as one, spaced so that the speed is continuous at the joints.
    // znErrInvBound ("znBound", 472, 492, 499) for a side with a vanishing tangent or a
    // joint whose tangent lengths differ 1000-fold; out is unchanged then.
    void SideParameters(znArray<double>& out) const;

  private:
    // Destroyed in reverse order: the vectors go before the curves.
    znArray<znCurve> curves_;
    znArray<znVector> vectors_;
};
