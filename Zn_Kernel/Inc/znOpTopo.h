// The records of the Euler operators on the half-edge structure: eight inverse pairs and
// the two self-inverse records RINGMV and XCHGHF. Every field is an int; all but the flag
// of RINGMV are element ids. The two members of a pair have the same layout, and the
// records both members make for one change carry the same values, so that either one
// read as the other's inverse names the same elements.
#pragma once

#include <cstdint>

#include "znElem.h"
#include "znOpIntRecord.h"

// A new minimal shell: its half-edge, shell, face, loop and vertex, all made by the
// operation. KVFS: the same five elements of the minimal shell that was killed.
class znOpMvfs final : public znOpIntRecord<znOpMvfs, ZN_OP_MVFS, 5> {
  public:
    static constexpr int kIdKinds[5] = {ZN_KIND_HALF_EDGE, ZN_KIND_SHELL, ZN_KIND_FACE,
                                        ZN_KIND_LOOP, ZN_KIND_VERTEX};

    explicit znOpMvfs(int he = 0, int shell = 0, int face = 0, int loop = 0, int vertex = 0)
        : znOpIntRecord(he, shell, face, loop, vertex) {}

    int Undo() const override;
    int Redo() const override;
};

class znOpKvfs final : public znOpIntRecord<znOpKvfs, ZN_OP_KVFS, 5> {
  public:
    static constexpr int kIdKinds[5] = {ZN_KIND_HALF_EDGE, ZN_KIND_SHELL, ZN_KIND_FACE,
                                        ZN_KIND_LOOP, ZN_KIND_VERTEX};

    explicit znOpKvfs(int he = 0, int shell = 0, int face = 0, int loop = 0, int vertex = 0)
        : znOpIntRecord(he, shell, face, loop, vertex) {}

    int Undo() const override;
    int Redo() const override;
};

// The half-edge the operation was given, the two half-edges of the new edge (the one
// directly before it, then the one before that), the new edge and the new vertex. KEV:
// the same fields for the edge and end vertex that were killed.
class znOpMev final : public znOpIntRecord<znOpMev, ZN_OP_MEV, 5> {
  public:
    static constexpr int kIdKinds[5] = {ZN_KIND_HALF_EDGE, ZN_KIND_HALF_EDGE, ZN_KIND_HALF_EDGE,
                                        ZN_KIND_EDGE, ZN_KIND_VERTEX};

    explicit znOpMev(int he = 0, int heA = 0, int heB = 0, int edge = 0, int vertex = 0)
        : znOpIntRecord(he, heA, heB, edge, vertex) {}

    int Undo() const override;
    int Redo() const override;
};

class znOpKev final : public znOpIntRecord<znOpKev, ZN_OP_KEV, 5> {
  public:
    static constexpr int kIdKinds[5] = {ZN_KIND_HALF_EDGE, ZN_KIND_HALF_EDGE, ZN_KIND_HALF_EDGE,
                                        ZN_KIND_EDGE, ZN_KIND_VERTEX};

    explicit znOpKev(int he = 0, int heA = 0, int heB = 0, int edge = 0, int vertex = 0)
        : znOpIntRecord(he, heA, heB, edge, vertex) {}

    int Undo() const override;
    int Redo() const override;
};

// The half-edge of the split edge, the new partner half-edge, the new half-edge, the new
// edge and the new vertex. KVE: the same fields for the vertex of degree 2 and the edge
// that were killed.
class znOpMve final : public znOpIntRecord<znOpMve, ZN_OP_MVE, 5> {
  public:
    static constexpr int kIdKinds[5] = {ZN_KIND_HALF_EDGE, ZN_KIND_HALF_EDGE, ZN_KIND_HALF_EDGE,
                                        ZN_KIND_EDGE, ZN_KIND_VERTEX};

    explicit znOpMve(int he = 0, int heA = 0, int heB = 0, int edge = 0, int vertex = 0)
        : znOpIntRecord(he, heA, heB, edge, vertex) {}

    int Undo() const override;
    int Redo() const override;
};

class znOpKve final : public znOpIntRecord<znOpKve, ZN_OP_KVE, 5> {
  public:
    static constexpr int kIdKinds[5] = {ZN_KIND_HALF_EDGE, ZN_KIND_HALF_EDGE, ZN_KIND_HALF_EDGE,
                                        ZN_KIND_EDGE, ZN_KIND_VERTEX};

    explicit znOpKve(int he = 0, int heA = 0, int heB = 0, int edge = 0, int vertex = 0)
        : znOpIntRecord(he, heA, heB, edge, vertex) {}

    int Undo() const override;
    int Redo() const override;
};

// The two half-edges at the split vertex, the new half-edge before the second, the new
// half-edge before the first, the new edge and the new vertex. JVKE: the same fields for
// the edge and vertex that were killed.
class znOpSvme final : public znOpIntRecord<znOpSvme, ZN_OP_SVME, 6> {
  public:
    static constexpr int kIdKinds[6] = {ZN_KIND_HALF_EDGE, ZN_KIND_HALF_EDGE, ZN_KIND_HALF_EDGE,
                                        ZN_KIND_HALF_EDGE, ZN_KIND_EDGE,      ZN_KIND_VERTEX};

    explicit znOpSvme(int he1 = 0, int he2 = 0, int heA = 0, int heB = 0, int edge = 0,
                      int vertex = 0)
        : znOpIntRecord(he1, he2, heA, heB, edge, vertex) {}

    int Undo() const override;
    int Redo() const override;
};

class znOpJvke final : public znOpIntRecord<znOpJvke, ZN_OP_JVKE, 6> {
  public:
    static constexpr int kIdKinds[6] = {ZN_KIND_HALF_EDGE, ZN_KIND_HALF_EDGE, ZN_KIND_HALF_EDGE,
                                        ZN_KIND_HALF_EDGE, ZN_KIND_EDGE,      ZN_KIND_VERTEX};

    explicit znOpJvke(int he1 = 0, int he2 = 0, int heA = 0, int heB = 0, int edge = 0,
                      int vertex = 0)
        : znOpIntRecord(he1, he2, heA, heB, edge, vertex) {}

    int Undo() const override;
    int Redo() const override;
};

// The two half-edges of one loop, the new half-edge before the second, the new half-edge
// before the first, the new face, its loop and the new edge. KEF: the same fields for the
// face, loop and edge that were killed.
class znOpMef final : public znOpIntRecord<znOpMef, ZN_OP_MEF, 7> {
  public:
    static constexpr int kIdKinds[7] = {ZN_KIND_HALF_EDGE, ZN_KIND_HALF_EDGE, ZN_KIND_HALF_EDGE,
                                        ZN_KIND_HALF_EDGE, ZN_KIND_FACE,      ZN_KIND_LOOP,
                                        ZN_KIND_EDGE};

    explicit znOpMef(int he1 = 0, int he2 = 0, int heA = 0, int heB = 0, int face = 0, int loop = 0,
                     int edge = 0)
        : znOpIntRecord(he1, he2, heA, heB, face, loop, edge) {}

    int Undo() const override;
    int Redo() const override;
};

class znOpKef final : public znOpIntRecord<znOpKef, ZN_OP_KEF, 7> {
  public:
    static constexpr int kIdKinds[7] = {ZN_KIND_HALF_EDGE, ZN_KIND_HALF_EDGE, ZN_KIND_HALF_EDGE,
                                        ZN_KIND_HALF_EDGE, ZN_KIND_FACE,      ZN_KIND_LOOP,
                                        ZN_KIND_EDGE};

    explicit znOpKef(int he1 = 0, int he2 = 0, int heA = 0, int heB = 0, int face = 0, int loop = 0,
                     int edge = 0)
        : znOpIntRecord(he1, he2, heA, heB, face, loop, edge) {}

    int Undo() const override;
    int Redo() const override;
};

// The two half-edges next to the killed edge, the half-edge of the killed edge before
// the second, the one before the first, the new ring loop and the killed edge. MEKR: the
// same fields for the edge made and the ring loop killed.
class znOpKemr final : public znOpIntRecord<znOpKemr, ZN_OP_KEMR, 6> {
  public:
    static constexpr int kIdKinds[6] = {ZN_KIND_HALF_EDGE, ZN_KIND_HALF_EDGE, ZN_KIND_HALF_EDGE,
                                        ZN_KIND_HALF_EDGE, ZN_KIND_LOOP,      ZN_KIND_EDGE};

    explicit znOpKemr(int he1 = 0, int he2 = 0, int heA = 0, int heB = 0, int loop = 0,
                      int edge = 0)
        : znOpIntRecord(he1, he2, heA, heB, loop, edge) {}

    int Undo() const override;
    int Redo() const override;
};

class znOpMekr final : public znOpIntRecord<znOpMekr, ZN_OP_MEKR, 6> {
  public:
    static constexpr int kIdKinds[6] = {ZN_KIND_HALF_EDGE, ZN_KIND_HALF_EDGE, ZN_KIND_HALF_EDGE,
                                        ZN_KIND_HALF_EDGE, ZN_KIND_LOOP,      ZN_KIND_EDGE};

    explicit znOpMekr(int he1 = 0, int he2 = 0, int heA = 0, int heB = 0, int loop = 0,
                      int edge = 0)
        : znOpIntRecord(he1, he2, heA, heB, loop, edge) {}

    int Undo() const override;
    int Redo() const override;
};

// The face that received the ring, the loop that became its ring and the face that
// was killed. MFKRH: the face that had the ring, the loop and the face made from it.
class znOpKfmrh final : public znOpIntRecord<znOpKfmrh, ZN_OP_KFMRH, 3> {
  public:
    static constexpr int kIdKinds[3] = {ZN_KIND_FACE, ZN_KIND_LOOP, ZN_KIND_FACE};

    explicit znOpKfmrh(int face = 0, int loop = 0, int killedFace = 0)
        : znOpIntRecord(face, loop, killedFace) {}

    int Undo() const override;
    int Redo() const override;
};

class znOpMfkrh final : public znOpIntRecord<znOpMfkrh, ZN_OP_MFKRH, 3> {
  public:
    static constexpr int kIdKinds[3] = {ZN_KIND_FACE, ZN_KIND_LOOP, ZN_KIND_FACE};

    explicit znOpMfkrh(int face = 0, int loop = 0, int newFace = 0)
        : znOpIntRecord(face, loop, newFace) {}

    int Undo() const override;
    int Redo() const override;
};

// A loop moved into a face, or made the outer loop of its own face: the loop, the face
// it was in, the loop that Undo moves back (the face's former outer loop, or the loop
// itself), the target face, and the flag (1 when the target was the loop's own face).
// Self-inverse: its inverse form exchanges the two loop-face pairs.
class znOpRingmv final : public znOpIntRecord<znOpRingmv, ZN_OP_RINGMV, 5> {
  public:
    static constexpr int kIdKinds[5] = {ZN_KIND_LOOP, ZN_KIND_FACE, ZN_KIND_LOOP, ZN_KIND_FACE, 0};

    explicit znOpRingmv(int loop = 0, int face = 0, int loop2 = 0, int face2 = 0, int flag = 0)
        : znOpIntRecord(loop, face, loop2, face2, flag) {}

    int Undo() const override;
    int Redo() const override;
    // The inverse form: loop2, face2, loop, face, flag.
    void WrittenFields(int inverse, std::int32_t* out) const;
    // The three-value layout of older files (loop, target face, former face, 0, any)
    // becomes (loop, former face, loop, target face, 0).
    void AfterRead();
};

// The edge whose two half-edges were exchanged; exchanging them again undoes it.
// Self-inverse.
class znOpXchghf final : public znOpIntRecord<znOpXchghf, ZN_OP_XCHGHF, 1> {
  public:
    static constexpr int kIdKinds[1] = {ZN_KIND_EDGE};

    explicit znOpXchghf(int edge = 0) : znOpIntRecord(edge) {}

    int Undo() const override;
    int Redo() const override;
};
