// A basic module that replays records by logging the executor calls they make, for tests
// of records and histories before the real executors exist. The log lines read like the
// calls: "Mev 4 5 6 3 2", "Setat 7 33 V$Colour", "Chgat 7 33 V$Colour 2 -3".
#pragma once

#include <string>

#include "znModules.h"
#include "znOpExec.h"

namespace fakes {

class ReplayBasic : public znBasic, public znOpExec {
  public:
    // The executor call, counted from 1, that throws znErrInvBasic; 0: none does.
    int failAt = 0;
    // A second call that throws, for replays that go on past a failure; 0: none.
    int failAgainAt = 0;
    int calls = 0;

    // The world's basic module when it is one of these, else null.
    static ReplayBasic* Current();

    int ExecNop(int mark) override;
    int ExecSetat(int id, int kind, const znAtData* value) override;
    int ExecDelat(int id, int kind, const znAtData* value) override;
    int ExecChgat(int id, int kind, const char* name, int index, int countChange,
                  const znAtData* value, const znAtData* other) override;
    int ExecMvfs(int he, int shell, int face, int loop, int vertex) override;
    int ExecKvfs(int he, int shell, int face, int loop, int vertex) override;
    int ExecMev(int he, int heA, int heB, int edge, int vertex) override;
    int ExecKev(int he, int heA, int heB, int edge, int vertex) override;
    int ExecMve(int he, int heA, int heB, int edge, int vertex) override;
    int ExecKve(int he, int heA, int heB, int edge, int vertex) override;
    int ExecSvme(int he1, int he2, int heA, int heB, int edge, int vertex) override;
    int ExecJvke(int he1, int he2, int heA, int heB, int edge, int vertex) override;
    int ExecMef(int he1, int he2, int heA, int heB, int face, int loop, int edge) override;
    int ExecKef(int he1, int he2, int heA, int heB, int face, int loop, int edge) override;
    int ExecKemr(int he1, int he2, int heA, int heB, int loop, int edge) override;
    int ExecMekr(int he1, int he2, int heA, int heB, int loop, int edge) override;
    int ExecKfmrh(int face, int loop, int killedFace) override;
    int ExecMfkrh(int face, int loop, int newFace) override;
    int ExecRingmv(int loop, int face, int loop2, int face2, int flag) override;
    int ExecXchghf(int edge) override;

  private:
    // Logs the call, or throws when it is the one told to fail.
    void Call(const std::string& line);
};

}  // namespace fakes
