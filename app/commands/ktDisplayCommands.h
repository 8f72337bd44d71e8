// The display settings the scene draws with: background colour ("M#BackColor"), line
// colour ("M#LineColor"), the model's default material ("M#DefMaterial") and per-shell
// materials ("S$Material"). Colours and the default material change the model at once,
// outside any step, and cannot be undone; per-shell materials are undoable steps.
#pragma once

#include "ktColor.h"
#include "ktModelingCommand.h"

// What the background and line colour commands share. Mode 0 sets the colour on the
// current model, mode 1 removes it, other modes do nothing. 0, 4 while no colour is set,
// 11 without a current model.
class ktColorCommand : public ktModelingCommand {
  public:
    const char* DebugString() override;
    int Execute() override;

    // 4, keeping the colour held, when a component is not within [0, 1]; else 0.
    int SetColor(double r, double g, double b);
    int SetMode(int mode);
    const ktColor& Color() const { return color_; }

  protected:
    ktColorCommand(const char* className, const char* attribute, int failure)
        : className_(className), attribute_(attribute), failure_(failure) {}

    ktColor color_;
    int mode_ = 0;

  private:
    const char* className_;
    const char* attribute_;
    int failure_;
};

// The background colour. Init leaves no colour set (-1s), so Execute answers 4 until one
// is; constructed without Init it holds black.
class ktMCmdBackColor : public ktColorCommand {
  public:
    ktMCmdBackColor() : ktColorCommand("ktMCmdBackColor", "M#BackColor", 18) {}
    int Init() override;
};

// The wireframe line colour, black after construction and Init.
class ktMCmdLineColor : public ktColorCommand {
  public:
    ktMCmdLineColor() : ktColorCommand("ktMCmdLineColor", "M#LineColor", 19) {}
    int Init() override;
};

// Mode 0 sets the material on the selected shells, mode 2 removes it from them, each in
// one step; mode 1 sets the model's default material. 0, 4 when a per-shell mode has no
// shell selected, 11 without a current model.
class ktMCmdMaterial : public ktModelingCommand {
  public:
    int Init() override;
    const char* DebugString() override;
    int Execute() override;
    // Keeps only the shells of the list.
    int SetSelection(const ktElemList* list) override;

    int SetMaterial(const ktMaterialRecord& material);
    int SetMode(int mode);
    const ktMaterialRecord& Material() const { return material_; }

  private:
    int ForSelectedShells(bool set);

    ktMaterialRecord material_;
    int mode_ = 0;
};
