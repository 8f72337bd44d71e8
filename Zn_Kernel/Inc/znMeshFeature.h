// The triangle-to-quad pass over one shell of a triangle mesh: every triangle labels the
// neighbour it would best merge with into a quadrilateral, mutually chosen pairs lose
// their shared edge, and then, before a reduction, the triangles left are merged or re-cut
// locally, or, after it, the control mesh gets its round factors.
//
// Construct with the shell, Run once, destroy, all inside the caller's open history step:
// every change goes through the Euler module or the surface-shape module's factor
// setters. Scratch state lives in three temporary attributes (gone when the step ends) and
// in flag bit 20 of the shell's edges and vertices (cleared by the destructor, also when
// Run throws).
#pragma once

#include <cstdint>

#include "znArray.h"
#include "znVector.h"

class znElem;
class znFace;
class znHalfEdge;
class znShell;
class znVertex;

class znMeshFeature {
  public:
    static constexpr std::uint32_t kClassMark = 0x100000;

    // With a null shell the pass does nothing.
    explicit znMeshFeature(znShell* shell);
    ~znMeshFeature();
    znMeshFeature(const znMeshFeature&) = delete;
    znMeshFeature& operator=(const znMeshFeature&) = delete;

    // mode -1 (any negative): labels, pairing, edge removal, round factors; mode 0:
    // labels, grid recognition, pairing, edge removal, clean-up edits. angle in radians.
    // The grid recognition is not provided yet: a mode from 0 up throws znErrNoModule.
    void Run(int mode, double angle);

    // ---- worklist ----
    void InitQueue(int n);
    void Push(znVertex* v);
    znVertex* Pop();
    int QueueCount() const { return queueLen_ - queueHead_; }
    void ClearQueue();

    // ---- scratch attributes ----
    // Vertex class, half-edge partner, edge removal mark.
    void SetTag(znElem* e, std::int32_t value);
    std::int32_t GetTag(const znElem* e) const;
    int HasTag(const znElem* e) const;
    // Corner labels: 0 none (no attribute), -1 stored without value, else the value.
    void SetLabel(znHalfEdge* h, std::int32_t value);
    std::int32_t GetLabel(const znHalfEdge* h) const;
    void MarkVisited(znVertex* v);
    int IsVisited(const znVertex* v) const;
    // Spokes: 0 none (no attribute), 2 stored without value, else the value.
    void SetSpoke(znHalfEdge* h, std::int32_t value);
    std::int32_t GetSpoke(const znHalfEdge* h) const;

    // ---- quad score and corner labels ----
    // 1 when the quadrilateral p0 p1 p2 p3 (split along p1-p3) is convex, flat within
    // dihedralLimit and has no corner sharper than cornerLimit; the score (lower is
    // better, below 3) is written only then.
    static int ScoreQuad(const znVector& p0, const znVector& p1, const znVector& p2,
                         const znVector& p3, double dihedralLimit, double cornerLimit,
                         double* score);
    // The label on a triangle's half-edge h speaks about the edge of h's next.
    void LabelTriangle(znFace* face, double angle);

    // ---- straight partners ----
    // Tags every outgoing half-edge of v with the id of the one running on straight
    // through v, chosen by both, or 0.
    void FindStraightPartners(znVertex* v);

    // ---- vertex classes ----
    // The class of v's fan of triangles (0 when no pattern fits); on a match the valence,
    // the spokes from v's half-edge on and their values (+1 diagonal to go, -1 side to
    // keep, 2 tentative diagonal, 0 open).
    int ClassifyVertex(znVertex* v, std::int32_t* valence, znHalfEdge* spokes[8],
                       std::int32_t values[8]);
    // Each pattern matcher looks at the fan turned by k spokes and writes values only on a
    // match.
    int MatchLabels(znVertex* v, znHalfEdge* const* spokes, int n, int k, std::int32_t values[]) const;
    int MatchCross(znVertex* v, znHalfEdge* const* spokes, int n, int k, std::int32_t values[]) const;
    int MatchValence5(znVertex* v, znHalfEdge* const* spokes, int n, int k, std::int32_t values[]) const;
    int MatchValence6Pair(znVertex* v, znHalfEdge* const* spokes, int n, int k, std::int32_t values[],
                          int* confirmed) const;
    int MatchValence6Lines(znVertex* v, znHalfEdge* const* spokes, int n, int k, std::int32_t values[],
                           int* confirmed) const;
    int MatchValence7(znVertex* v, znHalfEdge* const* spokes, int n, int k, std::int32_t values[]) const;
    int MatchValence8(znVertex* v, znHalfEdge* const* spokes, int n, int k, std::int32_t values[]) const;

    // ---- clean-up edits ----
    static int IsTriangleFace(const znFace* f);
    static int IsQuadFace(const znFace* f);
    static int IsQuadOrOpenFace(const znFace* f);
    void CleanUpTriangles(znShell* shell, double angle);
    int FixTriangle(znFace* face, double angle, int level);
    int MergePair(znHalfEdge* h, double angle, int level);
    int RecutQuad(znHalfEdge* h, double angle, int level);
    int RecutStrip(znHalfEdge* h, double angle, int level);

    // ---- control-mesh round factors ----
    void SetRoundFactors(znShell* shell, double angle);

    int ShellId() const { return shellId_; }
    const char* TagName() const { return tagName_; }
    const char* LabelName() const { return labelName_; }
    const char* SpokeName() const { return spokeName_; }

  private:
    znShell* FindShell() const;
    // The pairing: every untagged edge gets -1 when both its triangles chose it and no
    // other edge of either is tagged, else 0.
    void PairTriangles(znShell* shell);
    // Kills the tagged edges that are no seams and separate two loops.
    void RemoveTaggedEdges(znShell* shell);

    int shellId_ = 0;
    znArray<znVertex*> queue_;
    std::int32_t queueLen_ = 0;
    std::int32_t queueHead_ = 0;
    char tagName_[16] = {};
    char labelName_[16] = {};
    char spokeName_[16] = {};
};
