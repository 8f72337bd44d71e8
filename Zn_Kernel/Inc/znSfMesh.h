// znSfMesh: meshing a bounded face surface into triangles.
//
// Every face is meshed as a four-sided patch over the parameter square [0, 1] x [0, 1]:
// the boundary is cut into four sides at its corners (two- and three-sided faces get
// collapsed sides), each side is sampled into a polyline, the surface is sampled on an
// interior grid, and the ring between the sides and the grid is closed by strips that
// follow the shorter diagonal. Texture coordinates known at the boundary corners and
// joints reach the interior through a smooth scattered-data warp.
#pragma once

#include <cstdint>

#include "znArray.h"
#include "znVector.h"

class znBound;
class znPolygon;
class znSurface;

class znSfMesh {
  public:
    // The triangle mesh of the surface inside the boundary, into out (which is returned).
    // mode, the magnitude of count and tolerance go to the sampling services; the sign of
    // count is their flag. texture must be exactly 1 to ask for texture coordinates, which
    // come only from a boundary with point pairs. A boundary with fewer than two or more
    // than four corners gives an empty mesh with flag word 3.
    static znPolygon& BuildPatch(znPolygon& out, const znBound& boundary, const znSurface& surface,
                                 int mode, int normals, int count, int texture, double tolerance);

    // ---- the steps of BuildPatch -------------------------------------------------------------

    // One side's polyline: its points, their side parameters in [0, 1] and, when asked,
    // a texture value per point (third component 0 when set, 1 when missing).
    struct SideSamples {
        znArray<znVector> points;
        znArray<double> params;
        znArray<znVector> texture;
    };

    // The interior samples of the surface grid (rows 1 .. q, columns 1 .. p), row by
    // row: parameters (u, v, -1), points, normals (when asked), and the triangles between
    // them as index runs. A flat grid keeps its four corner samples instead and no
    // triangles.
    struct Grid {
        int flat = 0;
        int p = 0;
        int q = 0;
        znArray<znVector> params;
        znArray<znVector> points;
        znArray<znVector> normals;
        znArray<std::int32_t> runs;
    };

    // The entries where the loop turns a corner (no common tangent with the entry
    // before), the first four into corners; returns their number, 5 for more than four.
    static int FindCorners(const znBound& boundary, std::int32_t corners[4]);
    // Three corners on a four-entry loop whose entries start at the four parameter corners
    // of the surface make a four-sided patch. Returns the corner count.
    static int CheckFourthCorner(const znBound& boundary, const znSurface& surface, int count,
                                 std::int32_t corners[4]);
    // Cuts the loop into four sides at its corners; missing sides collapse into one
    // degenerate entry at their corner.
    static void SplitSides(const znBound& boundary, int count, const std::int32_t corners[4],
                           znBound sides[4]);
    // Rotates the sides so that side 0 starts at S(0, 0) and side 1 at S(1, 0); the order
    // stays when no rotation fits.
    static void AlignSides(const znSurface& surface, znBound sides[4]);
    static void SampleSide(const znBound& side, int mode, int signFlag, int count, double tolerance,
                           int withTexture, SideSamples& out);
    // Returns grid.flat.
    static int InteriorGrid(const znSurface& surface, int mode, int count, double tolerance,
                            int normals, int flatAllowed, Grid& grid);
    // Surface normals at the samples of the sides, S0 on v = 0, S1 on u = 1, S2 on v = 1 and
    // S3 on u = 0.
    static void SideNormals(const znSurface& surface, const SideSamples sides[4],
                            znArray<znVector> normals[4]);
    // Appends the side samples (S0, S2, S3, S1) and their normals when given, and the four
    // strips between them and the interior points 0 .. p q - 1.
    static void StitchBorder(znPolygon& mesh, int p, int q, const SideSamples sides[4],
                             const znArray<znVector>* normals);
    // Triangles between two rows of the mesh's point indices.
    static void StitchStrip(znPolygon& mesh, int topStart, int topCount, int topStep,
                            int bottomStart, int bottomCount, int bottomStep);
    // 1 when the strip should advance along the bottom row: T' - B is longer than B' - T.
    static int ShorterDiagonal(const znVector& top, const znVector& bottom, const znVector& nextTop,
                               const znVector& nextBottom);
    // Fills the boundary entries between known values (third parameter component 1) by
    // linear interpolation along the parameters, from the last entry back to the first
    // one that is not interior (-1).
    static void FillBoundaryTexture(const znArray<znVector>& params, znArray<znVector>& values);
    static void InterpolateTextureRun(const znArray<znVector>& params, znArray<znVector>& values,
                                      std::int32_t k, std::int32_t j);

    // ---- the scattered-data warp -------------------------------------------------------------
    // Parameter entries are (u, v, m): m above the distance tolerance a known value, below
    // its negative a point to fill, otherwise neither. The warp is a least-squares affine
    // map plus Gaussian radial functions centred on the distinct known parameters, so that
    // it reproduces the known values. affine holds 9 doubles, the first six used.

    // Replaces the value of every entry to fill among the first count by the warp. Fewer
    // than three known entries throw znErrInvMatrix; exhausted memory znErrNoMemory.
    static void WarpTexture(std::int32_t count, const znVector* params, znVector* values);
    static void FitWarp(std::int32_t count, const znVector* params, const znVector* values,
                        double* affine, znArray<double>& weights, znArray<znVector>& centres);
    static void FitAffine(const znVector* params, const znVector* values, std::int32_t count,
                          double* affine);
    // weights gets 2 n doubles, (ws, wt) per centre.
    static void SolveRadialWeights(const double* affine, znArray<double>& weights,
                                   const znArray<znVector>& centres,
                                   const znArray<znVector>& centreValues);
    static znVector WarpPoint(double u, double v, const double* affine,
                              const znArray<double>& weights, const znArray<znVector>& centres);
    // (s, t, 0) of the affine part.
    static znVector AffinePart(double u, double v, const double* affine);
    // (the s sum, the t sum, 0) of the radial part.
    static znVector RadialPart(double u, double v, const znArray<double>& weights,
                               const znArray<znVector>& centres);
    static double Gaussian(double r);
};
