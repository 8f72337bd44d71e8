#include "ktDisplayCommands.h"

#include "ktCommandText.h"
#include "znAtValues.h"
#include "znModel.h"
#include "znModuleAccess.h"
#include "znShell.h"
#include "znWorld.h"

namespace {

constexpr const char* kDefMaterial = "M#DefMaterial";
constexpr const char* kMaterial = "S$Material";

znAtDataPtr RealValue(const char* name, const double* values, int count) {
    znAtDataPtr value(new znAtReal(name));
    value->SetValues(values, count);
    return value;
}

bool InUnitRange(double c) {
    // Written so that a NaN fails too.
    return c >= 0.0 && c <= 1.0;
}

}  // namespace

// ---- colours ------------------------------------------------------------------------

const char* ktColorCommand::DebugString() {
    return SetDebugText(std::string(className_) + " : RGB = {" + ktFixed2(color_.red) + "," +
                        ktFixed2(color_.green) + "," + ktFixed2(color_.blue) + "}");
}

int ktColorCommand::SetColor(double r, double g, double b) {
    if (!InUnitRange(r) || !InUnitRange(g) || !InUnitRange(b)) return 4;
    color_ = ktColor(r, g, b);
    return 0;
}

int ktColorCommand::SetMode(int mode) {
    mode_ = mode;
    return 0;
}

int ktColorCommand::Execute() {
    // A negative component is the mark of no colour set.
    if (color_.red < 0.0 || color_.green < 0.0 || color_.blue < 0.0) return status_ = 4;
    znModel* model = CurrentModel();
    if (model == nullptr) return status_ = 11;
    return RunGuarded(failure_, [this, model] {
        if (mode_ == 0) {
            const double rgb[3] = {color_.red, color_.green, color_.blue};
            model->SetAttr(RealValue(attribute_, rgb, 3).Get(), 0);
            changed_ = 1;
        } else if (mode_ == 1) {
            model->RemoveAttr(attribute_, 0);
            changed_ = 1;
        }
        return status_ = 0;
    });
}

int ktMCmdBackColor::Init() {
    ktModelingCommand::Init();
    color_ = ktColor(-1.0, -1.0, -1.0);
    mode_ = 0;
    return 0;
}

int ktMCmdLineColor::Init() {
    ktModelingCommand::Init();
    color_ = ktColor();
    mode_ = 0;
    return 0;
}

// ---- materials ----------------------------------------------------------------------

int ktMCmdMaterial::Init() {
    ktModelingCommand::Init();
    material_ = ktMaterialRecord();
    mode_ = 0;
    return 0;
}

const char* ktMCmdMaterial::DebugString() {
    return SetDebugText("ktMCmdMaterial : dragStat = " + std::to_string(dragStat_) +
                        ", scene = " + ktSceneText(scene_));
}

int ktMCmdMaterial::SetSelection(const ktElemList* list) {
    if (list == nullptr) return 4;
    selection_.emplace();
    for (znElem* elem : *list) {
        if (elem != nullptr && elem->Type() == ZN_KIND_SHELL) selection_->push_back(elem);
    }
    return 0;
}

int ktMCmdMaterial::SetMaterial(const ktMaterialRecord& material) {
    material_ = material;
    return 0;
}

int ktMCmdMaterial::SetMode(int mode) {
    mode_ = mode;
    return 0;
}

int ktMCmdMaterial::Execute() {
    if (mode_ < 0 || mode_ > 2) return status_ = 0;
    znModel* model = CurrentModel();
    if (model == nullptr) return status_ = 11;
    if (mode_ != 1 && (!selection_ || selection_->empty())) return status_ = 4;
    return RunGuarded(25, [this, model] {
        if (mode_ == 1) {
            const auto values = material_.Values();
            model->SetAttr(
                RealValue(kDefMaterial, values.data(), ktMaterialRecord::kValueCount).Get(), 0);
        } else {
            ForSelectedShells(mode_ == 0);
        }
        changed_ = 1;
        return status_ = 0;
    });
}

int ktMCmdMaterial::ForSelectedShells(bool set) {
    znAtDataPtr prototype(new znAtReal(kMaterial));
    zn_World->RegisterAttrType(prototype.Get());
    const auto values = material_.Values();
    OpenHistoryStep();
    for (znElem* elem : *selection_) {
        if (set)
            elem->SetAttr(RealValue(kMaterial, values.data(), ktMaterialRecord::kValueCount).Get(),
                          0);
        else
            elem->RemoveAttr(kMaterial, 0);
    }
    CloseHistoryStep();
    return 0;
}
