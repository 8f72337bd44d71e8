// A face of a shell: bounded by an outer loop and any number of inner loops, carrying the
// surface element that gives it geometry.
#pragma once

#include <cstdint>

#include "znArray.h"
#include "znElem.h"

class znBound;
class znLoop;
class znShell;
class znSurface;
class znFace;
class znVector;

// The face's place in the face segments of its shell: the owner (the shell for a segment
// head, the head face for a member; null while unassigned), the neighbours in the
// circular list the face belongs to, and for a head one face of its member list.
struct znFaceSegment {
    znElem* owner = nullptr;
    znFace* next = nullptr;
    znFace* prev = nullptr;
    znFace* members = nullptr;
};

class znFace : public znRingNode {
  public:
    // Flag bit 18: "F!OutNrm" holds the normal of the outer loop.
    static constexpr std::uint32_t kOutNrmCached = 0x40000;

    // Links the new face into the shell's face ring as its head; stamps the face and the
    // shell.
    explicit znFace(znShell* shell);
    // Frees the segment record, leaves the shell's face ring and stamps the shell. The
    // loops are left alone.
    ~znFace() override;

    int Type() const override { return ZN_KIND_FACE; }

    znShell* Shell() const;
    // The next face of the shell's ring; null when that is the ring's head.
    znFace* Next() const;

    znLoop* LoopRing() const;
    // The predecessor of the loop-ring head; null when the face has no loop.
    znLoop* LastLoop() const;
    znRingNode** LoopRingAddress() { return &loops_; }
    znLoop* OuterLoop() const { return outer_; }
    void SetOuterLoop(znLoop* loop) { outer_ = loop; }

    znSurface* Surface() const { return surface_; }
    void SetSurface(znSurface* surface) { surface_ = surface; }

    // The face owns its segment record; setting a new one frees the old.
    znFaceSegment* SegmentRecord() const { return segment_; }
    void SetSegmentRecord(znFaceSegment* record);

    // 1 when the face is a sliver of one or two edges whose curves coincide, else 0.
    int IsDegenerate() const;

    // ---- geometry from the boundary ------------------------------------------------------

    // out (a free surface) = the surface built for the face: for a flat face the plane of
    // its outer loop's frame over a rectangle that covers the outer loop; for a face of a
    // Gregory or composite shell whose single loop is not flat, with fillAllowed, the
    // first patch the surface library fills into the loop; otherwise an empty surface.
    // planeForced (ignored with fillAllowed) makes a plane even of a face that is not flat.
    void MakeSurface(znSurface& out, int fillAllowed, int planeForced);
    // The outer loop's boundary, then those of the other loops that have an edge.
    znArray<znBound> GetPolygons(int refine, int texture) const;
    // For a one-loop, one-half-edge face of a polygon-mode surface shell: 1, with the data
    // and counts of its "F@PgmPnt", "F@PgmIdx", "F@PgmNrm" and "F@PgmCrd" values for the
    // outs given in pairs (null and 0 for absent coordinates); else 0. The pointers stay
    // valid while the face keeps these attributes.
    int GetPgmAttrs(const znVector** points, int* pointCount, const int** indices, int* indexCount,
                    const znVector** normals, int* normalCount, const znVector** coords,
                    int* coordCount) const;

  private:
    znRingNode* loops_ = nullptr;
    znLoop* outer_ = nullptr;
    znSurface* surface_ = nullptr;
    znFaceSegment* segment_ = nullptr;
};
