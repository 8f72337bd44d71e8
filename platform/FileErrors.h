// Which system error ended a save, so that its user can be told why in words.
//
// By the time a failed save reaches the code that words it, errno has long been changed
// by the clean-up on the way (temporary files removed, memory given back, a history step
// taken back). So the code that sees a system call fail notes errno at once
// (NoteFileError), and the entry of the save keeps a watch (FileErrorWatch) for as long as
// the save runs; the watch keeps the first error noted, the cause, not what followed from
// it. Watches belong to a thread and nest, the innermost one watching; a note made where
// no watch is, or on another thread, goes nowhere.
#pragma once

namespace platform {

class FileErrorWatch {
  public:
    FileErrorWatch() noexcept;
    ~FileErrorWatch();
    FileErrorWatch(const FileErrorWatch&) = delete;
    FileErrorWatch& operator=(const FileErrorWatch&) = delete;

    // The errno value noted first while the watch was on; 0 when none was.
    int Code() const { return code_; }

  private:
    friend void NoteFileError(int code) noexcept;

    FileErrorWatch* outer_;
    int code_ = 0;
};

// Notes code (an errno value) for the watch of this thread; 0 is no error and is not noted.
void NoteFileError(int code) noexcept;

}  // namespace platform
