// The replay executors: how records carry out a recorded operation again.
//
// A record's Undo and Redo call one executor of the world's basic module with the
// record's fields (or, for a self-inverse record's Undo, its inverse values). The
// executor finds the named elements by (kind, id) in the world's current model, pins the
// model's id counters so that the elements it makes receive their recorded ids, and runs
// the raw operation; the history is locked meanwhile, so nothing is recorded.
//
// The world's basic module provides these operations by deriving from this interface as
// well as from znBasic. Each record family adds the executors of its operations here.
// Families added after the first have bodies that throw znErrNoModule ("znOpExec"), so
// that a module replaying only some families need not name the others.
#pragma once

#include "znError.h"

class znAtData;

class znOpExec {
  public:
    virtual ~znOpExec() = default;

    // Marker and attributes. Kind 42 names the model itself, whatever the id.
    virtual int ExecNop(int mark) = 0;
    virtual int ExecSetat(int id, int kind, const znAtData* value) = 0;
    virtual int ExecDelat(int id, int kind, const znAtData* value) = 0;
    virtual int ExecChgat(int id, int kind, const char* name, int index, int countChange,
                          const znAtData* value, const znAtData* other) = 0;

    // Euler operators on the half-edge structure; he is a half-edge id.
    virtual int ExecMvfs(int he, int shell, int face, int loop, int vertex) = 0;
    virtual int ExecKvfs(int he, int shell, int face, int loop, int vertex) = 0;
    virtual int ExecMev(int he, int heA, int heB, int edge, int vertex) = 0;
    virtual int ExecKev(int he, int heA, int heB, int edge, int vertex) = 0;
    virtual int ExecMve(int he, int heA, int heB, int edge, int vertex) = 0;
    virtual int ExecKve(int he, int heA, int heB, int edge, int vertex) = 0;
    virtual int ExecSvme(int he1, int he2, int heA, int heB, int edge, int vertex) = 0;
    virtual int ExecJvke(int he1, int he2, int heA, int heB, int edge, int vertex) = 0;
    virtual int ExecMef(int he1, int he2, int heA, int heB, int face, int loop, int edge) = 0;
    virtual int ExecKef(int he1, int he2, int heA, int heB, int face, int loop, int edge) = 0;
    virtual int ExecKemr(int he1, int he2, int heA, int heB, int loop, int edge) = 0;
    virtual int ExecMekr(int he1, int he2, int heA, int heB, int loop, int edge) = 0;
    virtual int ExecKfmrh(int face, int loop, int killedFace) = 0;
    virtual int ExecMfkrh(int face, int loop, int newFace) = 0;
    virtual int ExecRingmv(int loop, int face, int loop2, int face2, int flag) = 0;
    virtual int ExecXchghf(int edge) = 0;

    // Ring-head marks: the element named first becomes the head again; the second id is
    // the head it displaces, which the replay does not need. Faces, edges and vertices
    // pass the relink flag on.
    virtual int ExecMrkgrp(int /*head*/, int /*previous*/) { Refuse(160); }
    virtual int ExecMrkshl(int /*head*/, int /*previous*/) { Refuse(161); }
    virtual int ExecMrkfc(int /*head*/, int /*previous*/, int /*relink*/) { Refuse(162); }
    virtual int ExecMrked(int /*head*/, int /*previous*/, int /*relink*/) { Refuse(163); }
    virtual int ExecMrkvx(int /*head*/, int /*previous*/, int /*relink*/) { Refuse(164); }
    virtual int ExecMrklp(int /*head*/, int /*previous*/) { Refuse(165); }
    virtual int ExecMrkhflp(int /*head*/, int /*previous*/) { Refuse(166); }
    virtual int ExecMrkhfvx(int /*head*/, int /*previous*/) { Refuse(167); }
    virtual int ExecMrkss(int /*head*/, int /*previous*/) { Refuse(168); }
    virtual int ExecMrkcs(int /*head*/, int /*previous*/) { Refuse(169); }
    virtual int ExecMrksf(int /*head*/, int /*previous*/) { Refuse(170); }
    virtual int ExecMrkcv(int /*head*/, int /*previous*/) { Refuse(171); }
    virtual int ExecMrkpt(int /*head*/, int /*previous*/) { Refuse(172); }
    virtual int ExecMrksd(int /*head*/, int /*previous*/) { Refuse(173); }
    virtual int ExecMrkcd(int /*head*/, int /*previous*/) { Refuse(174); }
    virtual int ExecMrkpd(int /*head*/, int /*previous*/) { Refuse(175); }

  private:
    [[noreturn]] static void Refuse(int line) { throw znErrNoModule("znOpExec", line); }
};
