// znSfLib: the surface library interface, reached through the world's current surface
// library (znWorld::SurfaceLibrary). It reads surface elements from "surface" records,
// makes planes and Gregory patches from explicit data, and turns closed loops of boundary
// curves into smaller loops, into patches or into polygon meshes. Every surface it
// returns is a new free surface (id 0) on new data.
//
// Slots 5, 6, 11, 12, 15, 16 and 19 to 26 are absent in every library of this kernel:
// they throw znErrNoModule ("znSfLib") with lines of their own, so that callers can probe
// for them. The bodies of the provided slots here throw znErrNoModule ("znSfLib", 200 +
// the slot number) for a library that lacks them.
#pragma once

#include <cstdint>

#include "znArray.h"
#include "znBound.h"
#include "znPolygon.h"
#include "znSurface.h"
#include "znVector.h"

class znSfLib {
  public:
    virtual ~znSfLib() = default;

    // 1: a surface from a "surface" record; used gets the bytes taken, 0 when the record
    // is cut short (the surface is then empty).
    virtual znSurface ReadRecord(int text, const char* buf, int len, int& used) const;
    // 2: the plane over the parameter rectangle (ua, va) to (ub, vb) of the frame.
    virtual znSurface MakePlane(double uFactor, double vFactor, const znVector& origin,
                                const znVector& uAxis, const znVector& vAxis,
                                const znVector& normal, double ua, double va, double ub,
                                double vb) const;
    // 3: the plane through the origin with that normal over the unit square.
    virtual znSurface MakePlaneByNormal(const znVector& origin, const znVector& normal) const;
    // 4: a Gregory patch from its control points.
    virtual znSurface MakeGregory(const znVector* controlPoints, int flag) const;

    // 5: absent. The surface meshed inside trimming boundaries.
    virtual znPolygon TessellateTrimmed(const znArray<znBound>& bounds, const znSurface& surface,
                                        int libFlag, int mode, int normals, int count,
                                        double tol) const;
    // 6: absent.
    virtual void Reserved6(const std::intptr_t* words) const;

    // 7, 8: the loop filled flat into a mesh with the surface element's normals (7 takes a
    // list that must hold exactly one loop).
    virtual znPolygon FillSingleLoopToElementMesh(const znArray<znBound>& bounds, int fillType,
                                                  int libFlag, int mode, int normals, int count,
                                                  const znSurface& surface, double tol) const;
    virtual znPolygon FillLoopToElementMesh(const znBound& loop, int fillType, int libFlag,
                                            int mode, int normals, int count,
                                            const znSurface& surface, double tol) const;
    // 9, 10: the loop filled with patches and tessellated into a mesh.
    virtual znPolygon FillSingleLoopToMesh(const znArray<znBound>& bounds, int fillType, int mode,
                                           int normals, int count, double tol) const;
    virtual znPolygon FillLoopToMesh(const znBound& loop, int fillType, int mode, int normals,
                                     int count, double tol) const;

    // 11, 12: absent.
    virtual void Reserved11(const std::intptr_t* words) const;
    virtual void Reserved12(const std::intptr_t* words) const;

    // 13, 14: the loop divided into patch loops by the fill type.
    virtual znArray<znBound> DivideSingleLoop(const znArray<znBound>& bounds, int fillType) const;
    virtual znArray<znBound> DivideLoop(const znBound& loop, int fillType) const;

    // 15, 16: absent.
    virtual void Reserved15(const std::intptr_t* words) const;
    virtual void Reserved16(const std::intptr_t* words) const;

    // 17, 18: the loop filled with patches, returned as free surfaces.
    virtual znArray<znSurface> FillSingleLoop(const znArray<znBound>& bounds, int fillType) const;
    virtual znArray<znSurface> FillLoop(const znBound& loop, int fillType) const;

    // 19 to 26: absent.
    virtual znSurface Reserved19(const std::intptr_t* words) const;
    virtual znSurface Reserved20(const std::intptr_t* words) const;
    virtual znSurface Reserved21(const std::intptr_t* words) const;
    virtual znSurface Reserved22(const std::intptr_t* words) const;
    virtual znSurface Reserved23(const std::intptr_t* words) const;
    virtual znSurface Reserved24(const std::intptr_t* words) const;
    virtual znSurface Reserved25(const std::intptr_t* words) const;
    virtual znSurface Reserved26(const std::intptr_t* words) const;

    // 27: the flat fill of a triangle of straight sides, as FillLoopToElementMesh gives it
    // for the loop of those sides: the corners in order as one polygon, each with the
    // normal when normals is not 0. A face whose plane and sides are implicit is meshed
    // through it without making either.
    virtual znPolygon FillTriangleToElementMesh(const znVector* corners, const znVector& normal,
                                                int normals) const;
};
