// An edge of a shell: joins the two half-edges on its two sides and carries the curve
// element that gives it geometry. The first half-edge runs along the curve, the second
// against it.
#pragma once

#include <cstdint>

#include "znElem.h"

class znCurve;
class znHalfEdge;
class znShell;
class znVector;

class znEdge : public znRingNode {
  public:
    // Flag bit 18: the attribute test with mask 15 is cached in bit 19; bit 19: the cached
    // answer is 0 (the two faces agree).
    static constexpr std::uint32_t kAttrCached = 0x40000;
    static constexpr std::uint32_t kAttrAgree = 0x80000;

    // Links the new edge into the shell's edge ring as its head; stamps the edge and the
    // shell.
    explicit znEdge(znShell* shell);
    // Leaves the shell's edge ring and stamps the shell.
    ~znEdge() override;

    int Type() const override { return ZN_KIND_EDGE; }

    znShell* Shell() const;
    // The next edge of the shell's ring; null when that is the ring's head.
    znEdge* Next() const;

    znHalfEdge* FirstHalfEdge() const { return first_; }
    znHalfEdge* SecondHalfEdge() const { return second_; }
    void SetHalfEdges(znHalfEdge* first, znHalfEdge* second) {
        znNoteChange(this);
        first_ = first;
        second_ = second;
    }
    void SetFirstHalfEdge(znHalfEdge* he) {
        znNoteChange(this);
        first_ = he;
    }
    void SetSecondHalfEdge(znHalfEdge* he) {
        znNoteChange(this);
        second_ = he;
    }
    znCurve* Curve() const { return curve_; }
    void SetCurve(znCurve* curve) {
        znNoteChange(this);
        curve_ = curve;
    }

    // 1 when the edge's curve collapses to a point; 0 for an edge without curve.
    int IsDegenerate() const;
    // 1 when the faces on the two sides differ in the attributes the mask selects:
    // 0x1 "_@UserID", 0x2 "_@LnkIdx", 0x4 "_@MtlIdx", 0x8 "F@TxtIdx" (0x10: a negative
    // index differs too), 0x20 "F@TxtPrj", 0x40 "F@TxtTrs", 0x80 the texture coordinates
    // at the edge's ends; else 0. Mask 15 may answer from the edge's cache.
    int AttrDiffers(int mask);
    // For a lone wire edge of a polygon-mode polyline shell: 1, with the data and counts
    // of its "E@PlmPnt" points and "E@PlmIdx" indices for the outs given in pairs; else
    // 0. The pointers stay valid while the edge keeps these attributes.
    int GetPlmAttrs(const znVector** points, int* pointCount, const int** indices,
                    int* indexCount) const;

  private:
    znHalfEdge* first_ = nullptr;
    znHalfEdge* second_ = nullptr;
    znCurve* curve_ = nullptr;
};
