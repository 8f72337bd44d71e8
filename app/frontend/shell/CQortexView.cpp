#include "CQortexView.h"

#include <utility>

#include "CQortexDoc.h"
#include "ktFrameCommands.h"
#include "ktModelState.h"
#include "ktModelingCommand.h"
#include "ktSelectCommand.h"
#include "ktStatus.h"
#include "ktViewCommand.h"
#include "znArray.h"

namespace {

// The status whose text reports a command that failed in a way it did not foresee.
constexpr int kEscapedFailure = 2;

template <class T, class Standard>
void Fill(std::unique_ptr<T>& slot) {
    if (!slot) slot = std::make_unique<Standard>();
}

}  // namespace

CQortexView::CQortexView(CQortexDoc& doc, ktViewRoles roles, Commands commands)
    : doc_(doc), roles_(roles), commands_(std::move(commands)) {
    Fill<ktViewCommand, hmVCmdRotate>(commands_.rotateView);
    Fill<ktViewCommand, hmVCmdMove>(commands_.moveView);
    Fill<ktViewCommand, hmVCmdZoom>(commands_.zoomView);
    Fill<ktSelectCommand, ktSCmdFace>(commands_.faceSelect);
    Fill<ktSelectCommand, ktSCmdEdge>(commands_.edgeSelect);
    Fill<ktSelectCommand, ktSCmdVertex>(commands_.vertexSelect);
    Fill<ktSelectCommand, ktSCmdShell>(commands_.shellSelect);
    m_pSelectCommand = commands_.shellSelect.get();
    m_pViewCommand = commands_.rotateView.get();
    m_pTool = commands_.moveTool.get();

    for (ktCommand* command :
         {static_cast<ktCommand*>(commands_.rotateView.get()), static_cast<ktCommand*>(commands_.moveView.get()),
          static_cast<ktCommand*>(commands_.zoomView.get()), static_cast<ktCommand*>(commands_.shellSelect.get()),
          static_cast<ktCommand*>(commands_.faceSelect.get()), static_cast<ktCommand*>(commands_.edgeSelect.get()),
          static_cast<ktCommand*>(commands_.vertexSelect.get()), static_cast<ktCommand*>(commands_.moveTool.get()),
          static_cast<ktCommand*>(commands_.rotateTool.get()), static_cast<ktCommand*>(commands_.zoomTool.get()),
          static_cast<ktCommand*>(commands_.liftFaceTool.get())}) {
        if (command != nullptr) command->SetScene(&scene_);
    }
    // The document reads files before the window shows: it needs the scene for its redraw
    // requests from the start.
    doc_.SetScene(&scene_);
    doc_.SetSelectCommand(m_pSelectCommand);
    doc_.SetModelReplacedHook([this] { ModelReplaced(); });
    // New, Open and Save must find the model outside any drag's step.
    doc_.SetCommandStartHook([this] { EndToolDrag(); });
}

CQortexView::~CQortexView() {
    doc_.SetCommandStartHook(nullptr);
    doc_.SetModelReplacedHook(nullptr);
    doc_.SetSelectCommand(nullptr);
    doc_.SetScene(nullptr);
}

ktSelectCommand* CQortexView::SelectCommandOf(int mode) const {
    switch (mode) {
        case kShell: return commands_.shellSelect.get();
        case kFace: return commands_.faceSelect.get();
        case kEdge: return commands_.edgeSelect.get();
        case kVertex: return commands_.vertexSelect.get();
        default: return nullptr;
    }
}

ktModelingCommand* CQortexView::ToolOf(int mode) const {
    switch (mode) {
        case kMove: return commands_.moveTool.get();
        case kRotate: return commands_.rotateTool.get();
        case kZoom: return commands_.zoomTool.get();
        case kLiftFace: return commands_.liftFaceTool.get();
        default: return nullptr;
    }
}

// ---- the window's life ------------------------------------------------------------------

void CQortexView::OnCreate(GlSurface* surface) {
    scene_.SetupPixelFormat(surface);
    // Every shell is drawn with the model's default material and one headlight.
    scene_.SetPlainMode(1);
}

void CQortexView::OnDestroy() {
    if (m_pAxesDrawable) scene_.RemoveDrawable(m_pAxesDrawable.get());
    if (m_pGridDrawable) scene_.RemoveDrawable(m_pGridDrawable.get());
    // A new context gets them again at its first paint.
    m_pAxesDrawable.reset();
    m_pGridDrawable.reset();
    scene_.ReleaseContext();
}

void CQortexView::OnSize(int width, int height) { scene_.SetViewport(0, 0, width, height); }

void CQortexView::OnDraw() {
    const int bits = (flags_.wireframe != 0 ? ktScene::kWire : 0) | (flags_.shading != 0 ? ktScene::kShade : 0) |
                     (flags_.vertexDisplay != 0 ? ktScene::kPoints : 0);
    // GL calls only with the context current.
    if (scene_.MakeCurrent(nullptr) != 0) return;
    const int pending = scene_.GetRedrawPending();
    scene_.Render(pending, bits);
    if (pending != 0) {
        const int kind = scene_.GetRedrawKind();
        if (kind == -1) ResetSelection();
        if (kind == -1 || kind == -2) {
            // Puts the normal cursor back after a long command.
            roles_.wait.Begin();
            roles_.wait.End();
        }
        scene_.RequestRedraw(0, 1);
    }

    m_pTempList = m_pSelectCommand->GetSelection();
    if (m_pTempList) {
        const znArray<znElem*> list(m_pTempList->data(), static_cast<std::int32_t>(m_pTempList->size()));
        scene_.DrawSelection(&list);
    }
    m_pTempList.reset();
    DrawTabletMarks();

    if (!m_pGridDrawable) {
        m_pGridDrawable = std::make_unique<ktGridDrawable>(&scene_);
        scene_.AddDrawable(m_pGridDrawable.get());
        m_pAxesDrawable = std::make_unique<ktAxesDrawable>(&scene_);
        scene_.AddDrawable(m_pAxesDrawable.get());
    }
    scene_.DrawOverlays();
    scene_.SwapBuffers();
}

// ---- the mouse ----------------------------------------------------------------------------

int CQortexView::ConstraintFlags() {
    const platform::KeyState& keys = roles_.keys;
    m_nDragFlags = 0;
    if (keys.Held(platform::KeyState::X))
        m_nDragFlags = 0x4;
    else if (keys.Held(platform::KeyState::Y))
        m_nDragFlags = 0x8;
    else if (keys.Held(platform::KeyState::Z))
        m_nDragFlags = 0x10;
    else if (keys.Shift())
        m_nDragFlags = 0x1;
    return m_nDragFlags;
}

void CQortexView::ShowStatus(const ktCommand* command) {
    if (command != nullptr) roles_.window.SetStatusText(ktStatusMessage(command->GetStatus()));
}

void CQortexView::ShowModeStatus() {
    if (m_nMode <= kVertex)
        ShowStatus(m_pSelectCommand);
    else
        ShowStatus(m_pTool);
}

void CQortexView::OnLButtonDown(int x, int y) {
    if (flags_.leftClick == 0) return;
    // A drag whose release never came must not be initialised inside its own step.
    EndToolDrag();
    if (m_nMode <= kVertex) {
        m_pSelectCommand->SetScene(&scene_);
        m_pSelectCommand->Start();
        m_pSelectCommand->ButtonDown(x, y, 0);
        m_pLeftPress = m_pSelectCommand;
        ShowStatus(m_pSelectCommand);
        return;
    }
    // Until the drag tools exist their modes take no clicks.
    if (m_pTool == nullptr) return;
    m_pTool->SetScene(&scene_);
    m_pTool->Init();
    m_pTool->Start();
    m_pTempList = m_pSelectCommand->GetSelection();
    m_pTool->SetSelection(m_pTempList ? &*m_pTempList : nullptr);
    m_pTempList.reset();
    m_pTool->ButtonDown(x, y, 0);
    m_pLeftPress = m_pTool;
    ShowStatus(m_pTool);
}

void CQortexView::OnLButtonUp(int x, int y) {
    if (flags_.leftClick == 0) return;
    // A release clicks only for the command its press went to: after a drag that a key
    // ended, the mode may be a selection mode that never saw the press.
    const ktCommand* const pressed = std::exchange(m_pLeftPress, nullptr);
    if (m_nMode <= kVertex) {
        if (pressed == m_pSelectCommand) {
            m_pSelectCommand->ButtonUp(x, y, 0);
            m_pTempList = m_pSelectCommand->Pick(1);
            if (m_pTempList && !m_pTempList->empty())
                m_pSelectCommand->Toggle(&*m_pTempList);
            else
                m_pSelectCommand->Clear();
            m_pTempList.reset();
            roles_.window.Invalidate();
        }
        ShowStatus(m_pSelectCommand);
    } else if (m_pTool != nullptr) {
        if (m_pTool->IsDragging() != 0) FinishToolDrag(Call::kRelease, x, y);
        ShowStatus(m_pTool);
    }
    UpdateCommandStates();
}

void CQortexView::OnRButtonDown(int x, int y) {
    m_pViewCommand->SetScene(&scene_);
    m_pViewCommand->Init();
    m_pViewCommand->Start();
    m_pViewCommand->ButtonDown(x, y, 0);
    ShowStatus(m_pViewCommand);
}

void CQortexView::OnRButtonUp(int x, int y) {
    m_pViewCommand->ButtonUp(x, y, 0);
    ShowModeStatus();
}

void CQortexView::OnMouseMove(int x, int y, bool leftDown, bool rightDown) {
    if (m_nMode <= kVertex) {
        ShowStatus(m_pSelectCommand);
    } else if (m_pTool != nullptr) {
        if (m_pTool->IsDragging() != 0) {
            if (leftDown) {
                m_pTool->Drag(x, y, ConstraintFlags());
                scene_.RequestRedraw(1, 1);
            } else {
                EndToolDrag();
            }
        }
        ShowStatus(m_pTool);
        roles_.window.Invalidate();
    }
    if (m_pViewCommand->IsDragging() != 0) {
        if (rightDown) {
            m_pViewCommand->Drag(x, y, ConstraintFlags());
            roles_.window.Invalidate();
            ShowStatus(m_pViewCommand);
        } else {
            m_pViewCommand->Cancel();
            m_pViewCommand->Start();
        }
    }
}

// ---- commands -----------------------------------------------------------------------------

int CQortexView::RunCommand(ktModelingCommand* command, int execute, int x, int y) {
    if (execute == 0) return Run(command, Call::kRelease, x, y);
    EndToolDrag();
    return Run(command, Call::kExecute, x, y);
}

void CQortexView::RunWatched(const std::function<void()>& action) {
    const ktModelPosition before = ktModelPosition::Now();
    action();
    if (before.ModelChanged()) doc_.SetModifiedFlag(true);
}

int CQortexView::Run(ktModelingCommand* command, Call call, int x, int y) {
    int r = 0;
    // A command that reports a failure, or a drag whose tool says it changed nothing, may
    // still have left a change.
    RunWatched([&] { r = RunCommandObject(command, call, x, y); });
    return r;
}

int CQortexView::RunCommandObject(ktModelingCommand* command, Call call, int x, int y) {
    platform::WaitCursorScope wait(roles_.wait);
    int r = 0;
    try {
        switch (call) {
            case Call::kExecute: r = command->Execute(); break;
            case Call::kRelease: r = command->ButtonUp(x, y, 0); break;
            case Call::kCancel: r = command->Cancel(); break;
        }
    } catch (...) {
        // The commands guard their own work; whatever still gets here must not take the
        // program down nor leave the model inside a step.
        try {
            command->UnlinkPairShells();
        } catch (...) {
        }
        try {
            command->RollBackStep();
        } catch (...) {
        }
        // A drag whose end escaped is over all the same: its step went with the roll-back,
        // and no further step of it may run outside one.
        if (command->IsDragging() != 0) command->Init();
        roles_.messages.Show(ktStatusMessage(kEscapedFailure), platform::MessageIcon::Stop);
        return kEscapedFailure;
    }
    if (r != 0) {
        roles_.messages.Show(ktStatusMessage(command->GetStatus()), platform::MessageIcon::Stop);
        return r;
    }
    // The end of a drag that left a step is a change of the document like a command's.
    const bool execute = call == Call::kExecute;
    if (!execute && command->IsChanged() == 0) return r;
    const std::optional<ktElemList> result = command->GetSelection();
    m_pSelectCommand->Set(result ? &*result : nullptr);
    scene_.RequestRedraw(1, execute ? -2 : 1);
    roles_.window.Invalidate();
    doc_.SetModifiedFlag(true);
    return r;
}

void CQortexView::FinishToolDrag(Call call, int x, int y) {
    m_pLeftPress = nullptr;
    Run(m_pTool, call, x, y);
    // The lifted faces are selected in face selection, however the lift ended.
    if (m_nMode == kLiftFace) {
        m_nMode = kFace;
        SetModeMark(kFace);
    }
}

void CQortexView::EndToolDrag() {
    m_pLeftPress = nullptr;
    if (m_pTool == nullptr || m_pTool->IsDragging() == 0) return;
    FinishToolDrag(Call::kCancel, 0, 0);
    ShowStatus(m_pTool);
    // The picture shows the drag's last step, changed or not.
    scene_.RequestRedraw(1, 1);
    roles_.window.Invalidate();
}

void CQortexView::SetModeMark(int mode) {
    flags_.modeMarks.fill(0);
    flags_.modeMarks[static_cast<std::size_t>(mode)] = 1;
    roles_.window.CommandStatesChanged();
}

void CQortexView::ResetSelection() {
    // Undo and Redo reset the selection first: they find the drag's step closed.
    EndToolDrag();
    m_pSelectCommand->Clear();
    m_pTempList.reset();
    for (int mode = kShell; mode <= kVertex; ++mode) {
        if (SelectCommandOf(mode) == m_pSelectCommand) m_nMode = mode;
    }
    SetModeMark(m_nMode);
    UpdateCommandStates();
}

void CQortexView::ModelReplaced() {
    for (int mode = kShell; mode <= kVertex; ++mode) SelectCommandOf(mode)->Clear();
    m_pTempList.reset();
    // The strokes name faces of the model that went.
    tablet_.ClearStrokes();
}

void CQortexView::UpdateCommandStates() {
    ktCommandStates s;
    const std::optional<ktElemList> list = m_pSelectCommand->GetSelection();
    const std::size_t count = list ? list->size() : 0;
    if (count != 0) {
        s.move = s.rotate = s.zoom = 1;
        if (count == 1) s.createFrame = s.align = 1;
        if (m_pSelectCommand == commands_.shellSelect.get()) {
            s.deleteSelection = s.cut = s.copy = s.roundShell = s.unroundShell = 1;
            s.reduction = s.scaleOptimisation = s.setPrecision = s.characterInput = s.remodel = 1;
        } else if (m_pSelectCommand == commands_.edgeSelect.get()) {
            s.divideEdge = s.roundingLevel = s.corner = s.deleteEdgeOrVertex = 1;
            s.edgeCollapse = s.characterInput = s.quadrilateral = 1;
        } else if (m_pSelectCommand == commands_.vertexSelect.get()) {
            s.deleteEdgeOrVertex = s.corner = 1;
            if (count == 2) s.connectVertices = 1;
        } else if (m_pSelectCommand == commands_.faceSelect.get()) {
            s.roundingLevel = s.liftFace = s.divideFace = 1;
        }
    }
    s.deleteFrame = ktMCmdFrame::HasFrame() ? 1 : 0;
    flags_.states = s;
    roles_.window.CommandStatesChanged();
}

void CQortexView::OnSelectMode(int mode) {
    if (SelectCommandOf(mode) == nullptr) return;
    // The mode decides where the pointer goes: the drag ends before it changes.
    EndToolDrag();
    m_pSelectCommand->Clear();
    UpdateCommandStates();
    roles_.window.Invalidate();
    m_nMode = mode;
    m_pSelectCommand = SelectCommandOf(mode);
    SetModeMark(mode);
    ShowStatus(m_pSelectCommand);
}

void CQortexView::OnToolMode(int mode) {
    static constexpr int ktCommandStates::*kEnable[] = {&ktCommandStates::move, &ktCommandStates::rotate,
                                                        &ktCommandStates::zoom, &ktCommandStates::liftFace};
    if (mode < kMove || mode > kLiftFace) return;
    if (flags_.states.*kEnable[mode - kMove] == 0) return;
    EndToolDrag();
    m_nMode = mode;
    m_pTool = ToolOf(mode);
    SetModeMark(mode);
    ShowStatus(m_pTool);
}

void CQortexView::OnCameraCommand(int camera) {
    ktViewCommand* const commands[] = {commands_.rotateView.get(), commands_.zoomView.get(),
                                       commands_.moveView.get()};
    if (camera < kCameraRotate || camera > kCameraMove) return;
    m_pViewCommand = commands[camera];
    flags_.cameraMarks.fill(0);
    flags_.cameraMarks[static_cast<std::size_t>(camera)] = 1;
    roles_.window.CommandStatesChanged();
    ShowModeStatus();
}

void CQortexView::OnFitView() {
    scene_.FitView();
    roles_.window.Invalidate();
}
