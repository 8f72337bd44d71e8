#include "znWriteRefusal.h"

#include <cstring>

namespace {

struct CodeWords {
    int code;
    const char* words;
};

// The failures a save meets, as a user would say them. ENOENT comes only from the folder:
// the file itself is made new.
constexpr CodeWords kCodeWords[] = {
    {ENOENT, "its folder does not exist"},
    {ENOTDIR, "a part of its folder's path is a file, not a folder"},
    {EISDIR, "a folder has that name"},
    {EACCES, "there is no permission to write there"},
    {EPERM, "there is no permission to write there"},
    {EROFS, "the disk is read-only"},
    {ENOSPC, "the disk is full"},
    {EDQUOT, "the disk quota is used up"},
    {EFBIG, "it reached the size limit for files"},
    {ENAMETOOLONG, "its name is too long"},
    {ELOOP, "its symbolic links go round in a loop"},
    {EIO, "the disk reported an error"},
    {EMFILE, "too many files are open"},
    {ENFILE, "too many files are open"},
    {ENOMEM, "there is not enough memory to write it"},
};

struct ClassWords {
    std::string_view name;
    const char* words;
};

constexpr ClassWords kClassWords[] = {
    {"znErrNoMemory", "there is not enough memory to write it"},
    {"znErrOverflow", "the model holds more than the format can count"},
    {"znErrNoModule", "the model holds geometry of a kind this program cannot write"},
    {"znErrNoSupport", "the model holds something the format cannot hold"},
    {"znErrInvShell", "there is no shape to write"},
    {"znErrInvMode", "the format cannot be written in the program's present mode"},
    {"znErrFileNoOpen", "it cannot be created"},
    {"znErrFileNoWrite", "it could not be written in full"},
};

// Any other failure: honest, if it names nothing.
constexpr const char* kAnyFailure = "the model could not be written in this format";

}  // namespace

std::string znFileErrorWords(int code) {
    for (const CodeWords& entry : kCodeWords) {
        if (entry.code == code) return entry.words;
    }
    // The C library's own text, which the process's language setting does not change.
    const char* described = ::strerrordesc_np(code);
    std::string words = described != nullptr ? described : "error " + std::to_string(code);
    if (words.size() > 1 && words[0] >= 'A' && words[0] <= 'Z' &&
        !(words[1] >= 'A' && words[1] <= 'Z'))
        words[0] = static_cast<char>(words[0] - 'A' + 'a');
    return words;
}

const char* znWriteErrorWords(const znError& error) {
    if (const char* name = error.Name()) {
        for (const ClassWords& entry : kClassWords) {
            if (entry.name == name) return entry.words;
        }
    }
    return kAnyFailure;
}

std::string znWriteRefusal(std::string_view path, std::string_view why) {
    std::string reason = "The file \"";
    reason += path;
    reason += "\" cannot be written: ";
    reason += why;
    return reason;
}
