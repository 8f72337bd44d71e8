// A text picture of a model as the exchange formats carry it, for tests that write a
// model and read it back: two models dump equal when a file can tell them apart in
// nothing.
//
// What it shows: the model's scale and coordinate system; the scene tables entry by
// entry in index order (removed entries as such; embedded images and link strings by
// their length and a hash of their bytes) and the current camera; every shell
// with its kind, its settings (round factor with its form, crease angle, tessellation,
// visibility, user id, references), its vertices by position, its edges by their end
// positions with the end tangents of their Bezier curves, and its faces as loops of corner
// positions, each loop starting from its smallest corner, holes after the outer loop,
// surface-less faces marked; the groups as trees from the groups without parents, each
// with its transform and settings, its child groups and its shells (numbered as the
// shells are listed).
// What it leaves out: element ids, ring orders and ring heads, and everything a file
// does not carry. Vertices, edges, faces, shells and trees are sorted by their text.
//
// Numbers are rounded to a multiple of the grid when one is given and printed with the
// given number of significant digits, or as a single-precision file writes them, so
// that a single-precision file (the 1e-6 grid, about six significant digits) and a
// double-precision one (12 digits) compare with the original.
#pragma once

#include <string>

class znModel;
class znShell;

namespace exchange {

struct DumpOptions {
    double grid = 0.0;  // 0: no rounding to a grid
    int digits = 15;
    // Printed as a single-precision file writes a number (digits then do not count).
    bool asSingleFile = false;
};

// The single-precision picture: coordinates on the 1e-6 grid, with the six significant
// digits a single-precision file keeps of them.
DumpOptions SinglePrecision();
// The double-precision picture: twelve significant digits.
DumpOptions DoublePrecision();

std::string Dump(const znModel& model, const DumpOptions& options = {});

// How far apart the geometry of two shells of one topology lies: the largest distance
// from a vertex of either to the nearest vertex of the other, and from a control point of
// an edge's curve (its two ends for a straight edge) to the same control point of the
// other shell's edge with the nearest ends, taken the same way round. Infinity when the
// shells differ in their numbers of vertices, edges or faces.
double GeometryDistance(const znShell& a, const znShell& b);

}  // namespace exchange
