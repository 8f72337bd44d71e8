// Why a save was refused, in one line for its user, in the window's language: the file, and
// what kept it from being written ("ファイル "/home/u/field.wrz" を書き出せません。ディスクが
// いっぱいです。").
//
// What a save runs into is mostly the system's doing: a folder that is not there, a folder
// under the file's name (or a device, a pipe, a socket), no permission, a full disk, the
// size limit for files. Those are
// told by the errno the failing call left, noted where the call failed (FileErrors.h),
// since the clean-up on the way out changes errno long before the error is worded. A
// failure of the writer itself, with no system error behind it, is told in the words its
// check noted (znNoteRefusal), else by its class. Never a kernel class or a source line.
#pragma once

#include <cerrno>
#include <new>
#include <string>
#include <string_view>

#include "FileErrors.h"
#include "znError.h"
#include "znReadRefusal.h"

// Words for a system error (an errno value) that ended a save: "ディスクがいっぱいです".
// Errors without words of their own are named by the system's name for them
// ("システムのエラーです (EXDEV)").
std::string znFileErrorWords(int code);

// Words for a writer's failure that no system error explains.
const char* znWriteErrorWords(const znError& error);

// The line the user is shown: "ファイル "<path>" を書き出せません。<why>。", why a sentence
// or more, with or without its last "。".
std::string znWriteRefusal(std::string_view path, std::string_view why);

// Runs write, a whole save of path, under a file error watch of its own, and hands on what
// it returns and what it throws; when it throws a znError or runs out of memory, reason
// (when given) gets the refusal in words.
template <class Write>
auto znWatchedWrite(std::string* reason, std::string_view path, Write&& write)
    -> decltype(write()) {
    const platform::FileErrorWatch watch;
    const znRefusalWatch noted;
    const auto refuse = [&](const std::string& why) {
        if (reason != nullptr) *reason = znWriteRefusal(path, why);
    };
    try {
        return write();
    } catch (const znError& error) {
        if (watch.Code() != 0)
            refuse(znFileErrorWords(watch.Code()));
        else
            refuse(!noted.Noted().empty() ? noted.Noted() : znWriteErrorWords(error));
        throw;
    } catch (const std::bad_alloc&) {
        refuse(znFileErrorWords(watch.Code() != 0 ? watch.Code() : ENOMEM));
        throw;
    }
}
