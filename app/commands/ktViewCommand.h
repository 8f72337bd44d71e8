// The camera commands: dragging with the right mouse button turns, moves or zooms the
// scene's camera. They change nothing but the camera (no model, history or selection),
// and post no redraw request: the view repaints after every drag step from the display
// lists it has.
#pragma once

#include <string>

#include "ktCommand.h"
#include "znVector.h"

class ktViewCommand : public ktCommand {
  public:
    ktViewCommand() = default;
    ~ktViewCommand() override = default;
    ktViewCommand(const ktViewCommand&) = delete;
    ktViewCommand& operator=(const ktViewCommand&) = delete;

    // "ktViewCommand" for every camera command, whatever its class.
    const char* GetName() const final { return "ktViewCommand"; }
    int GetStatus() const override { return status_; }
    int SetScene(ktScene* scene) override;
    // Drops the debug text; status 5, drag state 1.
    int Init() override;
    int Start() override;
    int Move(int x, int y, int flags) override;
    int ButtonDown(int x, int y, int flags) override;
    int Drag(int x, int y, int flags) override;
    int ButtonUp(int x, int y, int flags) override;
    int Cancel() override;
    int IsDragging() const override { return dragStat_ == 3 ? 1 : 0; }
    const char* DebugString() override;
    virtual int Finish();

    int DragState() const { return dragStat_; }
    ktScene* Scene() const { return scene_; }

  protected:
    // "<name> : dragStat = <state>, scene = <scene address in hex>".
    const char* DebugWithScene(const char* name);
    const char* SetDebugText(std::string text);

    std::string debug_;
    int dragStat_ = 0;
    int status_ = 5;
    ktScene* scene_ = nullptr;
};

// Horizontal motion zooms: 100 pixels to the right double the zoom taken at the press,
// 100 to the left halve it.
class hmVCmdZoom : public ktViewCommand {
  public:
    hmVCmdZoom() { status_ = 67; }
    // Keeps the status; takes the scene's zoom as the zoom at the press.
    int Init() override;
    int ButtonDown(int x, int y, int flags) override;
    // 13 without a scene, and nothing changes.
    int Drag(int x, int y, int flags) override;
    // The drag state stays 3: the view's next move without the button ends the drag.
    int ButtonUp(int x, int y, int flags) override;
    const char* DebugString() override;

  private:
    double zoomAtPress_ = 1.0;
    int pressX_ = -1;
    int pressY_ = -1;
};

// Pans the camera in the view plane so that the model follows the pointer; with Shift or
// the Y key, vertical motion moves it along the line of sight (10 pixels a model unit).
class hmVCmdMove : public ktViewCommand {
  public:
    hmVCmdMove() { status_ = 65; }
    // Keeps the status.
    int Init() override;
    // Takes the gaze and eye points of the press.
    int ButtonDown(int x, int y, int flags) override;
    // 13 without a scene, and nothing changes. The X or Z key alone does nothing.
    int Drag(int x, int y, int flags) override;
    int ButtonUp(int x, int y, int flags) override;
    const char* DebugString() override;

  private:
    int pressX_ = -1;
    int pressY_ = -1;
    znVector gazeAtPress_;
    znVector eyeAtPress_;
    znVector viewDir_;  // from the gaze to the eye, at the press
    znVector newGaze_;
};

// Turns the camera about the gaze point, a degree a pixel: vertical motion about X and
// horizontal motion about Z; Shift or the Y key turn about Y only, the X key about X
// only, the Z key about Z only. Each step starts from the camera's angles.
class hmVCmdRotate : public ktViewCommand {
  public:
    hmVCmdRotate() { status_ = 63; }
    int Init() override;
    int ButtonDown(int x, int y, int flags) override;
    // 13 without a scene, and nothing changes.
    int Drag(int x, int y, int flags) override;
    int ButtonUp(int x, int y, int flags) override;
    const char* DebugString() override;

  private:
    int xAngle_ = 0;
    int yAngle_ = 0;
    int zAngle_ = 0;
    int lastX_ = -1;
    int lastY_ = -1;
};
