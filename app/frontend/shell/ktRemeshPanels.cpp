#include "ktRemeshPanels.h"

#include <cstdio>

#include "CQortexDoc.h"
#include "CQortexView.h"
#include "awMCmdQuadrilateral.h"
#include "hlQemParams.h"
#include "hlRefTopology.h"
#include "ktScene.h"
#include "ktSelectCommand.h"
#include "ktStatus.h"
#include "znModel.h"
#include "znShell.h"
#include "znWorld.h"

namespace {

// The text the dialogs have always shown for a target above the current count.
constexpr const char* kCountMistake = "稜線数の入力ミスです";
constexpr const char* kNotAShell = "選択された要素がシェルではありません";
constexpr const char* kNotAnEdge = "選択された要素がエッジではありません";
// The status text of a pass that stopped before its target, with the count it reached.
constexpr const char* kStoppedEarly = "縮約できる辺が残っていないため、頂点数 %d で止まりました";

using At = hlAttrAccessor;

}  // namespace

// ---- shared ---------------------------------------------------------------------------

std::optional<ktElemList> ktRemeshPanel::SelectionOf(const ktSelectCommand* select) {
    return select != nullptr ? select->GetSelection() : std::nullopt;
}

std::optional<ktElemList> ktRemeshPanel::Selection() const { return SelectionOf(select_); }

void ktRemeshPanel::Redraw() {
    if (scene_ != nullptr) scene_->RequestRedraw(1, 1);
    roles_.window.Invalidate();
}

void ktRemeshPanel::Changed() {
    Redraw();
    if (doc_ != nullptr) doc_->SetModifiedFlag(true);
}

void ktRemeshPanel::ApplyResult(const std::optional<ktElemList>& list) {
    if (select_ != nullptr) select_->Set(list ? &*list : nullptr);
    Changed();
}

void ktRemeshPanel::Show(const std::string& text) const { roles_.messages.Show(text, platform::MessageIcon::Stop); }

int ktRemeshPanel::RunCommand(ktModelingCommand& command) {
    const platform::WaitCursorScope wait(roles_.wait);
    command.Init();
    const std::optional<ktElemList> selection = Selection();
    command.SetSelection(selection ? &*selection : nullptr);
    const int status = command.Execute();
    if (status != 0) Show(ktStatusMessage(command.GetStatus()));
    return status;
}

int ktRemeshPanel::Collapse(hlMCmdReduction& reduction, int count) {
    const platform::WaitCursorScope wait(roles_.wait);
    bool stopped = false;
    const int status = reduction.RunPass([&] {
        for (int i = 0; i < count; ++i) {
            if (!reduction.CollapseMinEdge()) {
                stopped = true;
                break;
            }
        }
    });
    if (status != 0) {
        Show(ktStatusMessage(reduction.GetStatus()));
    } else if (stopped) {
        char text[128];
        std::snprintf(text, sizeof text, kStoppedEarly, reduction.GetVertexCount());
        roles_.window.SetStatusText(text);
    }
    return status;
}

ktRemeshPanel::Counts ktRemeshPanel::SelectedCounts() const {
    Counts counts;
    const std::optional<ktElemList> selection = Selection();
    if (!selection) return counts;
    for (const znElem* elem : *selection) {
        if (elem == nullptr || elem->Type() != ZN_KIND_SHELL || At().HasAttr(elem, At::kSPrecision)) continue;
        const auto* shell = static_cast<const znShell*>(elem);
        counts.vertices += hlRefTopology::CountVOnS(shell);
        counts.polygons += hlRefTopology::CountRealFOnS(shell);
    }
    return counts;
}

bool ktQueueStamp::Fresh() {
    if (at_ && at_->ModelChanged()) at_.reset();
    return at_.has_value();
}

// ---- Reduction ----------------------------------------------------------------------

ktReductionPanel::ktReductionPanel(ktPanelRoles roles)
    : ktRemeshPanel(roles), initialisation_(roles.messages), reduction_(roles.messages) {}

void ktReductionPanel::Reset() {
    ShowSelectedCounts();
    initializeEnabled = true;
    startEnabled = false;
    targetEnabled = false;
}

void ktReductionPanel::ShowSelectedCounts() {
    const Counts counts = SelectedCounts();
    fields.currentVertices = fields.targetVertices = counts.vertices;
    fields.currentPolygons = counts.polygons;
}

void ktReductionPanel::OnInitialize() {
    // Whatever queue there was no longer matches the parameters once this one runs.
    stamp_.Drop();
    Refresh();
    // A failed initialisation leaves shells without parameters: no reduction then.
    if (RunCommand(initialisation_) != 0) return;
    ApplyResult(initialisation_.GetSelection());
    if (RunCommand(reduction_) != 0) return;
    fields.currentVertices = fields.targetVertices = reduction_.GetVertexCount();
    fields.currentPolygons = reduction_.GetFaceCount();
    ApplyResult(reduction_.GetSelection());
    stamp_.Take();
    initializeEnabled = false;
    startEnabled = true;
    targetEnabled = true;
}

void ktReductionPanel::Refresh() {
    if (stamp_.Fresh()) return;
    startEnabled = false;
    targetEnabled = false;
    initializeEnabled = true;
    ShowSelectedCounts();
}

void ktReductionPanel::OnStart() {
    startEnabled = false;
    // The queue was built on another model: it serves no longer.
    Refresh();
    if (!stamp_.Fresh()) return;
    if (fields.currentVertices < fields.targetVertices) {
        Show(kCountMistake);
        return;
    }
    const int status = Collapse(reduction_, fields.currentVertices - fields.targetVertices);
    fields.currentVertices = fields.targetVertices = reduction_.GetVertexCount();
    fields.currentPolygons = reduction_.GetFaceCount();
    if (status != 0) {
        // The pass was taken back with the queue: only Initialize can go on.
        stamp_.Drop();
        Refresh();
        Redraw();
        return;
    }
    ApplyResult(reduction_.GetSelection());
    stamp_.Take();
    startEnabled = true;
}

// ---- Remodeling ---------------------------------------------------------------------

ktRemodelingPanel::ktRemodelingPanel(ktPanelRoles roles)
    : ktRemeshPanel(roles), reduction_(roles.messages), initialisation_(roles.messages) {}

void ktRemodelingPanel::Reset() { qemMode = true; }

void ktRemodelingPanel::Refresh() {
    if (stamp_.Fresh()) return;
    fittingEnabled = false;
    quadrilateralEnabled = false;
    const Counts counts = SelectedCounts();
    fields.vertexPrev = fields.vertexAfter = counts.vertices;
    fields.faceAfter = counts.polygons;
}

void ktRemodelingPanel::OnInitialize() {
    stamp_.Drop();
    Refresh();
    if (RunCommand(initialisation_) != 0) return;
    ApplyResult(initialisation_.GetSelection());
    if (RunCommand(reduction_) != 0) return;
    fields.vertexPrev = fields.vertexAfter = reduction_.GetVertexCount();
    fields.faceAfter = reduction_.GetFaceCount();
    fields.currentMinQem = reduction_.TopKey();
    fields.remainingTriangles = reduction_.GetFaceCount();
    fields.debugInfo = reduction_.LiveCount();
    ApplyResult(reduction_.GetSelection());
    stamp_.Take();
    fittingEnabled = true;
    quadrilateralEnabled = true;
}

void ktRemodelingPanel::ShowQueue() {
    reduction_.PopNegativeKeys();
    fields.currentMinQem = fields.minQemThreshold = reduction_.TopKey();
    fields.debugInfo = reduction_.LiveCount();
}

void ktRemodelingPanel::OnFitting() {
    fittingEnabled = false;
    Refresh();
    if (!stamp_.Fresh()) return;
    if (fields.vertexPrev < fields.vertexAfter) {
        Show(kCountMistake);
        return;
    }
    const int status = Collapse(reduction_, fields.vertexPrev - fields.vertexAfter);
    fields.vertexPrev = fields.vertexAfter = reduction_.GetVertexCount();
    fields.faceAfter = reduction_.GetFaceCount();
    if (status != 0) {
        // The pass was taken back: the model is as it was, only drawn again.
        stamp_.Drop();
        Refresh();
        Redraw();
        return;
    }
    ShowQueue();
    fields.remainingTriangles = reduction_.GetFaceCount();
    ApplyResult(reduction_.GetSelection());
    stamp_.Take();
    fittingEnabled = true;
    focusQuadrilateral = true;
    char text[16];
    std::snprintf(text, sizeof text, "%d", fields.remainingTriangles);
    countText = text;
}

void ktRemodelingPanel::OnQuadrilateral() {
    quadrilateralEnabled = false;
    Refresh();
    if (!stamp_.Fresh()) return;
    hlEdgeQueue& queue = reduction_.Queue();
    const double right = fields.rightAngleThreshold;
    const double acute = fields.acuteAngleThreshold;
    int status = 0;
    {
        const platform::WaitCursorScope wait(roles_.wait);
        status = reduction_.RunPass([&] {
            if (qemMode) {
                while (!queue.heap.Empty() && reduction_.TopKey() < fields.minQemThreshold)
                    awMCmdQuadrilateral::QuadStep(queue, right, acute);
                return;
            }
            // Every shell of the model: the queue holds the edges of all the shells being
            // reduced, so a step counted for one shell may merge triangles of another.
            const znModel* model = zn_World->CurrentModel();
            const znArray<znShell*> shells = model != nullptr ? model->GetShells() : znArray<znShell*>();
            for (int s = 0; s < shells.Size(); ++s) {
                int triangles = awMCmdQuadrilateral::CountTriangles(shells[s]);
                while (triangles > fields.remainingTriangles && !queue.heap.Empty()) {
                    if (awMCmdQuadrilateral::QuadStep(queue, right, acute) == 0) triangles -= 2;
                }
            }
        });
    }
    if (status != 0) {
        Show(ktStatusMessage(reduction_.GetStatus()));
        // The pass was taken back: the model is as it was, only drawn again.
        stamp_.Drop();
        Refresh();
        Redraw();
        return;
    }
    ShowQueue();
    Changed();
    stamp_.Take();
    quadrilateralEnabled = true;
}

// ---- precision and Character Input --------------------------------------------------

namespace {

// "S#Precision" on the last of the shells; false, with nothing written, when the last
// element is not a shell.
bool MarkLastShell(const ktElemList& selection, double value) {
    znElem* last = selection.back();
    if (last == nullptr || last->Type() != ZN_KIND_SHELL) return false;
    At().SetRealAttr(last, At::kSPrecision, value);
    return true;
}

}  // namespace

void ktPrecisionPanel::OnSet() {
    const std::optional<ktElemList> selection = Selection();
    if (!selection || selection->empty()) return;
    if (!MarkLastShell(*selection, precisionValue)) Show(kNotAShell);
}

void ktCharInputPanel::OnSet() {
    if (mode == Mode::kPolyline) {
        const std::optional<ktElemList> edges = Selection();
        if (!edges || edges->empty()) return;
        if (edges->back() == nullptr || edges->back()->Type() != ZN_KIND_EDGE) {
            Show(kNotAnEdge);
            return;
        }
        for (znElem* edge : *edges) {
            if (edge != nullptr) At().SetRealAttr(edge, At::kEPrecision, qemValue);
        }
    } else if (mode == Mode::kRegionShell) {
        const std::optional<ktElemList> shells = SelectionOf(shells_);
        if (!shells || shells->empty()) return;
        if (!MarkLastShell(*shells, qemValue)) Show(kNotAShell);
    }
}
