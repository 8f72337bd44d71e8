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
class znCurve;
class znMatrix;
class znPoint;
class znSurface;
class znVector;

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

    // Shape elements: make and kill (the id), tie and detach (shell id, element id; the
    // detaching executors need only the element), set and clear the kind (element id, the
    // kind set or cleared).
    virtual int ExecMss(int /*ss*/) { Refuse(176); }
    virtual int ExecKss(int /*ss*/) { Refuse(177); }
    virtual int ExecMcs(int /*cs*/) { Refuse(178); }
    virtual int ExecKcs(int /*cs*/) { Refuse(179); }
    virtual int ExecTss(int /*shell*/, int /*ss*/) { Refuse(180); }
    virtual int ExecDss(int /*shell*/, int /*ss*/) { Refuse(181); }
    virtual int ExecTcs(int /*shell*/, int /*cs*/) { Refuse(182); }
    virtual int ExecDcs(int /*shell*/, int /*cs*/) { Refuse(183); }
    virtual int ExecTtyss(int /*ss*/, int /*kind*/) { Refuse(184); }
    virtual int ExecDtyss(int /*ss*/, int /*kind*/) { Refuse(185); }
    virtual int ExecTtycs(int /*cs*/, int /*kind*/) { Refuse(186); }
    virtual int ExecDtycs(int /*cs*/, int /*kind*/) { Refuse(187); }

    // Point, curve and surface elements. Make and kill: the element's id, its data's id (0
    // without data) and the record's own copy, of which the executor registers a further
    // copy. Connect and unconnect: the element holding the data, the element connected
    // (the reversed flag for curves and surfaces). Tie and detach: the face, edge or vertex
    // and its element.
    virtual int ExecMsf(int /*surface*/, int /*data*/, const znSurface* /*copy*/) { Refuse(188); }
    virtual int ExecKsf(int /*surface*/, int /*data*/, const znSurface* /*copy*/) { Refuse(189); }
    virtual int ExecMcv(int /*curve*/, int /*data*/, const znCurve* /*copy*/) { Refuse(190); }
    virtual int ExecKcv(int /*curve*/, int /*data*/, const znCurve* /*copy*/) { Refuse(191); }
    virtual int ExecMpt(int /*point*/, int /*data*/, const znPoint* /*copy*/) { Refuse(192); }
    virtual int ExecKpt(int /*point*/, int /*data*/, const znPoint* /*copy*/) { Refuse(193); }
    virtual int ExecCsf(int /*source*/, int /*connected*/, int /*reversed*/) { Refuse(194); }
    virtual int ExecUsf(int /*source*/, int /*connected*/, int /*reversed*/) { Refuse(195); }
    virtual int ExecCcv(int /*source*/, int /*connected*/, int /*reversed*/) { Refuse(196); }
    virtual int ExecUcv(int /*source*/, int /*connected*/, int /*reversed*/) { Refuse(197); }
    virtual int ExecCpt(int /*source*/, int /*connected*/) { Refuse(198); }
    virtual int ExecUpt(int /*source*/, int /*connected*/) { Refuse(199); }
    virtual int ExecTsf3(int /*face*/, int /*surface*/) { Refuse(200); }
    virtual int ExecDsf3(int /*face*/, int /*surface*/) { Refuse(201); }
    virtual int ExecTcv3(int /*edge*/, int /*curve*/) { Refuse(202); }
    virtual int ExecDcv3(int /*edge*/, int /*curve*/) { Refuse(203); }
    virtual int ExecTpt3(int /*vertex*/, int /*point*/) { Refuse(204); }
    virtual int ExecDpt3(int /*vertex*/, int /*point*/) { Refuse(205); }

    // Groups: make and delete (the group id, which a make receives again), link and unlink
    // (group id, child group or shell id), transform (group id, the matrix to compose).
    virtual int ExecGengrp(int /*group*/) { Refuse(206); }
    virtual int ExecDelgrp(int /*group*/) { Refuse(207); }
    virtual int ExecAddgrp(int /*group*/, int /*child*/) { Refuse(208); }
    virtual int ExecRelgrp(int /*group*/, int /*child*/) { Refuse(209); }
    virtual int ExecAddshl(int /*group*/, int /*shell*/) { Refuse(210); }
    virtual int ExecRelshl(int /*group*/, int /*shell*/) { Refuse(211); }
    virtual int ExecTrsgrp(int /*group*/, const znMatrix& /*matrix*/) { Refuse(212); }

    // Whole shells: the transforms (shell id and the values to apply), separate and merge
    // (face id, shell id, the separated or merged shell's id), copy and its removal (shell
    // id, copy id).
    virtual int ExecMvshl(int /*shell*/, const znVector& /*offset*/) { Refuse(220); }
    virtual int ExecRotshl(int /*shell*/, const znVector& /*point*/, const znVector& /*axis*/,
                           double /*angle*/) {
        Refuse(221);
    }
    virtual int ExecSclshl(int /*shell*/, const znVector& /*centre*/, double /*factor*/) {
        Refuse(222);
    }
    virtual int ExecMirshl(int /*shell*/, const znVector& /*point*/, const znVector& /*normal*/) {
        Refuse(223);
    }
    virtual int ExecNegshl(int /*shell*/) { Refuse(224); }
    virtual int ExecTrsshl(int /*shell*/, const znMatrix& /*matrix*/) { Refuse(225); }
    virtual int ExecSepshl(int /*face*/, int /*shell*/, int /*newShell*/) { Refuse(226); }
    virtual int ExecMrgshl(int /*face*/, int /*shell*/, int /*merged*/) { Refuse(227); }
    virtual int ExecCpyshl(int /*shell*/, int /*copy*/) { Refuse(228); }
    virtual int ExecUnishl(int /*shell*/, int /*copy*/) { Refuse(229); }

  private:
    [[noreturn]] static void Refuse(int line) { throw znErrNoModule("znOpExec", line); }
};
