// The words of a refused save: the system error noted where the write failed comes first,
// then the words the writer's check noted, then the kind of the writer's error; running out
// of memory is told as such. errno as the save ends says nothing.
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
         "the disk is full"},
        {"a writer's check with words", [] { znRefuse<znErrFileNoWrite>("test", 2, "a part is wrong"); },
         "a part is wrong"},
        {"a writer's error of a kind", [] { throw znErrNoModule("test", 3); },
         "the model holds geometry of a kind this program cannot write"},
        {"errno left as the save ends",
         [] {
             errno = EACCES;
             throw znErrFileNoWrite("test", 4);
         },
         "it could not be written in full"},
        {"no memory", [] { throw std::bad_alloc(); }, "there is not enough memory to write it"},
        {"no memory after a system error",
         [] {
             platform::NoteFileError(EFBIG);
             throw std::bad_alloc();
         },
         "it reached the size limit for files"},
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
        EXPECT_EQ(reason, std::string("The file \"/a/b.wrz\" cannot be written: ") + c.why);
        EXPECT_TRUE(refusal::InWords(reason)) << reason;
    }
    // A save that succeeds leaves the reason alone, and the notes of one save do not reach
    // the next.
    std::string reason = "before";
    znWatchedWrite(&reason, "/a/b.wrz", [] { platform::NoteFileError(ENOSPC); });
    EXPECT_EQ(reason, "before");
    EXPECT_THROW(znWatchedWrite(&reason, "/a/b.wrz", [] { throw znErrInvShell("test", 5); }),
                 znErrInvShell);
    EXPECT_EQ(reason, "The file \"/a/b.wrz\" cannot be written: there is no shape to write");
}

TEST(WriteRefusalTest, SystemErrorsInPlainWords) {
    const struct {
        int code;
        const char* words;
    } cases[] = {
        {ENOENT, "its folder does not exist"},
        {EISDIR, "a folder has that name"},
        {EACCES, "there is no permission to write there"},
        {EPERM, "there is no permission to write there"},
        {ENOSPC, "the disk is full"},
        {EFBIG, "it reached the size limit for files"},
        {EROFS, "the disk is read-only"},
        // Without words of ours: the C library's, begun in lower case where a word begins.
        {ETXTBSY, "text file busy"},
        {EXDEV, "invalid cross-device link"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(znFileErrorWords(c.code), c.words) << c.code;
    }
}

}  // namespace
