// What the readers and writers of the exchange formats share around the kernel: the
// guard of a read, the history bracket of a write, and the steps of rebuilding a shell
// from index runs over a point list (finding the face a run made, taking away the
// vertices a writer inserted, rounding a Zentrac shell as the read mode asks).
#pragma once

#include <vector>

#include "znArray.h"
#include "znAtData.h"
#include "znFace.h"
#include "znLoop.h"

class znCurve;
class znElem;
class znFace;
class znModel;
class znPoint;
class znShell;
class znVertex;

namespace znExchange {

// Everything a read changes outside its history step, and the step itself: taken when the
// read begins, given back unless the read commits. A failed read thus leaves the target
// as it was: the step is cancelled (a model without a history reads under a temporary
// one), the scene tables and current camera, which no step records, are put back from a
// copy, as are the model's tolerance and scale, the previous current model is current
// again, and a model the read made is deleted.
class ReadTransaction {
  public:
    ReadTransaction() = default;
    ~ReadTransaction() {
        if (!committed_) Rollback();
    }
    ReadTransaction(const ReadTransaction&) = delete;
    ReadTransaction& operator=(const ReadTransaction&) = delete;

    // Takes the target, or makes a model without a history, makes it current, raises its
    // tolerance to the file's precision (0.001 single, the distance tolerance double) for
    // the read and opens a cancellable step.
    znModel* Begin(znModel* target, bool doublePrecision);
    void CloseStep();
    // After the step: a model the read made keeps a history from here on unless
    // giveHistory is false.
    void Commit(bool giveHistory);

  private:
    // The model attributes a read may change that no history step records: the scene
    // tables and the current camera.
    class SceneSnapshot {
      public:
        void Take(const znModel& model);
        void Restore(znModel& model) const;

      private:
        static constexpr int kTables = 6;
        znAtDataPtr values_[kTables];
    };
    // The elements of a model that keep a tolerance of their own: its free curves and
    // its points. A read that raised the model's tolerance gives them the new one once it
    // has succeeded, as the tolerance's own setter would have.
    class OwnTolerances {
      public:
        void Collect(znModel& model);
        void Spread(double tolerance) const;

      private:
        std::vector<znCurve*> curves_;
        std::vector<znPoint*> points_;
    };

    void Rollback() noexcept;

    znModel* model_ = nullptr;
    znModel* previous_ = nullptr;
    bool made_ = false;
    bool stepOpen_ = false;
    bool committed_ = false;
    double tolerance_ = 0.0;
    double scale_ = 1.0;
    double elemTolerance_ = 0.0;
    double raisedTo_ = 0.0;
    SceneSnapshot scene_;
    OwnTolerances ownTolerances_;
};

// The history bracket of a build: the model current, and a mark inside a step that is
// open already or else a cancellable step of its own (under a temporary history when the
// model has none). Everything done inside is taken back when the bracket closes, or when
// it is left by an exception.
class WriteBracket {
  public:
    explicit WriteBracket(znModel* model);
    ~WriteBracket();
    WriteBracket(const WriteBracket&) = delete;
    WriteBracket& operator=(const WriteBracket&) = delete;

    void TakeBack();

  private:
    znModel* model_;
    znModel* previous_;
    int mark_ = 0;
    bool step_ = false;
};

// The face a shell's builder made for the loop of ix (indices into points, loops ended by
// a negative value) that starts at position, among the faces with a surface; null when no
// single face fits or an index names no point.
znFace* FindLoopFace(const znArray<int>& ix, int position, const znArray<znPoint*>& points);

// The vertices a writer inserted to keep edges apart go again, each joining the two edges
// that meet at it; indices name points. Every one is found and checked before the first
// goes, so that a list naming a vertex twice, or one that does not lie between two edges,
// is refused (znErrInvFormat with unit and line) with nothing removed.
void RemoveInsertedVertices(const std::vector<int>& indices, const znArray<znPoint*>& points,
                            const char* unit, int line);

// The loops of a face, its outer loop first, then the others in the face's order.
template <class Fn>
void ForEachLoop(const znFace* face, Fn&& fn) {
    const znLoop* outer = face->OuterLoop();
    if (outer != nullptr) fn(outer);
    for (const znLoop* loop = face->LoopRing(); loop != nullptr; loop = loop->Next()) {
        if (loop != outer) fn(loop);
    }
}

// A temporary int attribute of that name on the element, holding value.
void SetTemporaryInt(znElem* element, const char* name, int value);

// The shell's vertices sorted by position (x, then y, then z; ring order among equals):
// the order in which files number them.
std::vector<znVertex*> VerticesByPosition(znShell* shell);

// One pass of splitting the edges a file could not tell apart by their two end vertices:
// an edge closing on one vertex is split at both ends, and every edge of a pair of
// vertices that more than one edge joins (or one edge that makes a loop on its own) at
// its start. Each new vertex lies at an end of the curve it split and carries the
// temporary mark markName. The number of vertices made; repeat until it is 0.
int SplitAmbiguousEdges(znShell* shell, const char* markName);

// Rounds a Zentrac polygon shell as read mode 1 (in place) or 2 (a linked copy beside the
// hidden polygon shell) asks; other modes leave it.
void RoundZentracShell(znShell* shell, int mode);

}  // namespace znExchange
