// The keys that constrain drags: X, Y, Z and SPACE are tracked from presses and releases
// (auto-repeats ignored), Shift from the modifiers of the latest input event. The X server
// is never asked: synthetic events do not change what it reports.
#pragma once

#include <array>

namespace platform {

class KeyState {
  public:
    enum Key { X, Y, Z, Space, KeyCount };

    // False when the event changed nothing (a repeat, or the state was already so).
    bool Press(Key key, bool autoRepeat);
    bool Release(Key key, bool autoRepeat);
    bool SetShift(bool down);
    // The application lost the focus: no release will come for the held keys.
    bool Clear();

    bool Held(Key key) const { return held_[key]; }
    bool Shift() const { return shift_; }
    // The drag constraint flags: 0x1 Shift, 0x4 X, 0x8 Y, 0x10 Z.
    int Flags() const;
    // The status bar's key pane: the first held of X, Y, Z, Shift.
    const char* PaneText() const;

  private:
    std::array<bool, KeyCount> held_{};
    bool shift_ = false;
};

}  // namespace platform
