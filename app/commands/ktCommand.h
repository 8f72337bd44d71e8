// The interface every command serves: modeling commands, selection commands and camera
// commands alike. Commands never talk to the window system; they report an int status
// code whose text comes from ktStatusMessage.
#pragma once

#include <vector>

class znElem;
class ktScene;

// An element list handed to or returned by a command. Lists are values: a command copies
// what it is given and hands out copies, so no list is ever shared between two owners.
using ktElemList = std::vector<znElem*>;

class ktCommand {
  public:
    virtual ~ktCommand() = default;

    virtual const char* GetName() const = 0;
    virtual int GetStatus() const = 0;
    virtual int SetScene(ktScene* scene) = 0;
    virtual int Init() = 0;
    virtual int Start() = 0;
    // x and y are pixels of the view's client area, y downwards; flags are the held
    // modifiers: 0x1 Shift, 0x4 X, 0x8 Y, 0x10 Z.
    virtual int Move(int x, int y, int flags) = 0;
    virtual int ButtonDown(int x, int y, int flags) = 0;
    virtual int Drag(int x, int y, int flags) = 0;
    virtual int ButtonUp(int x, int y, int flags) = 0;
    virtual int Cancel() = 0;
    virtual int IsDragging() const = 0;
    // A text describing the command, owned by it and valid until the next call.
    virtual const char* DebugString() = 0;
};
