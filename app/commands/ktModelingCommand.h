// The base of every modeling command: menu commands, drag tools, the system and file
// commands and the remeshing and tablet tools.
//
// Besides the common command state it provides the history-step bracket and the upkeep
// of pair shells. A rounded shell is a copy of a polygon shell; both carry "S$PairShell"
// {role, partner id} (role 0 the polygon shell, 1 the rounded one; partner -1 means a
// partner is to be made). The kernel's link between the two exists only while a command
// runs: open a step, link every pair, remove the partners of the shells to change, work,
// make new partners, re-round, unlink, close.
//
// No kernel exception leaves a command: every entry point runs its work through
// RunGuarded, which on a znError or std::bad_alloc unlinks the pairs, cancels the open
// step and reports the command's failure code.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ktCommandBase.h"

class znFace;
class znMatrix;
class znModel;
class znShell;

class ktModelingCommand : public ktCommandBase {
  public:
    // The attribute that ties a polygon shell to its rounded partner.
    static constexpr const char* kPairShell = "S$PairShell";
    // The model attribute of the temporary coordinate frame.
    static constexpr const char* kFrameMatrix = "M$Matrix";

    ktModelingCommand() = default;
    ~ktModelingCommand() override = default;
    ktModelingCommand(const ktModelingCommand&) = delete;
    ktModelingCommand& operator=(const ktModelingCommand&) = delete;

    // "ktModelingCommand" for every modeling command, whatever its class.
    const char* GetName() const final { return "ktModelingCommand"; }
    // Drops the lists and the debug text; status 5, drag state 1, changed 0, no step.
    // A command must close its step before it is initialised again.
    int Init() override;
    const char* DebugString() override;

    virtual int Execute();
    // Null: 4, and nothing changes (the status neither). Otherwise the selection becomes a
    // copy of the list, in its order, unfiltered; 0.
    virtual int SetSelection(const ktElemList* list);
    virtual int IsChanged() const { return changed_; }
    // A copy of the selection; none when it is missing or empty.
    virtual std::optional<ktElemList> GetSelection() const;

    // ---- history-step bracket, on the current model ----
    // 1 when a step is open already. Otherwise opens a cancellable step and takes a mark
    // as the step id (0 for a model without a history of its own); 0. 11, with nothing
    // opened, when there is no current model.
    int OpenHistoryStep();
    // 1 when no step is open; otherwise closes it; 0.
    int CloseHistoryStep();
    // A new mark as the step id; 2 when no step is open or the model has no history of
    // its own, else 0.
    int RenewStepMark();
    // Takes back what was recorded since the step id's mark; 2 when there is no such mark.
    int DropToStepMark();
    // Takes the open step away, so it can be neither undone nor redone, and gives back the
    // steps there were to redo; for a model without a history of its own only closes it.
    // 1 when no step is open, else 0.
    int RollBackStep();

    // ---- pair shells ----
    int LinkPairShells();
    int UnlinkPairShells();
    int RemovePairShells();
    int ReroundPairShells();
    // Partners for the target shells marked {0, -1}; with regather the targets are
    // gathered anew from the selection.
    int MakePairShells(int regather);
    // The owning shells of the selected elements, in first-seen order, each once.
    int GatherTargetShells();
    // The shell of a vertex, edge or face, or the shell itself; null for anything else.
    static znShell* ShellOf(znElem* elem);
    // Whether the element lies in a rounded shell (role 1). Such a shell is remade from its
    // polygon shell whenever that changes: an edit of its own would leave the two unfit to
    // be linked, so the editing commands leave its elements alone.
    static bool OnRoundedPartner(znElem* elem);
    // The temporary frame and its inverse; two identities without one. A singular frame
    // throws znErrInvMatrix.
    int GetFrameMatrix(znMatrix& frame, znMatrix& inverse) const;

    // Replaces the result list by the point elements of the selection's vertices, each
    // once, in the order first met: a vertex itself, an edge's ends, a face's corners and
    // every corner of a shell. Faces without a surface add nothing. The count.
    int CollectVertices();

    // The program directory and the path of this process's copy buffer, fixed by the
    // start-up command; empty before it ran and, for the buffer, after the shutdown
    // command. The buffer path is empty when the per-user scratch directory cannot be made.
    static const char* ProgramDirectory();
    static const char* BufferFilePath();

    int StepId() const { return stepId_; }
    const std::optional<ktElemList>& TargetShells() const { return targets_; }

  protected:
    // Runs work; a znError or std::bad_alloc it lets out leaves the model as before the
    // work (pairs unlinked, open step cancelled), clears the changed flag and the result
    // list and makes failure the status. Returns what work returned, or failure.
    int RunGuarded(int failure, const std::function<int()>& work);
    // The "S$PairShell" of the shell as {role, partner}; false when it has none of that
    // form.
    static bool ReadPair(const znShell* shell, int& role, int& partner);
    static void WritePair(znShell* shell, int role, int partner);
    // The partner id of a polygon shell that names one (role 0, partner not -1).
    static bool PartnerIdOf(const znShell* shell, int& partner);
    // The rounded partner the polygon shell names, when that shell names it back; null
    // otherwise. Only such a partner is linked, re-rounded or removed with the shell: a
    // name left pointing at any other shell must not cost the user that shell.
    static znShell* PartnerShellOf(const znShell* shell);
    // Takes the elements of rounded shells out of the selection, the others keeping their
    // order; how many went. Run before anything is gathered from the selection, so that
    // no later step reaches an element of a partner that the bracket removes.
    int DropPartnerElements();
    // The target shells, gathered from the selection when there is no list yet.
    const ktElemList& Targets();

    // Adds the shells of a native model file to the model and returns them; a file
    // without shells adds nothing. The file's model attributes (a temporary frame among
    // them) stay out: loaded with the shells they would replace the model's own without a
    // record of what they replaced, and an undo would then take the model's own away.
    static ktElemList LoadShellsOnly(znModel* model, const char* path);
    // Runs load, which adds shells to the current model (a step of their own when the
    // model has a history), then pair, which makes the command's step for them, so that
    // one undo takes both back. When either fails the model is as before (what was
    // loaded is taken back) and failure is returned, else 0.
    int LoadAndPair(int failure, const std::function<ktElemList()>& load,
                    const std::function<void(const ktElemList&)>& pair);

    std::optional<ktElemList> targets_;
    std::optional<ktElemList> selection_;
    int changed_ = 0;
    int stepId_ = -1;
    std::optional<ktElemList> result_;

  private:
    // Cancels the step the command holds open, ignoring a second failure.
    void CancelOpenStep();
    // Takes back what a failed LoadAndPair left of the load: the steps closed so far, or
    // the shells by id in a model without a history.
    static void DropLoad(znModel* model, int steps, const std::vector<int>& loadedIds);

    // ---- element frames ----
  public:
    // The frame an element stands in (rows 0 to 2 its axes, row 3 its origin) and its
    // inverse. A shell keeps the world's axes at its box centre; a face, edge or vertex
    // takes its outward normal as z; a null element or any other kind gives identities.
    // Throws znErrInvMatrix when the element yields no usable frame (a zero normal sum).
    static int ElementFrame(const znElem* elem, znMatrix& frame, znMatrix& inverse);

  public:
    // ---- face shape ----
    // 1 when the face's outer loop turns the same way as its area normal at every corner
    // (a straight corner passes); 0 for a reflex corner, a side shorter than the distance
    // tolerance or a loop without area.
    static int IsConvexFace(const znFace* face);
};
