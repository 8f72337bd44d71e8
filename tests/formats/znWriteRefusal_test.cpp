// The words of a refused save, in the window's language: the system error noted where the
// write failed comes first, then the words the writer's check noted, then the kind of the
// writer's error; running out of memory is told as such. errno as the save ends says
// nothing.
#include "znWriteRefusal.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <new>
#include <string>

#include "FileErrors.h"
#include "RefusalWords.h"
#include "znReadRefusal.h"

namespace {

TEST(WriteRefusalTest, TheSystemErrorComesFirstThenTheWritersWordsThenItsKind) {
    const struct {
        const char* what;
        std::function<void()> write;
        const char* why;
    } cases[] = {
        {"a full disk under a writer's error",
         [] {
             platform::NoteFileError(ENOSPC);
             platform::NoteFileError(EIO);
             znRefuse<znErrFileNoWrite>("test", 1, "words of the check");
         },
         "ディスクがいっぱいです"},
        {"a writer's check with words", [] { znRefuse<znErrFileNoWrite>("test", 2, "a part is wrong"); },
         "a part is wrong"},
        {"a writer's error of a kind", [] { throw znErrNoModule("test", 3); },
         "このプログラムが書き出せない種類の形状がモデルにあります"},
        {"errno left as the save ends",
         [] {
             errno = EACCES;
             throw znErrFileNoWrite("test", 4);
         },
         "ファイルを最後まで書き込めませんでした"},
        {"no memory", [] { throw std::bad_alloc(); }, "書き出すためのメモリーが足りません"},
        {"no memory after a system error",
         [] {
             platform::NoteFileError(EFBIG);
             throw std::bad_alloc();
         },
         "ファイルの大きさの上限に達しました"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string reason;
        try {
            znWatchedWrite(&reason, "/a/b.wrz", c.write);
            ADD_FAILURE() << "no failure";
        } catch (const znError&) {
        } catch (const std::bad_alloc&) {
        }
        EXPECT_EQ(reason, std::string("ファイル \"/a/b.wrz\" を書き出せません。") + c.why + "。");
        EXPECT_TRUE(refusal::InWords(reason)) << reason;
    }
    // A save that succeeds leaves the reason alone, and the notes of one save do not reach
    // the next.
    std::string reason = "before";
    znWatchedWrite(&reason, "/a/b.wrz", [] { platform::NoteFileError(ENOSPC); });
    EXPECT_EQ(reason, "before");
    EXPECT_THROW(znWatchedWrite(&reason, "/a/b.wrz", [] { throw znErrInvShell("test", 5); }),
                 znErrInvShell);
    EXPECT_EQ(reason, "ファイル \"/a/b.wrz\" を書き出せません。書き出す形状がありません。");
}

TEST(WriteRefusalTest, SystemErrorsInPlainWords) {
    const struct {
        int code;
        const char* words;
    } cases[] = {
        {ENOENT, "保存先のフォルダーがありません"},
        {EISDIR, "同じ名前のフォルダーがあります"},
        {ENXIO, "同じ名前のデバイスかパイプかソケットがあります"},
        {EACCES, "そこに書き込む権限がありません"},
        {EPERM, "そこに書き込む権限がありません"},
        {ENOSPC, "ディスクがいっぱいです"},
        {EFBIG, "ファイルの大きさの上限に達しました"},
        {EROFS, "ディスクが読み取り専用です"},
        {ETXTBSY, "ファイルが使用中です"},
        // Without words of ours: the system's name for it, never its English description
        // inside the window's sentence.
        {EXDEV, "システムのエラーです (EXDEV)"},
        {EOWNERDEAD, "システムのエラーです (EOWNERDEAD)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(znFileErrorWords(c.code), c.words) << c.code;
    }
}

}  // namespace
