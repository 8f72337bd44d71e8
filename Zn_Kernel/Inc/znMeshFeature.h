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
    // labels, grid recognition, pairing, edge removal, clean-up edits. Modes 1 and up
    // only decide and remove nothing: 2, 3 and 4 stop the classification after its first,
    // second and third stage. angle in radians.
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

    // ---- grid classification and diagonal plans ----
    // Classifies every vertex, then drops the classes of neighbours that disagree about a
    // shared edge, demotes regular vertices with no regular neighbour and carries the
    // valence-6 pair pattern along straight chains; mode 2, 3 or 4 stops after the first,
    // second or third of these stages. No mark bit is left.
    void ClassifyShell(znShell* shell, int mode);
    // v wants the edge of e (its spoke, or the outer edge of one of its triangles) removed;
    // marks v and each neighbour whose own decisions say otherwise. en and ep are the
    // entries after and before e in v's list.
    void MarkConflicts(znVertex* v, znHalfEdge* e, znHalfEdge* en, znHalfEdge* ep);
    // The class of v, and in out its spokes with value +1, ordered so that each is followed
    // two spokes later by the next where the pattern has that form.
    int CollectDiagonals(znVertex* v, znArray<znHalfEdge*>& out);
    // The diagonals v removes, judged for a valence-6 line vertex from the edges its
    // neighbours have already decided; a negative answer when it cannot tell.
    int PlanVertex(znVertex* v, znArray<znHalfEdge*>& out);
    // Tags the untagged outer edges of v's triangles: 1 for a triangle both of whose spokes
    // stay (it must merge across its outer edge), 0 otherwise.
    void MarkOuterEdges(int cls, znVertex* v, const znArray<znHalfEdge*>& diagonals);
    // The tag of a vertex, 0 when it has none.
    int ClassOf(const znVertex* v) const;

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
    // Grows a straight chain through v (whose diagonals are d0, d1) along its second line;
    // on success every inner vertex takes the pair pattern, on failure all are marked.
    void ExtendChain(znHalfEdge* d0, znHalfEdge* d1);
    // The grid recognition and its propagation over the shell.
    void PropagateGrid(znShell* shell, int mode);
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
