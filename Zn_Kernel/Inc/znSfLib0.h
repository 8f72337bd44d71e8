// znSfLib0: the level-0 surface library. Stateless: every operation builds a new free
// surface on new data. Planes are znSfPlane, Gregory patches znSfGreg3.
//
// Loop operations share one entry: a loop without curves is refused with
// znErrInvSurface ("znSfLib0", 713), and while the operation runs the tolerance of the
// loop's first curve is the second distance tolerance (znSfLoopEntry), so that every
// test on the loop's curves measures with the tolerance the curves were made with.
// The absent slots keep the interface's znErrNoModule.
#pragma once

#include <cstdint>

#include "znSfLib.h"

class znSfPlane;

// The entry of every loop operation: refuses a loop without curves and, when the first
// curve's tolerance differs from the current second distance tolerance, pushes it for the
// life of the object. The pop runs on every way out, exceptions included.
class znSfLoopEntry {
  public:
    explicit znSfLoopEntry(const znBound& loop);
    ~znSfLoopEntry();
    znSfLoopEntry(const znSfLoopEntry&) = delete;
    znSfLoopEntry& operator=(const znSfLoopEntry&) = delete;

    // Pops now instead of at the end of the scope; a second call does nothing.
    void Restore();
    int Pushed() const { return pushed_; }

  private:
    int pushed_ = 0;
};

class znSfLib0 : public znSfLib {
  public:
    // Tag, owned and reversed flags, data class and, for class 1, the plane's own record.
    // A record cut short gives an empty surface with used 0; another tag throws
    // znErrInvFormat ("znSfLib0Base", 55); a data class this library cannot read
    // znErrNoModule ("znSfLib0Base", 93). Class 0 gives a surface without data carrying
    // the owned and reversed flags; a surface on data carries the reversed flag only.
    znSurface ReadRecord(int text, const char* buf, int len, int& used) const override;
    znSurface MakePlane(double uFactor, double vFactor, const znVector& origin,
                        const znVector& uAxis, const znVector& vAxis, const znVector& normal,
                        double ua, double va, double ub, double vb) const override;
    znSurface MakePlaneByNormal(const znVector& origin, const znVector& normal) const override;
    // Gregory data exactly as its 20-point constructor takes the points and the flag.
    znSurface MakeGregory(const znVector* controlPoints, int flag) const override;

    // The loop cut into the loops that its fill type fills:
    //   0  the loop itself when it is planar, else znErrNoIntpl ("znSfLib0Poly", 2421);
    //   1  the loop itself;
    //   2  cut at reflex corners with straight lines;
    //   4  the loop itself, after the curve attributes are set, when it has exactly four
    //      sides of one curve each, else znErrNoIntpl ("znSfLib0Poly", 2432);
    //   5  the sub-loops of the n-sided fill;
    //   6  cut at reflex corners with curved cuts, after the curve attributes are set;
    //   3 and any other value: no loop.
    // The result shares the input's curve elements; cuts are new free curves.
    znArray<znBound> DivideLoop(const znBound& loop, int fillType) const override;
    // DivideLoop of the only loop of the list; another count throws znErrNoIntpl
    // ("znSfLib0Poly", 2459).
    znArray<znBound> DivideSingleLoop(const znArray<znBound>& bounds, int fillType) const override;

    // ---- filling loops and their meshes ------------------------------------------------------
    // The loop filled with patches after its curve attributes are set: fill type 4 one
    // patch of the four single-curve sides, else znErrNoIntpl ("znSfLib0Poly", 2481);
    // 5 the n-sided fill; any other type the n-sided fill of every piece of the loop cut at
    // its reflex corners with curved cuts. The attributes stay on the curves.
    znArray<znSurface> FillLoop(const znBound& loop, int fillType) const override;
    // FillLoop of the only loop of the list; another count throws znErrNoIntpl
    // ("znSfLib0Poly", 2510).
    znArray<znSurface> FillSingleLoop(const znArray<znBound>& bounds, int fillType) const override;

    // The loop as a mesh: fill types 4, 5 and 6 fill it with patches and tessellate them
    // with mode, count and tolerance; the other types divide it and fan its pieces flat.
    znPolygon FillLoopToMesh(const znBound& loop, int fillType, int mode, int normals, int count,
                             double tol) const override;
    // FillLoopToMesh of the only loop; another count throws znErrNoIntpl ("znSfLib0Poly",
    // 2291).
    znPolygon FillSingleLoopToMesh(const znArray<znBound>& bounds, int fillType, int mode,
                                   int normals, int count, double tol) const override;
    // A planar loop as a flat mesh of its sampled boundary with the plane normal of the
    // surface element (negated when it is reversed): fill types 2 and 6 cut it at its reflex
    // corners and mesh the pieces (fan makes fans of polygons of more than three corners),
    // the others give one polygon. Normals need plane data: znErrNoModule otherwise.
    znPolygon FillLoopToFlatMesh(const znBound& loop, int fillType, int fan, int mode, int normals,
                                 int count, const znSurface& surface, double tol) const;
    // FillLoopToFlatMesh of the only loop; another count throws znErrNoModule
    // ("znSfLib0Poly", 2398).
    znPolygon FillSingleLoopToFlatMesh(const znArray<znBound>& bounds, int fillType, int fan,
                                       int mode, int normals, int count, const znSurface& surface,
                                       double tol) const;
    znPolygon FillLoopToElementMesh(const znBound& loop, int fillType, int libFlag, int mode,
                                    int normals, int count, const znSurface& surface,
                                    double tol) const override {
        return FillLoopToFlatMesh(loop, fillType, libFlag, mode, normals, count, surface, tol);
    }
    znPolygon FillTriangleToElementMesh(const znVector* corners, const znVector& normal,
                                        int normals) const override;
    znPolygon FillSingleLoopToElementMesh(const znArray<znBound>& bounds, int fillType,
                                          int libFlag, int mode, int normals, int count,
                                          const znSurface& surface, double tol) const override {
        return FillSingleLoopToFlatMesh(bounds, fillType, libFlag, mode, normals, count, surface,
                                        tol);
    }

    // The patches (parallel to their sub-loops and flags) tessellated into one mesh; with
    // count 1 a region of several sub-loops becomes one coarse fan about its centre. A patch
    // of flag 1 is tessellated at half the count. Vertices at the points (chord middles of
    // straight curves) are taken out of the triangles where that leaves the straight edge
    // whole. Texture coordinates come from the sub-loops' pair vectors.
    static znPolygon MeshPatches(const znArray<znBound>& subLoops,
                                 const znArray<znSurface>& patches, const znArray<int>& flags,
                                 const znArray<znVector>& points, int mode, int normals, int count,
                                 double tol);
    // The loops as flat polygons with their area normals: a loop of more than three curves
    // is fanned about its vertex centroid when fan is set or its vertices are not planar.
    static znPolygon MeshFlatLoops(const znArray<znBound>& loops, int normals, int fan);
    // ---- end of filling loops --------------------------------------------------------------

    // 1 when the loop's area vanishes or every curve lies, within its own tolerance, on
    // the plane through the vertex centroid with the area normal.
    static int IsPlanarLoop(const znBound& loop);

    // ---- corners and sides of a loop ---------------------------------------------------------
    // The fills read a loop's geometry from temporary attributes of its curve elements
    // (never recorded, dropped when the history step ends). A vertex is a corner where the
    // curves meeting there are not tangent-continuous or a tangent vanishes; a side runs
    // from one corner to the next.
    static constexpr const char* kAttrNormal = "c%Normal";  // corner normal at the start
    static constexpr const char* kAttrIntNrm = "c%IntNrm";  // cross vector inside a side
    static constexpr const char* kAttrSgSNum = "c%SgSNum";  // curve ending at the side's start
    static constexpr const char* kAttrVuRNum = "c%VuRNum";  // curve starting at the side's end
    static constexpr const char* kAttrSgSPrm = "c%SgSPrm";  // side parameter at the start
    static constexpr const char* kAttrVuRPrm = "c%VuRPrm";  // side parameter at the end

    // Removes and recomputes the six attributes on every curve of the loop. An absent
    // attribute means its default: previous and next curve, side parameters 0 and 1, no
    // corner. A loop with fewer than two corners gets only cross vectors.
    static void SetCurveAttributes(const znBound& loop);
    // 1 when some curve carries a cross vector, i.e. the loop is not made of single-curve
    // sides between at least two corners.
    static int HasJunctionVectors(const znBound& loop);
    // The stored corner normal or cross vector of curve i; zero when it has none.
    static znVector CornerNormal(const znBound& loop, std::int32_t i);
    static znVector JunctionVector(const znBound& loop, std::int32_t i);
    // The side parameters at the ends of curves u to v - 1 (v the end corner), spaced so
    // that the parameter speed is continuous at the junctions; the last is exactly 1.
    static znArray<double> SideParameters(const znBound& loop, std::int32_t u, std::int32_t v);
    // ---- end of corners and sides --------------------------------------------------------

    // ---- splitting loops at reflex corners -------------------------------------------------
    // A loop is cut from a corner that turns the wrong way (or a smooth junction bending
    // away from the inside) to a vertex on the far side, and both halves again, until no
    // such corner is left or no cut is acceptable. Cut mode 2 cuts with straight lines,
    // mode 6 with cubics that leave and reach the loop along its tangent planes. The
    // pieces hold copies of the input's curve elements and partners (sharing their data)
    // and its corner vectors; the cuts are new free curves without partners.

    // The pieces of the loop in depth-first order; a loop of fewer than three curves is
    // the only piece.
    static znArray<znBound> SplitLoop(const znBound& loop, int cutMode);
    // Appends the pieces of the loop to out.
    static void SplitAtReflexCorners(const znBound& loop, int cutMode, znArray<znBound>& out);
    // The first vertex from index first on that needs a cut, and its cutting frame: origin
    // the vertex, u axis the cut direction, normal the plane normal across the cut. 0 when
    // there is none (outputs untouched).
    static int FindReflexCorner(const znBound& loop, int first, int* corner, znSfPlane* frame);
    // 1 when dir leaves a vertex through the angle swept counter-clockwise about normal
    // from the leaving tangent to the reversed arriving tangent.
    static int IsInsideCorner(const znVector& dir, const znVector& tangentIn,
                              const znVector& tangentOut, const znVector& normal);
    // 1 when the chord between the start points of curves corner and target leaves both
    // vertices inwards.
    static int IsChordInside(const znBound& loop, const znVector& normal, int corner, int target);
    // 1 when the curve crosses the frame (short of its end point), with the crossing and
    // its frame parameters; outputs may be null.
    static int CrossPlane(const znSfPlane& frame, const znCurve& curve, znVector* point, double* u,
                          double* v);
    // ---- end of splitting loops ------------------------------------------------------------

    // ---- n-sided fill ----------------------------------------------------------------------
    // A loop that is no simple quadrilateral, filled with Gregory patches around a centre
    // point: every curve is split at its middle, the middles (and junctions inside sides)
    // are joined to the centre by cubic spokes, corner regions become 4-sided patches and
    // the other regions between two spokes 3-sided ones. A loop of three curves with one
    // distinguished junction is a single 3-sided patch instead. The caller has run
    // SetCurveAttributes on the loop. Absent partners of the loop are built and written
    // into it. Returns the sub-loops, one per patch; patches, flags (1 for a part of a
    // subdivided loop with corners) and, when tolerance > 0, the chord midpoints of the
    // curves are appended to the outputs that are not null. Sampling mode, count and
    // tolerance tell straight curves (at most 2 samples) from curved ones.
    static znArray<znBound> FillNSided(const znBound& loop, znArray<znSurface>* patches,
                                       znArray<int>* flags, znArray<znVector>* points,
                                       int sampleMode, int sampleCount, double tolerance);
    // A new curve with its start (end 1) or end (end 2) moved by offset.
    static znCurve MoveCurveEnd(const znCurve& curve, int end, const znVector& offset);
    // ---- end of n-sided fill ---------------------------------------------------------------
};
