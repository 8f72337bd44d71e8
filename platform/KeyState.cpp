#include "KeyState.h"

namespace platform {

bool KeyState::Press(Key key, bool autoRepeat) {
    if (autoRepeat || held_[key]) return false;
    held_[key] = true;
    return true;
}

bool KeyState::Release(Key key, bool autoRepeat) {
    if (autoRepeat || !held_[key]) return false;
    held_[key] = false;
    return true;
}

bool KeyState::SetShift(bool down) {
    if (shift_ == down) return false;
    shift_ = down;
    return true;
}

bool KeyState::Clear() {
    const bool any = shift_ || held_[X] || held_[Y] || held_[Z] || held_[Space];
    held_ = {};
    shift_ = false;
    return any;
}

int KeyState::Flags() const {
    return (shift_ ? 0x1 : 0) | (held_[X] ? 0x4 : 0) | (held_[Y] ? 0x8 : 0) | (held_[Z] ? 0x10 : 0);
}

const char* KeyState::PaneText() const {
    if (held_[X]) return "    X ｷｰ";
    if (held_[Y]) return "    Y ｷｰ";
    if (held_[Z]) return "    Z ｷｰ";
    if (shift_) return "Shift ｷｰ";
    return " ";
}

}  // namespace platform
