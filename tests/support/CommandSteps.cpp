#include "CommandSteps.h"

#include <cstdint>
#include <vector>

#include "Invariants.h"
#include "ktEditCommands.h"
#include "ktFileCommands.h"
#include "znAtData.h"
#include "znError.h"
#include "znEuler.h"
#include "znHalfEdge.h"
#include "znModel.h"
#include "znShape.h"
#include "znShell.h"
#include "znVertex.h"
#include "znWorld.h"

namespace cmdsteps {

namespace {

// {role, partner}; empty without "S$PairShell" of that form.
std::vector<int> PairOf(const znShell& shell) {
    const znAtDataPtr value = shell.GetAttr(ktModelingCommand::kPairShell);
    if (!value || value->ValueType() != 1 || value->Count() != 2) return {};
    const auto* v = static_cast<const std::int32_t*>(value->Data());
    return {v[0], v[1]};
}

int Valence(const znVertex* v) {
    const znHalfEdge* first = v->HalfEdge();
    if (first == nullptr || first->Edge() == nullptr) return 0;
    int n = 0;
    const znHalfEdge* h = first;
    do {
        ++n;
        h = h->Mate()->Next();
    } while (h != first && n <= 1000000);
    return n;
}

std::vector<int> Valences(const znShell& shell) {
    std::vector<int> valences;
    for (const znVertex* v = shell.VertexRing(); v != nullptr; v = v->Next())
        valences.push_back(Valence(v));
    return valences;
}

int ShapeKind(const znShell& shell) {
    const znSs* shape = shell.SurfaceSet();
    return shape != nullptr ? shape->ShapeKind() : -1;
}

}  // namespace

std::string PairFaults(const znModel& model) {
    std::string faults;
    const auto fault = [&](const znShell* s, const std::string& what) {
        faults += "shell " + std::to_string(s->Id()) + ": " + what + "\n";
    };
    const znArray<znShell*> shells = model.GetShells();
    for (int i = 0; i < shells.Size(); ++i) {
        const znShell* s = shells[i];
        const std::vector<int> pair = PairOf(*s);
        if (pair.empty() || pair[1] < 0) continue;
        const znShell* other = model.FindShell(pair[1]);
        if (pair[0] == 1) {
            const std::vector<int> back = other != nullptr ? PairOf(*other) : std::vector<int>();
            if (back != std::vector<int>{0, s->Id()})
                fault(s, "a rounded shell its polygon shell does not name");
            continue;
        }
        if (other == nullptr) continue;
        if (PairOf(*other) != std::vector<int>{1, s->Id()}) {
            fault(s, "names a partner that does not name it back");
        } else if (ShapeKind(*s) != 0 || ShapeKind(*other) != 1) {
            fault(s, "a pair of shapes of kinds " + std::to_string(ShapeKind(*s)) + " and " +
                         std::to_string(ShapeKind(*other)));
        } else if (Valences(*s) != Valences(*other)) {
            fault(s, "its rings differ from its rounded partner's");
        }
    }
    return faults;
}

int Save(const std::string& path) {
    hmMCmdWriteModel c;
    c.Init();
    c.SetFileName(path.c_str());
    return c.Execute();
}

std::string ReloadFaults(const std::string& path) {
    znModel* read = nullptr;
    try {
        read = zn_World->Euler()->LoadModel(path.c_str(), nullptr, nullptr);
    } catch (const znError&) {
        return "the saved file does not read back";
    }
    if (read == nullptr) return "the saved file reads as no model";
    std::string faults = topo::CheckInvariants(*read);
    zn_World->Euler()->DeleteModel(read, nullptr);
    return faults.empty() ? faults : "the file read back: " + faults;
}

std::string SaveFaults(const std::string& path) {
    const int status = Save(path);
    if (status != 0) return "Save gave status " + std::to_string(status);
    return ReloadFaults(path);
}

int Undo() {
    return Run<miMCmdUndo>();
}

}  // namespace cmdsteps
