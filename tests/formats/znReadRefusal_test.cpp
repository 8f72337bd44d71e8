// The place a refused read names: the places a failure unwinds through, innermost first,
// each told once however often the reader opened it around itself.
#include "znReadRefusal.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <string>

#include "znError.h"
#include "znReadReport.h"

namespace {

znPlace FaceSetAtLine12(const void*) {
    return {"IndexedFaceSet", 12, false};
}

TEST(ReadRefusalTest, EachPlaceIsToldOnceFromTheInnermostOut) {
    const struct {
        const char* what;
        std::function<void()> read;
        const char* reason;
    } cases[] = {
        {"a pass inside the same pass, out of memory",
         [] {
             const znReadPlace outer("joining of the Shapes");
             const znReadPlace inner("joining of the Shapes");
             throw std::bad_alloc();
         },
         "Joining of the Shapes: there is not enough memory to read the file"},
        {"a pass inside the same pass, refused by a check",
         [] {
             const znReadPlace outer("joining of the Shapes");
             const znReadPlace inner("joining of the Shapes");
             const znReadPlace innermost("joining of the Shapes");
             throw znErrInvShell("test", 1);
         },
         "Joining of the Shapes: the faces cannot be joined into a shell"},
        {"two parts, each told",
         [] {
             const znReadPlace outer("joining of the Shapes");
             const znReadPlace inner("field coordIndex");
             throw std::bad_alloc();
         },
         "Field coordIndex of the joining of the Shapes: there is not enough memory to read "
         "the file"},
        {"a part of a node at its line",
         [] {
             const znReadPlace node(FaceSetAtLine12, nullptr);
             const znReadPlace field("field coordIndex");
             throw znErrInvFormat("test", 1);
         },
         "Field coordIndex of the IndexedFaceSet at line 12: the file is not written as its "
         "format requires"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        znReadReport report;
        try {
            znWatchedRead(&report, {}, c.read);
            ADD_FAILURE() << "no failure";
        } catch (const znError&) {
        } catch (const std::bad_alloc&) {
        }
        EXPECT_EQ(report.reason, c.reason);
    }
}

}  // namespace
