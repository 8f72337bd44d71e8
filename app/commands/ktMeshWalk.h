// What the commands that edit the half-edge structure share: walks round vertices and
// loops, new points, the edit bracket, and a selection that survives the edits of its
// own run.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ktModelingCommand.h"
#include "znModuleAccess.h"

class znHalfEdge;
class znPoint;
class znVector;
class znVertex;

namespace ktmesh {

// A free 3D point at the position, made by the world's point library with tolerance 0.
znPoint PointAt(const znVector& position);

// The half-edges leaving the vertex, going round it from its own half-edge (the next one
// after h is next(mate(h))); none for a vertex without an edge.
std::vector<znHalfEdge*> Spokes(const znVertex* vertex);
// The number of edges at the vertex, counted the same way.
int Degree(const znVertex* vertex);
// The number of half-edges in h's loop.
int LoopLength(const znHalfEdge* h);

// Opens the command's step, links the pairs and takes the targets' rounded partners off.
// 0, or 11 with nothing opened when there is no current model.
int BeginEdit(ktModelingCommand& command);
// New partners for the targets (re-rounded when asked) and the pairs unlinked; the step
// stays open for the command to close or take back.
void EndPairs(ktModelingCommand& command, bool reround);

// The selected elements by kind and id. An edit can remove a selected element that the
// same run reaches later (a vertex of a filled crease, an edge selected twice); looked up
// again by id it is found missing instead of being used after it was freed.
class LiveSelection {
  public:
    explicit LiveSelection(const ktElemList* selection);
    int Size() const { return static_cast<int>(keys_.size()); }
    int Kind(int i) const { return keys_[static_cast<std::size_t>(i)].first; }
    // The element as it is now in the current model; null when it is gone.
    znElem* At(int i) const;

  private:
    std::vector<std::pair<int, int>> keys_;
};

}  // namespace ktmesh

// A menu command of this family: its debug text names its class and the scene.
class ktMeshCommand : public ktModelingCommand {
  public:
    const char* DebugString() override;

  protected:
    explicit ktMeshCommand(const char* className) : className_(className) {}

  private:
    const char* className_;
};

// One whose run collects elements in its result list, handed on as the next selection.
class ktResultCommand : public ktMeshCommand {
  public:
    // The base's, with a new empty result list.
    int Init() override;
    // A copy of the result list; none when it is empty.
    std::optional<ktElemList> GetSelection() const override;

  protected:
    using ktMeshCommand::ktMeshCommand;
};
