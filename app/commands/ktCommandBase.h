// The state every command begins with, modeling, selection and camera commands alike:
// the debug text, the drag state, the status and the view's scene, and the plain drag
// bookkeeping the three families share.
#pragma once

#include <string>

#include "ktCommand.h"

class ktCommandBase : public ktCommand {
  public:
    ktCommandBase() = default;
    ~ktCommandBase() override = default;
    ktCommandBase(const ktCommandBase&) = delete;
    ktCommandBase& operator=(const ktCommandBase&) = delete;

    int GetStatus() const override { return status_; }
    int SetScene(ktScene* scene) override;
    int Start() override;
    // Does nothing: no command gives a move without the button a meaning.
    int Move(int x, int y, int flags) override;
    int ButtonDown(int x, int y, int flags) override;
    int Drag(int x, int y, int flags) override;
    int ButtonUp(int x, int y, int flags) override;
    int Cancel() override;
    int IsDragging() const override { return dragStat_ == 3 ? 1 : 0; }

    int DragState() const { return dragStat_; }
    ktScene* Scene() const { return scene_; }

  protected:
    // Replaces the debug text and returns it.
    const char* SetDebugText(std::string text);
    // "<name> : dragStat = <state>".
    const char* DebugWithState(const char* name);

    std::string debug_;
    int dragStat_ = 0;  // 0 made, 1 started, 2 pressing, 3 dragging, 4 done, 5 cancelled
    int status_ = 5;
    ktScene* scene_ = nullptr;  // not owned
};
