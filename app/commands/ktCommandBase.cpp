#include "ktCommandBase.h"

#include <utility>

int ktCommandBase::SetScene(ktScene* scene) {
    scene_ = scene;
    return 0;
}

int ktCommandBase::Start() {
    dragStat_ = 1;
    return 0;
}

int ktCommandBase::Move(int, int, int) { return 0; }

int ktCommandBase::ButtonDown(int, int, int) {
    dragStat_ = 3;
    return 0;
}

int ktCommandBase::Drag(int, int, int) {
    dragStat_ = 3;
    return 0;
}

int ktCommandBase::ButtonUp(int, int, int) {
    dragStat_ = 4;
    return 0;
}

int ktCommandBase::Cancel() {
    dragStat_ = 5;
    return 0;
}

const char* ktCommandBase::SetDebugText(std::string text) {
    debug_ = std::move(text);
    return debug_.c_str();
}

const char* ktCommandBase::DebugWithState(const char* name) {
    return SetDebugText(std::string(name) + " : dragStat = " + std::to_string(dragStat_));
}
