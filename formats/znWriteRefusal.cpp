#include "znWriteRefusal.h"

#include <cstring>

namespace {

struct CodeWords {
    int code;
    const char* words;
};

// The failures a save meets, as a user would say them, in the window's language. ENOENT
// comes only from the folder: the file itself is made new.
constexpr CodeWords kCodeWords[] = {
    {ENOENT, "保存先のフォルダーがありません"},
    {ENOTDIR, "保存先のフォルダーのパスの途中に、フォルダーではなくファイルがあります"},
    {EISDIR, "同じ名前のフォルダーがあります"},
    // A replacement refuses a device, a FIFO or a socket under the file's name so.
    {ENXIO, "同じ名前のデバイスかパイプかソケットがあります"},
    {EACCES, "そこに書き込む権限がありません"},
    {EPERM, "そこに書き込む権限がありません"},
    {EROFS, "ディスクが読み取り専用です"},
    {ENOSPC, "ディスクがいっぱいです"},
    {EDQUOT, "ディスクの使用量が割り当ての上限に達しました"},
    {EFBIG, "ファイルの大きさの上限に達しました"},
    {ENAMETOOLONG, "名前が長すぎます"},
    {ELOOP, "シンボリックリンクが循環しています"},
    {EIO, "ディスクがエラーを報告しました"},
    {EMFILE, "開いているファイルが多すぎます"},
    {ENFILE, "開いているファイルが多すぎます"},
    {ENOMEM, "書き出すためのメモリーが足りません"},
    {ETXTBSY, "ファイルが使用中です"},
    {EBUSY, "ファイルが使用中です"},
};

struct ClassWords {
    std::string_view name;
    const char* words;
};

constexpr ClassWords kClassWords[] = {
    {"znErrNoMemory", "書き出すためのメモリーが足りません"},
    {"znErrOverflow", "モデルがこの形式で数えられる数を超えています"},
    {"znErrNoModule", "このプログラムが書き出せない種類の形状がモデルにあります"},
    {"znErrNoSupport", "この形式が保存できないものがモデルにあります"},
    {"znErrInvShell", "書き出す形状がありません"},
    {"znErrInvMode", "今のモードではこの形式で書き出せません"},
    {"znErrFileNoOpen", "ファイルを作れません"},
    {"znErrFileNoWrite", "ファイルを最後まで書き込めませんでした"},
};

// Any other failure: honest, if it names nothing.
constexpr const char* kAnyFailure = "モデルをこの形式で書き出せませんでした";

}  // namespace

std::string znFileErrorWords(int code) {
    for (const CodeWords& entry : kCodeWords) {
        if (entry.code == code) return entry.words;
    }
    // The system's own description is English whatever the window's language: the error's
    // name says which it was to anyone who looks it up.
    const char* name = ::strerrorname_np(code);
    return std::string("システムのエラーです (") +
           (name != nullptr ? std::string(name) : "errno " + std::to_string(code)) + ")";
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
    std::string reason = "ファイル \"";
    reason += path;
    reason += "\" を書き出せません。";
    reason += why;
    if (!why.ends_with("。")) reason += "。";
    return reason;
}
