// A loop of a face: a ring of half-edges, the outer boundary of its face or a hole in it.
#pragma once

#include "znElem.h"
#include "znVector.h"

class znBound;
class znFace;
class znHalfEdge;

class znLoop : public znRingNode {
  public:
    // Links the new loop into the face's loop ring as its head. Loops are not stamped.
    explicit znLoop(znFace* face);
    // Leaves the face's loop ring. The half-edges are left alone.
    ~znLoop() override;

    int Type() const override { return ZN_KIND_LOOP; }

    znFace* Face() const;
    // The next loop of the face's ring; null when that is the ring's head.
    znLoop* Next() const;
    znHalfEdge* FirstHalfEdge() const { return first_; }
    void SetFirstHalfEdge(znHalfEdge* he) { first_ = he; }

    // Links the loop into the face's loop ring as its head and makes the face its owner;
    // returns the face.
    znFace* Link(znFace* face);
    // Takes the loop out of its face's ring (the loop's predecessor becomes the head, or
    // the ring becomes empty) and clears its owner and links.
    void Unlink();

    // The unit normal of the loop, the zero vector when it is degenerate. With area given,
    // the magnitude of the loop's vector area is stored there and nothing is cached;
    // without it, the outer loop's normal is read from and kept in its face's cache.
    znVector Normal(double* area = nullptr);
    // 1 when the loop is the face's largest or turns the same way, 2 when it turns against
    // the largest loop (a hole), 0 when undecided or the face has no surface.
    int Orientation();
    // The mean of the positions of the loop's vertices.
    znVector Center() const;
    // The loop as a boundary: one entry per half-edge from the first, the edge's curve
    // taken along the half-edge; with texture, each entry's corner vector is the
    // half-edge's "H@TxtCrd" (z 0), or (0, 0, 1) without one. Empty for a vertex loop.
    // Both flags count only when the face has a surface; refining a loop of a shell that
    // is not a polygon shell belongs to the surface-shape module.
    znBound GetPolygon(int refine, int texture) const;

  private:
    znHalfEdge* first_ = nullptr;
};
