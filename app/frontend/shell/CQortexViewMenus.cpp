// The view's handlers that run no command object: select all, cutting shells apart along
// edges, and the two hidden shape functions behind the unlock sequence.
#include <algorithm>
#include <cmath>
#include <set>

#include "CQortexView.h"
#include "ktStatus.h"
#include "znAtData.h"
#include "znBox.h"
#include "znCsOp.h"
#include "znEdge.h"
#include "znEuler.h"
#include "znFace.h"
#include "znHalfEdge.h"
#include "znHistory.h"
#include "znHstOp.h"
#include "znLoop.h"
#include "znMatrix.h"
#include "znModel.h"
#include "znModuleAccess.h"
#include "znShell.h"
#include "znShape.h"
#include "znSsOp.h"
#include "znSurface.h"
#include "znVertex.h"
#include "znWorld.h"

namespace {

// The status whose text reports a failed kernel edit.
constexpr int kKernelFailure = 2;

// A bare command lends its step bracket and guard to the edits that have no command.
class ktKernelStep : public ktModelingCommand {
  public:
    int Run(const std::function<void()>& work) {
        Init();
        return RunGuarded(kKernelFailure, [&] {
            OpenHistoryStep();
            work();
            CloseHistoryStep();
            return 0;
        });
    }
    using ktModelingCommand::GetFrameMatrix;
};

}  // namespace

void CQortexView::RunKernelStep(const std::function<void()>& work) {
    ktKernelStep step;
    if (step.Run(work) != 0) roles_.messages.Show(ktStatusMessage(kKernelFailure), platform::MessageIcon::Stop);
}

void CQortexView::OnSelectAll() {
    m_pSelectCommand->Clear();
    m_pSelectCommand->SelectAll();
    for (int mode = kShell; mode <= kVertex; ++mode) {
        if (SelectCommandOf(mode) == m_pSelectCommand) SetModeMark(mode);
    }
    UpdateCommandStates();
    roles_.window.Invalidate();
    ShowStatus(m_pSelectCommand);
}

// ---- separating along edges ---------------------------------------------------------------

void CQortexView::OnSeparateShell() {
    std::optional<ktElemList> list = m_pSelectCommand->GetSelection();
    if (m_pSelectCommand != commands_.edgeSelect.get() || !list || list->empty()) return;
    if (CurrentModel() == nullptr) return;
    RunKernelStep([&] {
        znEuler& euler = *zn_World->Euler();
        // Ids, not pointers: the faces move between shells and their shells are killed.
        std::set<int> gathered;
        znArray<znSurface*> surfaces;
        for (znElem* elem : *list) {
            auto* edge = static_cast<znEdge*>(elem);
            znHalfEdge* h = edge->FirstHalfEdge();
            if (h == nullptr) continue;
            // A second edge beside the selected one, with a face of two sides between them.
            euler.Mef(h->Next(), h, nullptr);
            znFace* face = h->Loop()->Face();
            gathered.insert(face->Id());
            surfaces.Append(face->Surface());
        }
        zn_World->SurfaceShapeOps()->SeparateFaces(surfaces, 0);
        // The separation left the two-sided faces together in shells of their own.
        std::vector<znShell*> doomed;
        for (znShell* shell = CurrentModel()->FirstShell(); shell != nullptr; shell = shell->Next()) {
            for (znFace* face = shell->FaceRing(); face != nullptr; face = face->Next()) {
                if (gathered.count(face->Id()) != 0) {
                    doomed.push_back(shell);
                    break;
                }
            }
        }
        for (znShell* shell : doomed) euler.KillShell(shell);
    });
    m_pSelectCommand->Clear();
    scene_.RequestRedraw(1, 1);
    roles_.window.Invalidate();
}

// ---- the hidden keys ----------------------------------------------------------------------

void CQortexView::CloseOpenStep() {
    znModel* model = CurrentModel();
    if (model == nullptr || model->History() == nullptr) return;
    if (model->History()->State() == znHistory::kOpen) zn_World->HistoryOps()->Close(model);
}

void CQortexView::OnKeyDown(int key) {
    if (m_nUnlockProgress < kUnlocked) {
        if ((key & 0xFF) == kUnlockKeys[m_nUnlockProgress]) {
            if (++m_nUnlockProgress == 6) {
                roles_.messages.Show(
                    "以下の機能が有効になりました\n・SPACE & [1234]\n"
                    "　形状をサイズ [1234] の直方体に収まるように変形します．\n"
                    "　形状に Gregory シェルが含まれていてはいけません．\n・SPACE & [XYZ]\n"
                    "　選択されているシェルの鏡像を作成します．\n"
                    "　基準となる面は法線方向が [XYZ] の平面です．\n"
                    "　形状に Gregory シェルが含まれていてはいけません．\n",
                    platform::MessageIcon::Information);
                m_nUnlockProgress = kUnlocked;
            }
        } else {
            m_nUnlockProgress = 0;
        }
        return;
    }
    if (!roles_.keys.Held(platform::KeyState::Space)) return;
    if (key >= '1' && key <= '4') {
        ktSCmdShell all;
        all.SelectAll();
        const std::optional<ktElemList> shells = all.GetSelection();
        // The shape functions are steps of the document like any command's.
        RunWatched([&] { FitShellsToBox(shells ? &*shells : nullptr, key - '0'); });
    } else if (key == 'X' || key == 'Y' || key == 'Z') {
        if (m_nMode == kShell) {
            const std::optional<ktElemList> shells = commands_.shellSelect->GetSelection();
            RunWatched([&] { MirrorShells(shells ? &*shells : nullptr, key); });
        }
    } else {
        return;
    }
    scene_.RequestRedraw(1, 1);
    roles_.window.Invalidate();
}

void CQortexView::FitShellsToBox(const ktElemList* shells, double size) {
    EndToolDrag();
    CloseOpenStep();
    if (shells == nullptr || shells->empty()) return;
    // The box the user sees: a shell in groups where its placement puts it.
    znBox box;
    bool any = false;
    for (std::size_t i = 0; i < shells->size(); ++i) {
        const auto* shell = static_cast<const znShell*>((*shells)[i]);
        const ktPlacement placed = ktPlacements(shell).front();
        if (placed.matrix.IsIdentity(0.0) != 0 || shell->VertexRing() == nullptr) {
            znBox one;
            shell->GetBox(one, 0);
            if (!any) box = one;
            box.Add(one.Min());
            box.Add(one.Max());
            any = true;
            continue;
        }
        for (const znVertex* v = shell->VertexRing(); v != nullptr; v = v->Next()) {
            const znVector p = v->Position() * placed.matrix;
            if (!any) box = znBox::FromPoints(p, p, znBox::kSpace3D);
            box.Add(p);
            any = true;
        }
    }
    const znVector lo = box.Min();
    const znVector hi = box.Max();
    const znVector offset(-(lo.GetX() + hi.GetX()) / 2, -(lo.GetY() + hi.GetY()) / 2, -lo.GetZ());
    const double extent =
        std::max({std::fabs(hi.GetX() - lo.GetX()), std::fabs(hi.GetY() - lo.GetY()), std::fabs(hi.GetZ() - lo.GetZ())});
    // A box of no extent has no scale that fits it.
    if (!(extent > 0.0)) return;
    const double factor = size / extent;
    RunKernelStep([&] {
        znSsOp& ops = *zn_World->SurfaceShapeOps();
        for (znElem* elem : *shells) {
            znSs* shape = static_cast<znShell*>(elem)->SurfaceSet();
            // (p M + offset) factor, carried back by the inverse placement, is p scaled by
            // the factor after a move of ((t + offset) - t / factor) through the inverse's
            // linear part, t the placement's translation.
            const ktPlacement placed = ktPlacements(static_cast<znShell*>(elem)).front();
            znVector move = offset;
            if (placed.matrix.IsIdentity(0.0) == 0) {
                const znVector origin(0.0, 0.0, 0.0);
                const znVector t = origin * placed.matrix;
                move = (t + offset - t * (1.0 / factor)) * placed.inverse - origin * placed.inverse;
            }
            ops.MoveShell(shape, move);
            ops.ScaleShell(shape, znVector(0.0, 0.0, 0.0), factor);
        }
    });
}

void CQortexView::MirrorShells(const ktElemList* shells, int key) {
    EndToolDrag();
    CloseOpenStep();
    if (shells == nullptr || shells->empty()) return;
    ktKernelStep step;
    RunKernelStep([&] {
        znMatrix frame, inverse;
        step.GetFrameMatrix(frame, inverse);
        const znVector axis(key == 'X' ? 1.0 : 0.0, key == 'Y' ? 1.0 : 0.0, key == 'Z' ? 1.0 : 0.0);
        const znVector point = znVector(0.0, 0.0, 0.0) * frame;
        const znVector normal = axis * frame - point;
        znEuler& euler = *zn_World->Euler();
        for (znElem* elem : *shells) {
            znShell* copy = euler.CopyShell(static_cast<znShell*>(elem));
            // A copy is a plain polygon shell: it must not claim the original's partner.
            if (copy->GetAttr(ktModelingCommand::kPairShell)) copy->RemoveAttr(ktModelingCommand::kPairShell, 0);
            euler.MirrorShell(copy, point, normal);
        }
    });
}
