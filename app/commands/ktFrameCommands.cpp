#include "ktFrameCommands.h"

#include <numbers>

#include "ktCommandText.h"
#include "znAtValues.h"
#include "znGroup.h"
#include "znModel.h"
#include "znModuleAccess.h"
#include "znShell.h"
#include "znSsOp.h"
#include "znVertex.h"
#include "znWorld.h"

namespace {

// The frame is a recorded attribute: its type must be known before a step sets it.
void RegisterFrameType() {
    znAtDataPtr prototype(new znAtMatrix(ktModelingCommand::kFrameMatrix));
    zn_World->RegisterAttrType(prototype.Get());
}

}  // namespace

// ---- temporary frame ----------------------------------------------------------------

int ktMCmdFrame::Init() {
    ktModelingCommand::Init();
    mode_ = 0;
    return 0;
}

const char* ktMCmdFrame::DebugString() {
    return SetDebugText("ktMCmdFrame");
}

int ktMCmdFrame::SetMode(int mode) {
    mode_ = mode;
    return 0;
}

bool ktMCmdFrame::HasFrame() {
    const znModel* model = CurrentModel();
    return model != nullptr && model->GetAttr(kFrameMatrix);
}

int ktMCmdFrame::Execute() {
    znModel* model = CurrentModel();
    if (model == nullptr) return status_ = 11;
    if (mode_ == 0 && (!selection_ || selection_->empty())) return status_ = 4;
    return RunGuarded(21, [this, model] {
        if (mode_ == 0) {
            // Only the first element counts.
            znMatrix frame, inverse;
            ElementFrame(selection_->front(), frame, inverse);
            RegisterFrameType();
            OpenHistoryStep();
            znAtDataPtr value(new znAtMatrix(kFrameMatrix));
            value->SetValues(&frame, 1);
            model->SetAttr(value.Get(), 0);
            CloseHistoryStep();
            changed_ = 1;
        } else if (mode_ == 1) {
            RegisterFrameType();
            OpenHistoryStep();
            model->RemoveAttr(kFrameMatrix, 0);
            CloseHistoryStep();
            changed_ = 1;
        }
        return status_ = 0;
    });
}

// ---- alignment ----------------------------------------------------------------------

const char* hcMCmdAlignShell::DebugString() {
    return SetDebugText("hcMCmdAlignShell : scene = " + ktSceneText(scene_));
}

int hcMCmdAlignShell::SetSelection(const ktElemList* list) {
    if (list == nullptr) return 0;
    // A reused command must not keep aiming at the shell of an earlier selection.
    selection_.emplace();
    kind_ = kNone;
    shell_ = nullptr;
    if (list->size() != 1) return 2;
    znElem* elem = list->front();
    selection_->push_back(elem);
    // A rounded partner follows its polygon shell: moved on its own, it would part from
    // it until the next rounding.
    if (elem == nullptr || OnRoundedPartner(elem)) return 0;
    const int type = elem->Type();
    kind_ = type == ZN_KIND_VERTEX  ? kVertex
            : type == ZN_KIND_EDGE  ? kEdge
            : type == ZN_KIND_FACE  ? kFace
            : type == ZN_KIND_SHELL ? kShell
                                    : kNone;
    if (kind_ != kNone) shell_ = ShellOf(elem);
    return 0;
}

int hcMCmdAlignShell::Execute() {
    // Init drops the selection but keeps the kind: without its element there is no frame.
    if (kind_ < kShell || kind_ > kVertex || shell_ == nullptr || !selection_ ||
        selection_->empty())
        return status_ = 45;
    return RunGuarded(45, [this] {
        ElementFrame(selection_->front(), frame_, inverse_);
        OpenHistoryStep();
        LinkPairShells();
        znMatrix target, targetInverse;
        GetFrameMatrix(target, targetInverse);
        // p F^-1 T: from the element's frame into the target frame.
        const znMatrix map = inverse_ * target;
        znVector axisX, axisY, axisZ, origin;
        target.GetFrame(axisX, axisY, axisZ, origin);
        znSsOp& ops = *zn_World->SurfaceShapeOps();
        // The element's frame is where the user sees it: a shell in groups is moved there
        // and back into its own frame through its placement.
        znArray<znGroup*> path;
        znMatrix placement, unplace;
        shell_->GetTransform(path, &placement, &unplace);
        const bool placed = placement.IsIdentity(0.0) == 0;
        for (znVertex* v = shell_->VertexRing(); v != nullptr; v = v->Next()) {
            const znVector p = v->Position();
            if (placed) {
                znVector seen = p * placement * map;
                if (kind_ == kFace) seen.RotateAbout(origin, axisX, std::numbers::pi);
                ops.MoveVertex(v->Point(), seen * unplace - p, 0);
                continue;
            }
            ops.MoveVertex(v->Point(), p * map - p, 0);
            // Turned over the frame's x axis, a face lies on the frame facing -z with its
            // shell above it.
            if (kind_ == kFace) ops.RotateVertex(v->Point(), origin, axisX, std::numbers::pi, 0);
        }
        ReroundPairShells();
        changed_ = 1;
        UnlinkPairShells();
        CloseHistoryStep();
        return 0;
    });
}
