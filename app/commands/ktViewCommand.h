// The camera commands: dragging with the right mouse button turns, moves or zooms the
// scene's camera. They change nothing but the camera (no model, history or selection),
// and post no redraw request: the view repaints after every drag step from the display
// lists it has.
#pragma once

#include "ktCommandBase.h"
#include "znVector.h"

class ktViewCommand : public ktCommandBase {
  public:
    // "ktViewCommand" for every camera command, whatever its class.
    const char* GetName() const final { return "ktViewCommand"; }
    // Drops the debug text; status 5, drag state 1.
    int Init() override;
    const char* DebugString() override;
    virtual int Finish();
};

// What the three camera drags share: a status while the button is held and one for the
// release, the press point, and a debug text that names the scene. A release leaves the
// drag state at 3: the view's next move without the button ends the drag.
class ktCameraDrag : public ktViewCommand {
  public:
    int ButtonDown(int x, int y, int flags) override;
    int ButtonUp(int x, int y, int flags) override;
    // "<class> : dragStat = <state>, scene = <scene address in hex>".
    const char* DebugString() override;

  protected:
    ktCameraDrag(const char* className, int readyStatus, int busyStatus);
    // Takes from the scene what the drag steps start from; called by ButtonDown after
    // the press point is recorded.
    virtual void Pressed() {}

    int pressX_ = -1;
    int pressY_ = -1;

  private:
    const char* const className_;
    const int readyStatus_;
    const int busyStatus_;
};

// Horizontal motion zooms: 100 pixels to the right double the zoom taken at the press,
// 100 to the left halve it. Drag: 13 without a scene, and nothing changes.
class hmVCmdZoom : public ktCameraDrag {
  public:
    hmVCmdZoom() : ktCameraDrag("hmVCmdZoom", 67, 68) {}
    // Keeps the status; takes the scene's zoom as the zoom at the press.
    int Init() override;
    int Drag(int x, int y, int flags) override;

  private:
    double zoomAtPress_ = 1.0;
};

// Pans the camera in the view plane so that the model follows the pointer; with Shift or
// the Y key, vertical motion moves it along the line of sight (10 pixels a model unit).
// The X or Z key alone does nothing. Drag: 13 without a scene, and nothing changes.
class hmVCmdMove : public ktCameraDrag {
  public:
    hmVCmdMove() : ktCameraDrag("hmVCmdMove", 65, 66) {}
    // Keeps the status.
    int Init() override;
    int Drag(int x, int y, int flags) override;

  private:
    void Pressed() override;

    znVector gazeAtPress_;
    znVector eyeAtPress_;
    znVector viewDir_;  // from the gaze to the eye, at the press
    znVector newGaze_;
};

// Turns the camera about the gaze point, a degree a pixel: vertical motion about X and
// horizontal motion about Z; Shift or the Y key turn about Y only, the X key about X
// only, the Z key about Z only. Each step starts from the camera's angles. Drag: 13
// without a scene, and nothing changes.
class hmVCmdRotate : public ktCameraDrag {
  public:
    hmVCmdRotate() : ktCameraDrag("hmVCmdRotate", 63, 64) {}
    int Init() override;
    int Drag(int x, int y, int flags) override;

  private:
    void Pressed() override;

    int xAngle_ = 0;
    int yAngle_ = 0;
    int zAngle_ = 0;
    int lastX_ = -1;
    int lastY_ = -1;
};
