// Whether a shell holds the geometry its kind needs and whether that geometry meets its
// topology: the test a shell built from outside the kernel's operators (the records of a
// file) passes before the kernel works on it. The Euler operators keep every shell they
// touch whole; records replayed from a damaged file need not.
//
// A shell with a surface- or curve-shape element, which the kernel's operators work on:
// - every vertex that ends an edge has a point. A lone vertex (of a one-vertex shell, or
//   left alone in a loop) may go without one, as the Euler module makes it when no
//   position is given;
// - every edge has a curve. A curve without data is the straight edge between its
//   vertices, an owned one that edge's line; a curve with data of its own runs from the
//   point of the vertex of its edge's first half-edge to that of its second, each end
//   within the largest of the curve's, the point's and the given tolerance (and what the
//   rounding of the numbers adds at their size);
// - a face needs no surface: faces without one are the openings of surface shells and
//   the faces of curve shells.
// A shell without shape element is raw topology, as the raw module builds it and the
// Euler module refuses to load: nothing is asked of its geometry. What the raw module's
// ties refuse (a point without a position in space, a curve in a parameter space, an
// element tied twice) no replay can make, and is not asked again.
#pragma once

class znElem;
class znShell;
class znVertex;

struct znShellLack {
    enum Kind {
        kNone,
        kNoPoint,
        kNoCurve,
        kCurveStartsAway,
        kCurveEndsAway,
    };
    Kind kind = kNone;
    // The vertex or edge that lacks.
    const znElem* element = nullptr;
    // For a curve that misses an end: the vertex it misses.
    const znVertex* vertex = nullptr;

    explicit operator bool() const { return kind != kNone; }
};

// The first lack found in the shell (its vertices first, then its edges, each in ring
// order); kNone when the shell is whole.
znShellLack znFindShellLack(const znShell& shell, double tolerance);
