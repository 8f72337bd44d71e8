// The level-0 curve-shape operation module. It has no data; the shell transforms and
// KillShell are the surface-shape module's routines. Operations it does not provide yet
// keep the interface's znErrNoModule answer.
#pragma once

#include "znModules.h"

class znShell;

class znCsOp0 : public znCsOp {
  public:
    ~znCsOp0() override = default;

    // ---- storage and whole shells ----
    // The surface-shape module's forwards with CS handles: one Euler call on the shell of
    // the element, which may be an SS or a CS element for the kill and the transforms.
    void SaveCs(const znArray<znCs*>& shapes, const char* path, int text, int option) override;
    // The CS elements of the shells read, in file order; surface shells are left out.
    znArray<znCs*> LoadCs(const char* path, int* text, int* option) override;
    void KillShell(znShapeElem* shape) override;
    znCs* CopyCs(znCs* shape) override;
    void MoveShell(znShapeElem* shape, const znVector& offset) override;
    void RotateShell(znShapeElem* shape, const znVector& centre, const znVector& axis,
                     double angle) override;
    void ScaleShell(znShapeElem* shape, const znVector& centre, double factor) override;
    void MirrorShell(znShapeElem* shape, const znVector& point, const znVector& normal) override;
    void TransformShell(znShapeElem* shape, const znMatrix& matrix) override;

    // ---- boundary wires of face sets ----
    // One closed wire per boundary loop of the shell's faces that carry a surface, in the
    // order the face set gives the loops; empty for a shell without border. Each wire
    // starts at its loop's first half-edge and keeps the border's curves along it.
    znArray<znCs*> FaceSetToCs(znSs* shape) override;

    // ---- welds, wires from outside data, and separating edges ----
    // A distance below 0 is relative: its size times the diagonal of the input's box. Every
    // distance is then raised to the distance tolerance.

    // Merges each vertex of the shells into the first vertex of its cluster, in order of
    // coordinate sum, that lies within d of it, or with a name that carries the same first
    // int under that temporary attribute; merged shells become one. Answers the given shells
    // still there afterwards, in the order given. Shells without edges take no part.
    static znArray<znShell*> WeldVertices(const znArray<znShell*>& shells, double d,
                                          const char* name);
    // Cleans each shell of edges shrunk to a point, each in a history mark of its own that is
    // dropped alone when the clean-up fails, then welds them. Kinds and groups must agree;
    // both are checked before any change.
    znArray<znCs*> MergeShells(const znArray<znCs*>& shapes, double distance) override;
    // One wire per run of the set, or per sequence, closed when its ends meet, then all
    // welded. With a point map the runs' indices, not positions, decide what joins, and the
    // map receives per input point the point of the one vertex made for it, or null.
    znArray<znCs*> MakeCsFromPolylines(const znPolyline& set, double distance, int kind,
                                       znArray<znPoint*>* pointMap) override;
    znArray<znCs*> MakeCsFromCvSeqs(const znArray<znBound>& sequences, double distance,
                                    int kind) override;
    // Detaches the edges of the curves from the other edges at every vertex they share: the
    // given edges keep the vertex, the others move to one new vertex there. Answers the CS
    // elements of the given edges' shells, then those of the pieces that fell off.
    znArray<znCs*> EditCs(const znArray<znCurve*>& edges) override;
    // The CS kind of a registered edge curve of a curve-set shell; mode 0 accepts kind 0
    // only, 1 kinds 0 and 1, any other value every kind. Checked before any change.
    static int CheckCurve(const znCurve* curve, int mode);
};
