// The level-0 validating Euler module: the kernel's editing interface for every caller
// outside the raw topology module.
//
// Each entry tests its arguments (znErrInvEuler, before anything is recorded), works on the
// world's current model, calls the hooks of the registered attribute types before and
// after the change, moves the ring heads that the raw primitives demand and runs them
// through the world's basic module, so that the whole entry lands in the open history step.
//
// Hook protocol. Before-hooks run over the registered recorded-class types in registration
// order (handler types first), after-hooks in the reverse order; an operation's hooks run
// either on the handler types only or on all of them. The hook arguments taken after the
// change are found from the ones noted before it. The operators on the half-edge structure
// run their raw steps inside the protocol runners below, which note exactly the arguments
// and degenerate flags that the default hook rules read.
#pragma once

#include <functional>

#include "znEuler.h"

class znBasic;
class znCurve;
class znFace;
class znGroup;
class znHalfEdge;
class znLoop;
class znModel;
class znPoint;
class znShell;
class znSurface;

class znEuler0 : public znEuler {
  public:
    znEuler0() = default;
    ~znEuler0() override = default;
    znEuler0(const znEuler0&) = delete;
    znEuler0& operator=(const znEuler0&) = delete;

    void Nop(int mark) override;
    znAtDataPtr SetAttribute(znElem* elem, znAtData* value) override;
    znAtDataPtr DeleteAttribute(znElem* elem, const char* name) override;
    znAtDataPtr ChangeAttribute(znElem* elem, znAtData* value, int index, int extra) override;

    znHalfEdge* MakeSs(int kind, znPoint* point, void* reserved) override;
    void KillSs(znHalfEdge* he, int* kind, znPoint* point, znSurface* surface) override;
    znHalfEdge* MakeCs(int kind, znPoint* point) override;
    void KillCs(znHalfEdge* he, int* kind, znPoint* point) override;

    // ---- new geometry elements ----------------------------------------------------------
    // Registered elements of the current model for new vertices, edges and faces, like the
    // given ones. Data already used in the current model is shared, not copied; data used
    // in another model is copied, so that the models never share data; data that no
    // registered element uses is registered with the new element. An element without data
    // (or an owned curve or surface) gives an empty one, which a tie makes owned. With
    // reversed set, the new curve or surface runs the other way. A null surface gives null.

    static znPoint* NewPointLike(const znPoint* point);
    static znCurve* NewCurveLike(const znCurve* curve, int reversed = 0);
    static znSurface* NewSurfaceLike(const znSurface* surface, int reversed = 0);

    // ---- hook protocol ----------------------------------------------------------------

    using Call = std::function<void(znAtData& type)>;
    using Step = std::function<void()>;

    // Which types a hook runs on.
    static constexpr int kHandlers = 0;
    static constexpr int kAll = 1;

    // One hook over the types: ascending before a change, descending after it.
    static void BeforeHooks(int which, const Call& call);
    static void AfterHooks(int which, const Call& call);

    // The protocol of each operator on the half-edge structure around its raw step (the
    // ring-head marks and primitives that carry it out). The arguments are the operator's
    // own; the Face runner's step returns the face the operation gives back.
    static void RunMev(znHalfEdge* he, const Step& step);
    static void RunKev(znHalfEdge* he, const Step& step);
    static void RunMve(znHalfEdge* he, const Step& step);
    static void RunKve(znHalfEdge* he, const Step& step);
    static void RunSvme(znHalfEdge* a, znHalfEdge* b, const Step& step);
    static void RunJvke(znHalfEdge* a, znHalfEdge* b, const Step& step);
    static void RunMef(znHalfEdge* a, znHalfEdge* b, const Step& step);
    static void RunKef(znHalfEdge* s, znHalfEdge* q, const Step& step);
    static void RunKemr(znHalfEdge* s, znHalfEdge* p, const Step& step);
    static void RunMekr(znHalfEdge* a, znHalfEdge* b, const Step& step);
    static void RunKfmrh(znFace* face, znLoop* loop, const Step& step);
    static znFace* RunMfkrh(znLoop* loop, const std::function<znFace*()>& step);
    static znShell* RunCopyShell(znShell* shell, const std::function<znShell*()>& step);
    static void RunKillShell(znShell* shell, const Step& step);
    static void RunKillGroup(znGroup* group, const Step& step);

  private:
    // Shared by the shell makes: the shell of one vertex, with a point like the given one
    // when it has data.
    static znHalfEdge* MakeVertexShell(znBasic& basic, znModel* model, const znPoint* point);
    // Shared by the shell kills: the vertex's point (copied to point when given), the
    // shell's one vertex and the shell itself go.
    static void KillVertexShell(znBasic& basic, znHalfEdge* he, znPoint* point);
};

// The level-0 Euler module for the world's Euler slot: a new module for level 0, null for
// any other level or when it cannot be allocated. The operation providers hand it out.
znEuler* znNewEuler0(int level);
