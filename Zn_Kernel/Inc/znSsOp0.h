// The level-0 surface-shape operation module. It has no data: every operation works on
// the elements it is given, in the current model, through the Euler module. Operations
// it does not provide yet keep the interface's znErrNoModule answer.
#pragma once

#include <vector>

#include "znModules.h"
#include "znVector.h"

class znEdge;
class znHalfEdge;
class znShell;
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

    // ---- local frames ----

    // ---- round factors and rounding ----

    // The factor reads answer the stored factor, or the default when the element has
    // none; present (and for the shell single) are optional outputs.
    znVector ReadHalfEdgeRoundFactor(znCurve* edge, int side, int* present) override;
    double ReadVertexRoundFactor(znPoint* vertex, int* present) override;
    double ReadEdgeRoundFactor(znCurve* edge, int* present) override;
    double ReadShellRoundFactor(znSs* shape, int* present, int* single) override;

    // Rounds a polygon shell in place into a Gregory shell: vertices to their rounded
    // positions, edges to cubic Beziers (or left straight), all in the open history step.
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

    // Loop centres ("L%RndCen") of every loop of the shell (mode 0). Returns the partner
    // surfaces a neighbourhood pass touched; nothing in mode 0.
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
                         const std::vector<znVector>& edgePoints, int k, znVector& b,
                         znVector& c, znVector& d);
    // The tangent scale of a half-edge whose edge continues through vertices of two edges.
    static double ChainFactor(const znHalfEdge* he, int n);
    // The position pass over every vertex (mode 0), which then moves the vertices and
    // builds the edge curves.
    void MakeRoundPositions(znShell* shell, int mode);
};
