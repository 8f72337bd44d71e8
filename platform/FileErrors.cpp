#include "FileErrors.h"

namespace platform {

namespace {

thread_local FileErrorWatch* t_watch = nullptr;

}  // namespace

FileErrorWatch::FileErrorWatch() noexcept : outer_(t_watch) {
    t_watch = this;
}

FileErrorWatch::~FileErrorWatch() {
    t_watch = outer_;
}

void NoteFileError(int code) noexcept {
    if (t_watch != nullptr && t_watch->code_ == 0) t_watch->code_ = code;
}

}  // namespace platform
