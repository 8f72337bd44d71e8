// znPolygon: the kernel's indexed polygon mesh, a value object.
//
// Faces are runs of non-negative entries in the point-index runs; any negative entry
// ends a run (runs may be separated by several markers, and the last may end at the end
// of the array). Normals and texture coordinates are addressed either by the point
// index (their index runs empty) or through index runs parallel to the point-index runs,
// entry i giving the value of the corner at position i.
//
// The six arrays are shared znArray blocks: copying a mesh shares them, and Append
// changes this mesh's arrays in place, as shared blocks do.
#pragma once

#include <cstdint>
#include <functional>

#include "znArray.h"
#include "znVector.h"

class znPolygon {
  public:
    // Flag bits.
    static constexpr std::uint32_t kOrientation = 1;  // face normals follow corner order
    static constexpr std::uint32_t kTriangles = 2;    // every run has exactly three entries

    znPolygon() = default;
    znPolygon(const znPolygon&) = default;
    znPolygon& operator=(const znPolygon&) = default;
    ~znPolygon() = default;

    // Shares every array of the source and copies its flags.
    znPolygon& Assign(const znPolygon& src) { return *this = src; }

    znArray<znVector>& Points() { return points_; }
    znArray<std::int32_t>& PointRuns() { return pointRuns_; }
    znArray<znVector>& Normals() { return normals_; }
    znArray<znVector>& TexCoords() { return texCoords_; }
    znArray<std::int32_t>& NormalRuns() { return normalRuns_; }
    znArray<std::int32_t>& TexRuns() { return texRuns_; }
    const znArray<znVector>& Points() const { return points_; }
    const znArray<std::int32_t>& PointRuns() const { return pointRuns_; }
    const znArray<znVector>& Normals() const { return normals_; }
    const znArray<znVector>& TexCoords() const { return texCoords_; }
    const znArray<std::int32_t>& NormalRuns() const { return normalRuns_; }
    const znArray<std::int32_t>& TexRuns() const { return texRuns_; }

    std::uint32_t Flags() const { return flags_; }
    void SetFlags(std::uint32_t flags) { flags_ = flags; }

    // The next face at or after position from of the point-index runs: its first
    // position goes to start, the position after its last to end, and its length is
    // returned; at the end start = end = the run length and the result is 0.
    int NextRun(int from, int& start, int& end) const;

    // A new mesh in result: compacted (only the points, normals and texture coordinates
    // that runs use, in order of first use) when force is set or there are no separate
    // index runs; otherwise expanded to one point per corner without separate runs.
    // Markers and indices naming no element become -1.
    void Compact(znPolygon& result, int force) const;

    // Appends other to this mesh in place. Throws znErrInvPolygon, with nothing
    // changed, when the orientation bits differ or when this mesh is not empty and the
    // two differ in having normals or texture coordinates.
    void Append(const znPolygon& other);

    // Appends the values to the texture coordinates, in place.
    void AppendTexCoords(const znArray<znVector>& values);

    // out = an unshared copy of the point-index runs; znErrNoMemory when no block can be
    // had. Returns out.
    znArray<std::int32_t>& CopyIndices(znArray<std::int32_t>& out) const;

    // Merges the points (and normals and texture coordinates) that coincide within the
    // tolerance, as far as the separate index runs allow; values no run uses go. A mesh
    // without points or point indices loses all six arrays.
    void Weld(double tolerance);
    // Welds one value array that the runs address, carrying up to two companion arrays
    // (arrays shorter than the values are not carried). Values come out in sort order, one
    // per group; run entries that are markers or out of range stay as they were.
    static void WeldArrays(znArray<znVector>& values, znArray<std::int32_t>& runs,
                           znArray<znVector>& second, znArray<znVector>& third,
                           double tolerance);
    // Smooths the per-point normals across coincident points whose normals lie within the
    // crease angle (radians, at most pi counts), and gives the centre of every closed fan
    // its ring's mean normal. Needs one normal per point; otherwise nothing changes.
    znPolygon& CreaseNormals(double angle, double tolerance);
    // Calls fn for every closed fan of at least four consecutive triangles (c, r1, r2),
    // (c, r2, r3), ..., (c, rk, r1) with c and the ring r2, ..., rk, r1.
    void ClosedFans(const std::function<void(std::int32_t, const znArray<std::int32_t>&)>& fn) const;

    // This mesh's one planar face (or one triangle) as triangles with one constant normal,
    // filled through the surface library; texture coordinates go along when asked for and
    // present. Fewer than 3 points or 4 point indices give an empty result. Throws, with
    // result untouched, znErrInvPolygon for run indices outside their arrays and the
    // library's znErrNoIntpl for more than one face. Returns result.
    znPolygon& FillBoundaries(znPolygon& result, int withTexture) const;

    // The points where the line through a and b (parameter 0 at a, 1 at b, not clipped)
    // meets the faces, in face order, each crossing once within the distance tolerance;
    // their parameters go to parameters when given. A line in a face's plane meets the
    // face where it crosses or runs along the face's edges. Faces with run indices outside
    // the points are skipped. Returns result.
    znArray<znVector>& IntersectLine(znArray<znVector>& result, const znVector& a,
                                     const znVector& b, znArray<double>* parameters) const;

  private:
    znArray<znVector> points_;
    znArray<std::int32_t> pointRuns_;
    znArray<znVector> normals_;
    znArray<znVector> texCoords_;
    znArray<std::int32_t> normalRuns_;
    znArray<std::int32_t> texRuns_;
    std::uint32_t flags_ = kOrientation | kTriangles;
};
