#include "TopologyWorld.h"

#include <vector>

#include "znEdge.h"
#include "znElHash.h"
#include "znFace.h"
#include "znHalfEdge.h"
#include "znHistory.h"
#include "znLoop.h"
#include "znShell.h"
#include "znVertex.h"
// The level-0 history module's header lives beside its source.
#include "../../ZnBase0/history/znHstOp0.h"

namespace topo {

znBasic* Basic0Libraries::BasicModule(int level) {
    return this->level[level] ? new znBasic0 : nullptr;
}

znHstOp* HistoryOperations::CreateHstOp(int level) {
    return this->level[level] ? new znHstOp0 : nullptr;
}

znBasic0& Basic0() {
    return *dynamic_cast<znBasic0*>(zn_World->Basic());
}

znOpExec& Executors() {
    return *dynamic_cast<znOpExec*>(zn_World->Basic());
}

void DeleteShells(znModel* model) {
    znHistory::Delete(model);
    znElHash* table = model->ElementTable();
    while (znShell* shell = model->FirstShell()) {
        while (znFace* face = shell->FaceRing()) {
            while (znLoop* loop = face->LoopRing()) {
                std::vector<znHalfEdge*> hes;
                if (znHalfEdge* first = loop->FirstHalfEdge()) {
                    znHalfEdge* h = first;
                    do {
                        hes.push_back(h);
                        h = h->Next();
                    } while (h != nullptr && h != first);
                }
                for (znHalfEdge* h : hes) {
                    table->Remove(h);
                    delete h;
                }
                table->Remove(loop);
                delete loop;
            }
            table->Remove(face);
            delete face;
        }
        while (znEdge* edge = shell->EdgeRing()) {
            table->Remove(edge);
            delete edge;
        }
        while (znVertex* vertex = shell->VertexRing()) {
            table->Remove(vertex);
            delete vertex;
        }
        table->Remove(shell);
        delete shell;
    }
}

void OpenStep(znModel* model) {
    zn_World->HistoryOps()->Open(model, 0);
}

void CloseStep(znModel* model) {
    zn_World->HistoryOps()->Close(model);
}

void UndoStep(znModel* model) {
    zn_World->HistoryOps()->Undo(model);
}

void RedoStep(znModel* model) {
    zn_World->HistoryOps()->Redo(model);
}

}  // namespace topo
