#include "ktViewCommand.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "ktScene.h"

namespace {

constexpr int kShift = 0x1;
constexpr int kKeyX = 0x4;
constexpr int kKeyY = 0x8;
constexpr int kKeyZ = 0x10;

// Pointer motion in 64 bits: coordinates of a captured pointer may lie far outside the
// window, and their difference must not overflow.
long long Delta(int to, int from) { return static_cast<long long>(to) - from; }

int ToInt(long long v) {
    return static_cast<int>(std::clamp<long long>(v, std::numeric_limits<int>::min(),
                                                  std::numeric_limits<int>::max()));
}

int ClampAngle(long long degrees) { return static_cast<int>(std::clamp<long long>(degrees, -180, 180)); }

// The remainder keeps the sign of the dividend, so a turn past a full circle in either
// direction continues from where it is.
int WrapAngle(long long degrees) { return static_cast<int>(degrees % 360); }

}  // namespace

// ---- common state -------------------------------------------------------------------

int ktViewCommand::Init() {
    debug_.clear();
    status_ = 5;
    dragStat_ = 1;
    return 0;
}

int ktViewCommand::Finish() {
    dragStat_ = 4;
    return 0;
}

const char* ktViewCommand::DebugString() { return DebugWithState("ktViewCommand"); }

ktCameraDrag::ktCameraDrag(const char* className, int readyStatus, int busyStatus)
    : className_(className), readyStatus_(readyStatus), busyStatus_(busyStatus) {
    status_ = readyStatus;
}

int ktCameraDrag::ButtonDown(int x, int y, int) {
    dragStat_ = 3;
    status_ = busyStatus_;
    pressX_ = x;
    pressY_ = y;
    Pressed();
    return 0;
}

int ktCameraDrag::ButtonUp(int, int, int) {
    status_ = readyStatus_;
    return 0;
}

const char* ktCameraDrag::DebugString() {
    char hex[2 * sizeof(std::uintptr_t) + 1];
    const auto end = std::to_chars(hex, hex + sizeof hex, reinterpret_cast<std::uintptr_t>(scene_), 16).ptr;
    return SetDebugText(std::string(className_) + " : dragStat = " + std::to_string(dragStat_) +
                        ", scene = " + std::string(hex, end));
}

// ---- zoom ---------------------------------------------------------------------------

int hmVCmdZoom::Init() {
    debug_.clear();
    dragStat_ = 1;
    pressX_ = -1;
    pressY_ = -1;
    if (scene_ != nullptr) scene_->GetZoom(zoomAtPress_);
    return 0;
}

int hmVCmdZoom::Drag(int x, int, int) {
    if (scene_ == nullptr) return 13;
    dragStat_ = 3;
    const double factor = std::exp2(static_cast<double>(Delta(x, pressX_)) / 100.0) * zoomAtPress_;
    // The scene clamps again, to its own narrower range.
    scene_->SetZoom(std::clamp(factor, 0.01, 10.0));
    return 0;
}

// ---- move ---------------------------------------------------------------------------

int hmVCmdMove::Init() {
    debug_.clear();
    dragStat_ = 1;
    return 0;
}

void hmVCmdMove::Pressed() {
    if (scene_ == nullptr) return;
    scene_->GetGazePoint(gazeAtPress_);
    scene_->GetEyePoint(eyeAtPress_);
    viewDir_ = eyeAtPress_ - gazeAtPress_;
}

int hmVCmdMove::Drag(int x, int y, int flags) {
    if (scene_ == nullptr) return 13;
    dragStat_ = 3;
    if ((flags & (kShift | kKeyY)) != 0) {
        // Down moves the gaze away from the eye; the eye keeps its distance and follows.
        znVector dir = viewDir_;
        dir.Normalize();
        newGaze_ = gazeAtPress_ - dir * (static_cast<double>(Delta(y, pressY_)) / 10.0);
        scene_->SetGazePoint(newGaze_);
        return 0;
    }
    if ((flags & (kKeyX | kKeyZ)) != 0) return 0;

    // The gaze moves, within the press camera's gaze plane, by the way from the centre
    // pixel to the pixel as far from it as the pointer went the other way: the model
    // then follows the pointer. Taking the way between two located points rather than
    // the second point itself puts the gaze back exactly on the press gaze when the
    // pointer returns, whatever rounding the locating does. A plane the ray misses keeps
    // the press gaze.
    int vx = 0, vy = 0, w = 0, h = 0;
    scene_->GetViewport(vx, vy, w, h);
    const int sx = ToInt(w / 2 - Delta(x, pressX_));
    const int sy = ToInt(h / 2 - Delta(y, pressY_));
    scene_->SetGazePoint(gazeAtPress_);
    znVector centre, target;
    if (scene_->LocateOnPlane(gazeAtPress_, viewDir_, w / 2, h / 2, centre) == 0 &&
        scene_->LocateOnPlane(gazeAtPress_, viewDir_, sx, sy, target) == 0)
        newGaze_ = gazeAtPress_ + (target - centre);
    else
        newGaze_ = gazeAtPress_;
    scene_->SetGazePoint(newGaze_);
    return 0;
}

// ---- rotate -------------------------------------------------------------------------

int hmVCmdRotate::Init() {
    ktViewCommand::Init();
    lastX_ = -1;
    lastY_ = -1;
    return 0;
}

void hmVCmdRotate::Pressed() {
    lastX_ = pressX_;
    lastY_ = pressY_;
}

int hmVCmdRotate::Drag(int x, int y, int flags) {
    if (scene_ == nullptr) return 13;
    dragStat_ = 3;
    double angle[3] = {0.0, 0.0, 0.0};
    double distance = 0.0;
    scene_->GetViewpoint(angle[0], angle[1], angle[2], distance);
    // The read angles lie within [-180, 180], so whole degrees fit an int.
    xAngle_ = static_cast<int>(angle[0]);
    yAngle_ = static_cast<int>(angle[1]);
    zAngle_ = static_cast<int>(angle[2]);
    const long long dx = Delta(x, lastX_);
    const long long dy = Delta(y, lastY_);
    // Only the angles this step turns are handed back as whole degrees; the others go
    // back as they were read.
    if ((flags & (kShift | kKeyY)) != 0) {
        yAngle_ = WrapAngle(yAngle_ + dx);
        lastX_ = x;
        angle[1] = yAngle_;
    } else if ((flags & kKeyX) != 0) {
        xAngle_ = ClampAngle(xAngle_ + dy);
        lastY_ = y;
        angle[0] = xAngle_;
    } else if ((flags & kKeyZ) != 0) {
        zAngle_ = WrapAngle(zAngle_ + dx);
        lastX_ = x;
        angle[2] = zAngle_;
    } else {
        xAngle_ = ClampAngle(xAngle_ + dy);
        zAngle_ = WrapAngle(zAngle_ + dx);
        lastX_ = x;
        lastY_ = y;
        angle[0] = xAngle_;
        angle[2] = zAngle_;
    }
    scene_->SetViewpoint(angle[0], angle[1], angle[2], distance);
    return 0;
}
