#include "ktMeshWalk.h"

#include <string>

#include "ktCommandText.h"

#include "znElHash.h"
#include "znEuler.h"
#include "znHalfEdge.h"
#include "znModel.h"
#include "znModuleAccess.h"
#include "znPoint.h"
#include "znPtLib.h"
#include "znVertex.h"
#include "znWorld.h"

namespace ktmesh {

znPoint PointAt(const znVector& position) {
    return zn_World->PointLibrary()->MakePoint3(position.GetX(), position.GetY(), position.GetZ(),
                                                0.0);
}

std::vector<znHalfEdge*> Spokes(const znVertex* vertex) {
    std::vector<znHalfEdge*> spokes;
    znHalfEdge* first = vertex != nullptr ? vertex->HalfEdge() : nullptr;
    if (first == nullptr || first->Edge() == nullptr) return spokes;
    znHalfEdge* h = first;
    do {
        spokes.push_back(h);
        h = h->Mate()->Next();
    } while (h != first);
    return spokes;
}

int Degree(const znVertex* vertex) {
    return static_cast<int>(Spokes(vertex).size());
}

int LoopLength(const znHalfEdge* h) {
    int n = 0;
    const znHalfEdge* x = h;
    do {
        ++n;
        x = x->Next();
    } while (x != h);
    return n;
}

int BeginEdit(ktModelingCommand& command) {
    if (command.OpenHistoryStep() == 11) return 11;
    command.LinkPairShells();
    command.RemovePairShells();
    return 0;
}

void EndPairs(ktModelingCommand& command, bool reround) {
    // The targets were gathered before the edit: the selection may name elements it
    // removed.
    command.MakePairShells(0);
    if (reround) command.ReroundPairShells();
    command.UnlinkPairShells();
}

LiveSelection::LiveSelection(const ktElemList* selection) {
    if (selection == nullptr) return;
    for (znElem* elem : *selection) {
        if (elem != nullptr) keys_.emplace_back(elem->Type(), elem->Id());
    }
}

znElem* LiveSelection::At(int i) const {
    const znModel* model = zn_World->CurrentModel();
    if (model == nullptr || model->ElementTable() == nullptr) return nullptr;
    const auto& key = keys_[static_cast<std::size_t>(i)];
    return model->ElementTable()->Find(key.first, key.second);
}

}  // namespace ktmesh

const char* ktMeshCommand::DebugString() {
    return SetDebugText(std::string(className_) + " : scene = " + ktSceneText(scene_));
}

int ktResultCommand::Init() {
    ktModelingCommand::Init();
    result_.emplace();
    return 0;
}

std::optional<ktElemList> ktResultCommand::GetSelection() const {
    if (!result_ || result_->empty()) return std::nullopt;
    return result_;
}
