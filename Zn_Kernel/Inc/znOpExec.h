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
#pragma once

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
};
