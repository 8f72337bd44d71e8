// The level-0 surface-shape operation module. It has no data: every operation works on
// the elements it is given, in the current model, through the Euler module. Operations
// it does not provide yet keep the interface's znErrNoModule answer.
#pragma once

#include <array>
#include <unordered_map>
#include <vector>

#include "znModules.h"
#include "znVector.h"

class znEdge;
class znFace;
class znHalfEdge;
class znLoop;
class znShell;
class znSparMat;
class znVertex;

class znSsOp0 : public znSsOp {
  public:
    ~znSsOp0() override = default;

    // ---- element validators ----
    // Each checks an element argument before any change and answers the shape kind of the
    // shell it belongs to: the SS kind, or -1 for an element of a curve-set shell. Modes:
    // 0 accepts kind 0 only, 1 kinds 0 and 1, any other value every kind; csMode -1
    // refuses curve-set elements. A null element is refused as an unregistered one
    // (znErrTempElem), never followed.
    static int CheckFace(const znSurface* surface, int ssMode);
    static int CheckEdge(const znCurve* curve, int ssMode, int csMode);
    static int CheckVertex(const znPoint* point, int ssMode, int csMode);

    // ---- storage and whole shells ----
    // Each names the shell by its shape element and makes one Euler call on it, which
    // checks and records; RotateShell, ScaleShell and MirrorShell are the curve-shape
    // module's routines and KillShell, MoveShell and TransformShell serve both modules, so
    // every one of them takes an SS or a CS element.
    void SaveSs(const znArray<znSs*>& shapes, const char* path, int text, int byteOrder) override;
    // The SS elements of the shells read, in file order; curve-set shells are left out.
    znArray<znSs*> LoadSs(const char* path, int* text, int* byteOrder) override;
    void KillShell(znShapeElem* shape) override;
    znSs* CopyShell(znSs* shape) override;
    void NegateShell(znSs* shape) override;
    void MoveShell(znShapeElem* shape, const znVector& offset) override;
    void RotateShell(znShapeElem* shape, const znVector& centre, const znVector& axis,
                     double angle) override;
    void ScaleShell(znShapeElem* shape, const znVector& centre, double factor) override;
    void MirrorShell(znShapeElem* shape, const znVector& point, const znVector& normal) override;
    void TransformShell(znShapeElem* shape, const znMatrix& matrix) override;

    // ---- element collections ----
    // Each answers in the order of its walk and lists an element once; the marks that
    // keep repeats out are gone when it returns.
    znArray<znSurface*> CollectCommonFaces(znPoint* a, znPoint* b) override;
    znArray<znSurface*> CollectFacesOfVertices(const znArray<znPoint*>& vertices) override;
    znArray<znSurface*> CollectFacesOfEdges(const znArray<znCurve*>& edges) override;
    znArray<znCurve*> GetEdgesBetween(znPoint* a, znPoint* b) override;
    znArray<znCurve*> CollectEdgesOfVertices(const znArray<znPoint*>& vertices) override;
    znArray<znCurve*> CollectEdgesOfFaces(const znArray<znSurface*>& faces) override;
    znArray<znPoint*> CollectVerticesOfEdges(const znArray<znCurve*>& edges) override;
    znArray<znPoint*> CollectVerticesOfFaces(const znArray<znSurface*>& faces) override;

    // ---- local frames ----
    // The frame at origin whose z axis is direction, kept at its length ((0, 0, 1) for a
    // zero direction), with x level (no y component) and y pointing up where possible.
    static znMatrix LocalFrame(const znVector& origin, const znVector& direction);
    znPoint* VertexVector(znPoint* vertex, znMatrix* frame) override;
    // An empty argument answers an empty group and leaves the frame alone.
    znArray<znCurve*> EdgeVector(znArray<znCurve*>& edges, znMatrix* frame) override;
    znArray<znSurface*> FaceVector(znArray<znSurface*>& faces, znMatrix* frame) override;

    // ---- round factors and rounding ----
    // The factor reads answer the stored factor, or the default when the element has
    // none; present (and for the shell single) are optional outputs.
    znVector ReadHalfEdgeRoundFactor(znCurve* edge, int side, int* present) override;
    double ReadVertexRoundFactor(znPoint* vertex, int* present) override;
    double ReadEdgeRoundFactor(znCurve* edge, int* present) override;
    double ReadShellRoundFactor(znSs* shape, int* present, int* single) override;

    // Rounds a polygon shell in place into a Gregory shell: vertices to their rounded
    // positions, edges to cubic Beziers (or left straight), all in the open history step.
    // A shell whose coordinates or half-edge factors reach too far for the rounding's
    // squared lengths to stay finite is refused before any change (znErrInvVector).
    void RoundShell(znSs* polygonShape) override;

    // The same reads on the topology, without validation.
    static double ShellRoundFactor(const znShell* shell, int* present, int* single);
    static double EdgeRoundFactor(const znEdge* edge, int* present);
    static double VertexRoundFactor(const znVertex* vertex, int* present);
    static znVector HalfEdgeRoundFactor(const znHalfEdge* he, int* present);

    // The rounding core. K1 and K2 are fixed literals: recomputing them in doubles does
    // not give these bits, and rounded shells must not move between builds.
    static constexpr double kRoundK1 = 0.585786437626905;
    static constexpr double kRoundK2 = 1.2122200273534456;

    // Loop centres ("L%RndCen") of every loop of the shell (mode 0), or of the loops around
    // the marked vertices of a linked shell after the marks have spread over those loops
    // (mode 1). Returns the partner surfaces a neighbourhood pass touched; nothing in mode
    // 0.
    znArray<znSurface*> RoundLoopPoints(znShell* shell, int mode);
    // The per-edge corner ratios at the vertex, in rotation order from its own half-edge;
    // returns the number of sharp edges.
    int CornerRatios(znVertex* vertex, int* sharpVertex, std::vector<int>& sharp,
                     std::vector<double>& ratios);
    // The rounded position and the tangent vector of every half-edge leaving the vertex,
    // in rotation order. With both corners and edgePoints given it stops after the edge
    // points and the position and returns no vectors.
    std::vector<znVector> RoundVertex(znVertex* vertex, int sharpCount, int sharpVertex,
                                      std::vector<int> sharp, const std::vector<double>& ratios,
                                      znVector& position, std::vector<znVector>* corners,
                                      std::vector<znVector>* edgePoints);
    // The local frame (b, c, d) of edge k at a rounded position; 0 when the neighbourhood
    // is too degenerate for one.
    static int EdgeFrame(const znVector& position, const znVector& normal, const znVector& n1,
                         const znVector& n2, const std::vector<znVector>& corners,
                         const std::vector<znVector>& edgePoints, int k, znVector& b, znVector& c,
                         znVector& d);
    // The tangent scale of a half-edge whose edge continues through vertices of two edges.
    static double ChainFactor(const znHalfEdge* he, int n);
    // The position pass over every vertex (mode 0), which then moves the vertices and
    // builds the edge curves; or over the marked vertices of a linked shell (mode 1),
    // leaving "V%RndPos" and "H%RndVec" for MakeRoundCurves.
    void MakeRoundPositions(znShell* shell, int mode);

    // ---- round factor changes and vertex transforms ----
    // Changing an edge, vertex or half-edge factor marks the vertices whose rounding it
    // changes, so that the next re-rounding of a linked pair picks it up; setting a value
    // equal to the stored one marks nothing. Negative and non-finite factors are stored as
    // 0.0 (sharp), the shell factor is held to [-1, 1] with a non-finite one stored as 0.0;
    // a half-edge factor that is not finite or whose squared length overflows is refused
    // (znErrInvVector) before any change, since the rounding scales vectors by it. Side 1 names an edge's first half-edge, any other value its
    // second. The resets answer what the reads would have and remove the factor.
    void SetHalfEdgeRoundFactor(znCurve* edge, int side, const znVector& factor) override;
    void SetVertexRoundFactor(znPoint* vertex, double factor) override;
    void SetEdgeRoundFactor(znCurve* edge, double factor) override;
    // single not 0 stores the one-value form, else (factor, 0.0).
    void SetShellRoundFactor(znSs* shape, double factor, int single) override;
    znVector ResetHalfEdgeRoundFactor(znCurve* edge, int side, int* present) override;
    double ResetVertexRoundFactor(znPoint* vertex, int* present) override;
    double ResetEdgeRoundFactor(znCurve* edge, int* present) override;
    double ResetShellRoundFactor(znSs* shape, int* present, int* single) override;
    // The same changes on the topology, without validation.
    void ChangeEdgeRoundFactor(znEdge* edge, double factor);
    void ChangeVertexRoundFactor(znVertex* vertex, double factor);
    double RemoveEdgeRoundFactor(znEdge* edge, int* present);
    double RemoveVertexRoundFactor(znVertex* vertex, int* present);

    // Gives factor 0 to the edges and vertices of a Gregory shell where its surface is
    // not smooth; tolerance goes to the collinear and coplanar point tests.
    void SharpenAtCreases(znSs* gregoryShape, double tolerance) override;
    // Removes every edge and vertex factor of a Gregory shell; half-edge and shell
    // factors stay.
    void ResetRoundFactors(znSs* gregoryShape) override;

    // The vertex moves to the image of its position; on a Bezier shape the curves at it
    // can be kept, their end control point following the vertex and the inner one next to
    // it taking the same transform. A linked polygon vertex is marked for re-rounding.
    // Arguments that are not finite or whose squared lengths overflow, and images of the
    // vertex or of its kept control points out of that reach, are refused before any
    // change (znErrInvVector; znErrInvAngle, znErrInvNumber, znErrInvMatrix for an angle,
    // factor or matrix that is not finite).
    void MoveVertex(znPoint* vertex, const znVector& offset, int keepCurves) override;
    // The axis need not be a unit vector; a zero axis is refused (znErrInvVector).
    void RotateVertex(znPoint* vertex, const znVector& centre, const znVector& axis, double angle,
                      int keepCurves) override;
    void ScaleVertex(znPoint* vertex, const znVector& centre, double factor,
                     int keepCurves) override;
    void TransformVertex(znPoint* vertex, const znMatrix& matrix, int keepCurves) override;
    // The four control points of a kept edge curve, running in the edge's direction.
    using BezierPoints = std::array<znVector, 4>;
    // Makes every edge at the vertex straight, in rotation order; with keepCurves, first
    // saves each edge's curve (a straight one as the evenly spaced cubic of its chord).
    // Nothing happens at a vertex of a polygon shell or polyline set.
    static std::vector<BezierPoints> SaveAndStraightenEdges(znVertex* vertex, int keepCurves);

    // ---- round links and re-rounding ----
    // A polygon shell and its rounded copy are linked for the length of a command: each
    // vertex knows its partner, and edits mark the polygon vertices they change so that a
    // re-rounding rebuilds only their neighbourhood. Links are not recorded.

    // Marks a vertex of a linked polygon shell for the next re-rounding, with its partner
    // on the partner's list; a vertex already marked stays where it is. Does nothing for
    // a vertex of an unlinked, Gregory or curve-set shell.
    static void UpdateRndLists(znVertex* vertex);

    // Links a polygon shell with its rounded copy, vertex by vertex in ring order, and
    // clears any rounding temporaries on both. The copy must match the polygon shell
    // vertex for vertex and valence for valence (znErrInvSfSet otherwise); a CopyShell
    // copy does.
    void LinkRoundShell(znSs* polygonShape, znSs* gregoryShape) override;
    // Removes every link of the pair; znErrInvSfSet when the shell has no partner.
    void UnlinkRoundShell(znSs* polygonShape) override;
    // Re-rounds the neighbourhood of the marked vertices into the partner and clears the
    // marks; answers the partner's surfaces that changed, each once. Refused before any
    // change for a shell out of the rounding's reach, as RoundShell refuses it.
    znArray<znSurface*> ReRoundShell(znSs* polygonShape) override;
    // The partner's SS element, or null while the shell is not linked.
    znSs* GetRoundLinkShell(znSs* shape) override;
    // The partner vertex's point, or null while the vertex is not linked.
    znPoint* GetRoundLinkVertex(znPoint* vertex) override;
    // Moves the partner vertices of the marked polygon vertices to their rounded positions
    // and rebuilds the partner's edges at them from the position pass's results; an end
    // that was not marked keeps the tangent its curve has. Clears both marked lists.
    static void MakeRoundCurves(znShell* polygon, znShell* gregory);

    // ---- reverse rounding ----
    // Turns a Gregory shell back into its control mesh, in place and in the open step:
    // the shell becomes a polygon shell whose rounding gives back the Gregory vertex
    // positions, and unless its shell factor is stored in the one-value form, half-edge
    // factors fitted to the curves' end tangents. znErrInvSsType for any other shell,
    // before any change; a znErrInvMatrix from the solve leaves a polygon shell with its
    // vertices unmoved for the caller to roll back.
    void UpdateRoundShell(znSs* gregoryShape) override;
    // Every half-edge's "H%RndVec": the tangent of its edge's curve at its start vertex,
    // the chord for a straight edge.
    static void SetRoundVectors(znShell* shell);
    // The row of every vertex in the rounding matrix.
    using VertexRows = std::unordered_map<const znVertex*, int>;
    // Moves the vertices to the control positions whose rounding gives their present
    // positions, then fits the half-edge factors unless the shell factor has the
    // one-value form. steps, when given, receives the solver's steps for x, y and z.
    void SolveUnroundPositions(znShell* shell, int* steps = nullptr);
    // Adds the vertex's rounded position, as a combination of the control positions, to
    // the matrix row; sharp count, flags and ratios as CornerRatios answers them.
    static void RoundMatrixRow(znVertex* vertex, int sharpCount, int sharpVertex,
                               const std::vector<int>& sharp, const std::vector<double>& ratios,
                               znSparMat& matrix, int row, const VertexRows& rows);
    // Fits "H@RndFact" on every half-edge that carries an "H%RndVec", from the present
    // positions, and takes the "H%RndVec" away; a factor that comes out as the default is
    // removed, and a half-edge whose frame or fit fails keeps the factor it had.
    void FitHalfEdgeFactors(znShell* shell);

    // ---- loop helpers and extrusion ----
    // The helpers take raw topology and change it only through the Euler module, inside
    // the caller's open step; a failure leaves what was done for that step to undo.

    // Whether a loop of a curve-set shell is a closed cycle (1; both outs are the loop's
    // first half-edge) or an open chain (0; first and second are its two free ends in the
    // order the walk from the loop's first half-edge meets them, so that walking on from
    // first reaches second after covering each edge once). znErrInvLoop for a bare vertex,
    // a chain with one end, a branching wire or a cycle that passes a vertex twice.
    static int ClassifyLoop(znLoop* loop, znHalfEdge** first, znHalfEdge** second);
    // Removes the edge of the two half-edges with the Euler module's edge kill and answers
    // its result; the outs receive the half-edges that now follow the edge (either may be
    // null). znErrInvEdge when the Euler module will not remove the edge.
    static int MergeAtEdge(znHalfEdge* he, znHalfEdge* mate, znHalfEdge** after1,
                           znHalfEdge** after2);
    // Joins the distinct vertices of the loop that coincide, splitting it into loops as
    // it goes, and folds a two-edge loop of coincident edges into one edge. Never throws
    // of its own: what it cannot join it leaves.
    static void ZipLoop(znLoop* loop);
    // Closes a seam: loop a lies on loop b with the opposite orientation (the last copy of
    // a profile on the first); a's faces and b's become one across shared vertices and
    // edges. znErrInvLoop when the vertices along the seam do not coincide, znErrInvFace
    // when a pair of edges to merge do not coincide.
    static void ZipLoopPair(znLoop* a, znLoop* b);

    // The shell of the curve set becomes a surface shell; see the interface.
    znSs* ExtrudeCs(znCs* profile, const znVector& offset, int caps, znSurface** farCap,
                    znSurface** nearCap) override;
    znSurface* ExtrudeFace(znSurface* face, const znVector& offset) override;
    // Extrudes every loop of the face, from its first loop in ring order.
    static void ExtrudeFaceLoops(znFace* face, const znVector& offset);
    // Extrudes one loop given as ClassifyLoop answers it: a side face along each edge, the
    // loop itself moving by the offset onto the top edges.
    static void ExtrudeLoop(znHalfEdge* first, znHalfEdge* second, int closed,
                            const znVector& offset);

    // ---- revolution, projection onto planes and sweeps ----
    // Like extrusion these build side faces between a profile loop and its moved copy,
    // change topology only through the Euler module inside the caller's open step, and
    // leave what a failure had done for that step to undo. The axis direction of a
    // revolution must be a unit vector (znErrInvVector otherwise; callers normalise) and
    // the step count at least 1 (znErrInvAngle), both refused before any change.

    // The closed profile's two caps are reported only by a capped partial turn.
    znSs* RevolveCs(znCs* profile, const znVector& axisPoint, const znVector& axis, double angle,
                    int steps, int caps, int plainEdges, znSurface** farCap,
                    znSurface** nearCap) override;
    znSurface* RevolveFace(znSurface* face, const znVector& axisPoint, const znVector& axis,
                           double angle, int steps, int plainEdges) override;
    // Revolves every loop of the face in steps of angle / steps, from its first loop.
    static void RevolveFaceLoops(znFace* face, const znVector& axisPoint, const znVector& axis,
                                 double angle, int steps, int plainEdges);
    // One step of one loop given as ClassifyLoop answers it; afterwards first and second
    // name the same places on the moved copy, ready for the next step. The free ends of an
    // open chain that lie on the axis stay where they are (poles) and get triangles.
    static void RevolveLoopStep(znHalfEdge*& first, znHalfEdge*& second, int closed,
                                const znVector& axisPoint, const znVector& axis, double step,
                                int plainEdges);

    // The point where the line through x along direction meets the plane (origin, normal):
    // 1 with out written, 0 when the direction runs parallel to the plane (then only the
    // plane's origin itself projects, onto itself).
    static int ProjectAlong(const znVector& x, const znVector& direction, const znVector& origin,
                            const znVector& normal, znVector* out);
    // The cubic through the projected control points, running in the curve's own
    // direction, without the reversed flag. znErrInvVector when a control point does not
    // project; znErrNoModule for a curve without control points (a line).
    static void ProjectCurveAlong(const znCurve& curve, const znVector& direction,
                                  const znVector& origin, const znVector& normal, znCurve* out);
    // A side face along each edge of the loop up to its projection onto the plane; start
    // and end then name the same places on the projected copy.
    static void ExtrudeLoopToPlane(znHalfEdge*& start, znHalfEdge*& end, int closed,
                                   const znVector& direction, const znVector& origin,
                                   const znVector& normal);
    static void ExtrudeFaceLoopsToPlane(znFace* face, const znVector& direction,
                                        const znVector& origin, const znVector& normal);
    // Moves an extruded loop, with its edge curves, onto the plane without new faces; the
    // walk steps from edge to edge across the side edges.
    static void MoveChainOntoPlane(znHalfEdge* start, znHalfEdge* end, int closed,
                                   const znVector& direction, const znVector& origin,
                                   const znVector& normal);
    // 1 when every edge of the shell lies on the plane within its curve's tolerance.
    static int ShellOnPlane(const znShell* shell, const znVector& point, const znVector& normal);

    // The swept face is the side of a closed profile that faces along the start direction;
    // the caps it reports are that face and the other side.
    znSs* SweepCs(znCs* profile, const znVector& direction, const znVector& planePoint,
                  const znVector& planeNormal, int caps, znSurface** sweptCap,
                  znSurface** otherCap) override;
    znSs* SweepCsAlongPath(znCs* profile, znCs* path, znPoint* start, int caps,
                           znSurface** sweptCap, znSurface** otherCap) override;
    // One band per path segment from u on, each a projection of the copy before along the
    // segment's start direction onto the mitre plane at its end; a closed path's first
    // copy is moved onto the last one's plane.
    static void SweepFaceAlongPath(znFace* face, znHalfEdge* u, int closedPath);

    // ---- sewing and cutting ----
    // Sewing joins open edges (one face with a surface, the other bare) whose curves
    // coincide; cutting gives groups of faces boundaries of their own. Every change goes
    // through the Euler module inside the caller's open step; nothing is caught.

    // The unit normal of h's face at h's start vertex: from the face's surface where it
    // can be built and projected onto, else from the corner's two edge tangents turned to
    // the outer loop's side, else the outer loop's normal. Zero for a bare face. planar,
    // when given, becomes 1 for a plane surface.
    static znVector CornerNormal(znHalfEdge* h, int* planar);
    // The point an edge from p to q can shrink to while the tangent planes around both
    // vertices (faces carrying the attribute left out) stay where they are: 1 with the
    // point written when it lies within tolerance of both vertices, else 0.
    static int CollapsePoint(znVertex* p, znVertex* q, double tolerance, const char* attribute,
                             znVector* point);
    // The edge's place along x + y + z: the coordinate sums of its two end vertices, added.
    static double EdgeSortKey(const znEdge* edge);
    // Orders edges by key, and edges at one key (within the distance tolerance) by id.
    // Never 0 and not transitive: sort with znMergeSort only.
    static int CompareEdgeKeys(znEdge* const* a, znEdge* const* b);
    // Where a's start vertex and b's end vertex meet when a and b are sewn; position
    // receives it, normal the joint normal (zero without an attribute name). 0 when a
    // already follows b, else a code 1 to 3 that only an attribute name raises above 1.
    static int SewPoint(znHalfEdge* a, znHalfEdge* b, double tolerance, const char* attribute,
                        znVector* position, znVector* normal);
    // 1 when the open boundaries through e and f, edges of two shells, run over the same
    // curves step by step; 0 within one shell or when fa equals fb.
    static int BoundaryLoopsCoincide(znEdge* e, znEdge* f, int fa, int fb);
    // Splits the vertex until the open boundary touches each copy once; shells the splits
    // cut off are appended to shells.
    static void SplitPinchedVertex(znVertex* vertex, znArray<znShell*>& shells);
    // Joins each pair of free sides (firsts[i] onto seconds[i]) into one edge. In plain
    // mode a non-zero orientation turns the second shell over first (or drops a pair
    // within one shell); dropped pairs are nulled in all three arrays and later
    // orientations flipped in place. The result: the surviving shells of shellIds (the
    // pairs' shells when null) and of the shells the ring handling cuts off, each put to
    // the orientation vote when reversedFound is set.
    static znArray<znShell*> JoinEdgePairs(znArray<znHalfEdge*>& firsts,
                                           znArray<znHalfEdge*>& seconds,
                                           znArray<int>& orientations, double tolerance,
                                           int plainMode, int reversedFound,
                                           znArray<int>* shellIds);
    znArray<znShell*> PairAndSew(const znArray<znHalfEdge*>& firsts,
                                 const znArray<znHalfEdge*>& seconds) override;
    // Sews the open edges of the shells: mode 0 plain (or by shared point data with
    // indexMode), mode 1 after splitting edges at T-junctions. Both outputs start at 0.
    // A copy of the input when nothing is there to sew.
    static znArray<znShell*> SewShells(const znArray<znShell*>& shells, double tolerance, int mode,
                                       int indexMode, int* reversedFound, int* ambiguous);
    // Cuts each connected group of the faces (through vertices with grouping 0, through
    // edges otherwise) free along its boundary loops. With markName the returned shells
    // that hold given faces carry that int mark and the others do not.
    static znArray<znShell*> CutOutFaces(const znArray<znFace*>& faces, int grouping, int reverse,
                                         const char* markName);
    // Cuts along a closed loop of half-edges; answers the free sides of the new edges.
    static znArray<znHalfEdge*> CutAlongSequence(const znArray<znHalfEdge*>& sequence,
                                                 const char* markName);

    // ---- degenerate edges and resewing ----
    // Clean-up of a shell that an operation has left with edges shrunk to a point, faces
    // that lost their surface or faces of no area. Every change goes through the Euler
    // module inside the caller's open step; nothing is caught, so a refusal leaves what
    // was done for that step to undo.

    // The shell of that id in the current model, or null once it is gone: an operation
    // that may delete its shell reads the id first and asks afterwards (an undo brings a
    // shell back as a new object under its id).
    static znShell* LiveShell(int id);
    // Removes every edge whose curve collapses to a point within the tolerance (0 or more:
    // at least the kernel's floor for copies; negative: each curve's own): a dangling one
    // is cut off, a closed one takes the face of its smaller loop with it, any other one
    // is collapsed onto the midpoint of its ends, or onto the end a patch corner holds.
    // With nearBareOnly an edge is kept unless a bare face touches one of its ends. The
    // shell alone when it survives, else empty.
    static znArray<znShell*> RemoveDegenerateEdges(znShell* shell, double tolerance,
                                                   int nearBareOnly);
    // Removes every edge between two bare faces; 1 when the shell went with them.
    static int MergeBareFaces(znShell* shell);
    // Faces of no area lose their surface, bare faces merge, and the shell is sewn at the
    // distance tolerance (and again across T-junctions with secondPass); empty when the
    // merge took the shell.
    static znArray<znShell*> ResewShell(znShell* shell, int secondPass);

    // ---- separating faces and merging shells ----
    // Each connected group of the faces becomes a shell of its own; every entry is checked
    // before anything changes.
    znArray<znSs*> SeparateFaces(const znArray<znSurface*>& faces, int grouping) override;
    // Cleans each shell and sews them all together; the degenerate-edge removal of each
    // shell runs inside a mark of its own and is rolled back alone when it fails. Kind
    // and group are checked for every entry before any change.
    znArray<znSs*> MergeShells(const znArray<znSs*>& shapes, double tolerance,
                               int secondPass) override;

    // ---- edge and vertex edits ----
    // Vertices are named by their points, edges by their curves, faces by their surfaces;
    // every change goes through the Euler module in the caller's open step.

    // A new edge across the face (or, with a null face, across the one bare face whose
    // loop passes both vertices); with bezier on a surfaced face of a Gregory shell the
    // edge follows the surface's tangent planes at both ends.
    znCurve* ConnectVertices(znSurface* face, znPoint* a, znPoint* b, int bezier) override;
    // Removes the edge, then the edges left dangling at either end; the ends receive the
    // points where that stopped. The surface of the face that stays, or null.
    znSurface* DeleteEdge(znCurve* edge, znPoint** endA, znPoint** endB) override;
    // A new vertex on the edge at the point; with bezier on a Gregory shell the edge's
    // curve is split there, otherwise the two pieces are straight.
    znPoint* SplitEdge(znCurve* edge, znPoint* point, int bezier) override;
    // Joins the two edges of a vertex into one; with bezier on a Gregory shell into the
    // cubic that the two curves make up.
    znCurve* RemoveVertex(znPoint* vertex, znPoint* removed, int bezier) override;

    // ---- face division and bridging ----
    // Replaces the face by the pieces the surface module divides it into: a polygon face
    // filled into polygons, a Gregory face split into four-sided loops, sewn into the hole
    // the face leaves in its own shell, also where the face borders an opening. The
    // pieces' surfaces, or the face's own when it stays whole. znErrInvResult when the
    // pieces do not make one shell or do not end up in the face's shell, with everything
    // taken back.
    znArray<znSurface*> DivideFace(znSurface* face) override;
    // The division's changes: the pieces made from the polygons (kind 0) or the loops
    // (other kinds) and sewn into the face's shell in its place; their surfaces.
    znArray<znSurface*> SewPiecesInto(znFace* face, int kind, const znPolygon& polygons,
                                      const znArray<znBound>& loops);
    // Removes the two faces, each of one loop of as many edges as the other's, and joins
    // their loops by a ring of quadrilaterals; the ring's surfaces, face A's first. Both
    // starts given fix the first pair of vertices joined, otherwise the pairing with the
    // least summed distance. Refusals come before any change.
    znArray<znSurface*> BridgeFaces(znSurface* faceA, znSurface* faceB, znPoint* startA,
                                    znPoint* startB) override;
    // The first pair of vertices to join: with va and vb, their half-edges; otherwise A's
    // first half-edge and the half-edge of B that pairs with it at the least summed
    // distance. znErrInvSurface for loops of different lengths, a loop through a vertex
    // twice, loops that share a vertex, starts not on their loops, or (without starts)
    // loops already joined by an edge.
    void MatchLoops(znLoop* a, znLoop* b, znVertex* va, znVertex* vb, znHalfEdge** ha,
                    znHalfEdge** hb);
    // The distances between the start vertices of a's loop walked forward from a and b's
    // loop walked backward from b, added once round.
    static double LoopPairDistance(znHalfEdge* a, znHalfEdge* b);

    // ---- face merging, holes and openings ----
    // Faces are named by their surfaces; a face without one is an opening of its shell.

    // Each group of the faces that touch (through an edge or a vertex) becomes one face
    // over the group's boundary; the surfaces of the new faces. Openings the shells had
    // before stay open.
    znArray<znSurface*> MergeFaces(const znArray<znSurface*>& faces) override;
    // MergeFaces on faces already checked.
    static znArray<znSurface*> MergeFaceGroups(const znArray<znSurface*>& faces);
    // The faces, each of one loop, become holes of the target, their shells merging into
    // its shell; refused before any change for another shape kind or group. The count.
    int MakeFaceHoles(znSurface* target, const znArray<znSurface*>& faces) override;
    // Every hole of the face becomes a face of its own, in the face's loop order.
    znArray<znSurface*> SplitFaceHoles(znSurface* face) override;
    // The openings beside the edges become part of the shape, each once.
    znArray<znSurface*> CoverBareFaces(const znArray<znCurve*>& edges) override;
    // The faces, each of one loop, become openings; openings next to each other merge, and
    // one edge of the stripped faces is answered for each opening that results.
    znArray<znCurve*> StripFaces(const znArray<znSurface*>& faces) override;

    // ---- simplification ----
    // Mode 0 removes the edges shrunk within the tolerance and sews the shell again; mode 1
    // merges the faces on one surface and removes the vertices the tolerance lets go; the
    // SS elements of the shells that result (a null entry for another shape), none when
    // the shell is gone. Any other mode answers the element and changes nothing. A
    // tolerance below the distance tolerance, or not a number, is the distance tolerance.
    znArray<znSs*> SimplifySs(znSs* shape, int mode, double tolerance) override;
    // Each edge whose two faces lie on one surface goes, merging them; edges that dangle
    // into a face or bridge two of its boundaries go too. The shell in a one-element
    // array, or none when nothing of it is left.
    static znArray<znShell*> MergeFacesOnSameSurface(znShell* shell);
    // Each vertex of two edges goes where the edges join into one curve, or, when curves
    // may be refitted (not on polygon shells and polylines), where it lies within the
    // tolerance of the cubic spanning both. The shell in a one-element array, or none when
    // nothing of it is left.
    static znArray<znShell*> RemoveRedundantVertices(znShell* shell, double tolerance);

    // ---- shells from polygon sets and boundaries ----
    // Every polygon or boundary becomes a lamina (a face with a surface and a bare face on
    // its back), with the corner texture coordinates as "H@TxtCrd" where that type is
    // registered, and the laminas are sewn. Malformed input (indices naming nothing,
    // index runs of the wrong length, points that are not finite) is refused before
    // anything is made; everything else goes through the Euler module in the caller's
    // open step.

    // A negative tolerance is that fraction of the diagonal of the points' box. Unless
    // bit 0 of the set's flags is set, or the sewing had to turn shells over to match
    // them, the shells are turned over at the end. znErrInvPolygon for malformed sets.
    znArray<znSs*> GenerateSsFromPolygons(const znPolygon& polygons, double tolerance, int kind,
                                          znIndexOut indexOut) override;
    // The generation without a report: at the given tolerance when plain is set, else at
    // the fixed tolerance.
    znArray<znSs*> GenerateSsFromPolygonsMode(const znPolygon& polygons, double tolerance,
                                              int kind, int plain) override;
    // One lamina a polygon of at least three corners that do not coincide within the
    // tolerance (in index mode every corner counts), in run order. temporaries receives a
    // point per input point, set at the point's position once a kept or skipped edge
    // names it; every vertex made from an input point shares that point's data.
    static znArray<znShell*> BuildShellsFromPolygons(const znPolygon& polygons, double tolerance,
                                                     int kind, int indexMode,
                                                     std::vector<znPoint>& temporaries);
    // A negative tolerance is that fraction of the diagonal of the curves' box. With a
    // second pass, edges are also split where a vertex of another lies on them and sewn
    // again. znErrNoModule for given surfaces; znErrInvBound for boundaries that do not
    // close or are malformed, znErrInvSsType for a curved edge in a polygon shell.
    znArray<znSs*> GenerateSsFromCurvesIndexed(const znArray<znBound>& bounds,
                                               const znArray<int>& outer,
                                               const znArray<znSurface*>& surfaces,
                                               double tolerance, int kind,
                                               int secondPass) override;
    // One lamina a boundary whose curves do not all collapse within the tolerance. outer
    // gives each boundary's place: negative, an outer boundary, whose face gets a surface;
    // o, a hole of boundary o, which becomes an inner loop of o's face (and is dropped
    // when o made no face). Boundaries beyond outer keep both faces bare. The answer: the
    // shells of the faces not turned into holes, in boundary order.
    static znArray<znShell*> BuildShellsFromBounds(const znArray<znBound>& bounds,
                                                   const znArray<int>& outer,
                                                   const znArray<znSurface*>& surfaces,
                                                   double tolerance, int kind);

    // ---- control meshes ----
    // Cleans every shell (degenerate and bridge edges, inner rings) and then, by the flags,
    // runs the triangle-to-quad pass (bit 1), the quadric reducer to the vertex ratio (bit
    // 2) and the pass after it (bit 3); with bit 0 on copies whose vertices keep, in
    // "V!ZtrVtx", the ids of the input vertices they stand for. Kind and group are checked
    // for every entry before any change; a shell named twice is taken once. The control
    // meshes, without the shells the reducer removed.
    znArray<znSs*> MakeZentracMesh(const znArray<znSs*>& set, std::int32_t flags, double ratio,
                                   double angle) override;
    // The points of the input vertices a control vertex stands for; none without a link.
    znArray<znPoint*> GetZentracVertices(znPoint* vertex) override;
};
