// A loop of a face: a ring of half-edges, the outer boundary of its face or a hole in it.
#pragma once

#include <vector>

#include "znArray.h"
#include "znElem.h"
#include "znVector.h"

class znBound;
class znCurve;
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
    void SetFirstHalfEdge(znHalfEdge* he) {
        znNoteChange(this);
        first_ = he;
    }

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
    // Both flags count only when the face has a surface; refining gives the entries of a
    // rounded or composite shell's loop their partner curves (RefineBound).
    znBound GetPolygon(int refine, int texture) const;

    // ---- partner curves ----------------------------------------------------------------
    // A partner curve is a cubic Bezier whose control points are directions: the tangent
    // leaving the boundary into the face, so that patches meet smoothly across runs of
    // tangent-continuous edges. Chains are half-edges of one loop, consecutive, with
    // tangent-continuous junctions; the position of a chain's grown-from half-edge in the
    // boundary and its index in the chain place chain element k at boundary entry
    // (position - index + k) modulo the entry count.
    using Chain = std::vector<const znHalfEdge*>;

    // Fills the partner curves of a boundary made from this loop (entries in loop order).
    // Entries of closed chains and of chains that do not mirror into the neighbouring face
    // keep empty partner curves.
    void RefineBound(znBound& bound) const;
    // The longest smooth chain of h's loop through h; returns h's index in it. A fully
    // smooth loop gives h->Next() ... h->Prev(), h.
    static int SmoothChain(const znHalfEdge* h, Chain& chain);
    // The corner at h's start vertex between h's face and its mate's: 1 or -1 when the
    // edges there lie in one plane (by the turn's sense), 0 otherwise, at a smooth
    // junction, or when either face lacks an owned surface.
    static int CornerTurn(const znHalfEdge* h);
    // Marks the chain's entries done without giving them partner curves.
    static void SkipChain(const Chain& chain, int index, znBound& bound, int position);
    // The mean of a and b. params: the chain's joint parameters (none for one half-edge);
    // values: a to b along a straight segment at the joints; shape: 3 or 4 for a single
    // sharp half-edge of a three- or four-sided loop, else 0. Null outputs are skipped.
    static znVector SpreadOverChain(const Chain& chain, const znVector& a, const znVector& b,
                                    znArray<double>* params, znArray<znVector>* values, int* shape);
    // The partner curves of a chain from its own loop alone.
    void CrossCurvesOneSided(const Chain& chain, int index, znBound& bound, int position) const;
    // The partner curves of the run that chain A shares with the mirrored chain B of the
    // neighbouring face, agreeing with B's at the run's ends.
    void CrossCurvesTwoSided(const Chain& A, const Chain& B, int iA, int iB,
                             const znHalfEdge* firstShared, const znHalfEdge* lastSharedMate,
                             znBound& bound, int position) const;
    // The scale in [0, 3] of the middle cross vector of edge c2 (c1 before it, c3 after it,
    // c4 the opposite edge or an empty curve) that rounds a three- or four-sided patch
    // like a circular arc; 1 when a vector or the handles vanish.
    static double MiddleFactor(const znCurve& c1, const znCurve& c2, const znCurve& c3,
                               const znCurve& c4, const znVector& vE, const znVector& vM,
                               const znVector& vS);

  private:
    znHalfEdge* first_ = nullptr;
};
