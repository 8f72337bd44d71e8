// Why a read of an exchange file was refused, in one line for its user: where in the file
// the reader was, and what is wrong there ("Field coordIndex of the IndexedFaceSet at line
// 12: an index is below -1 or past the end of the list it names").
//
// Readers open a place (znReadPlace) around each node, element or field they make
// something of. A failure that unwinds through places keeps the innermost one and the
// places around it out to the first that knows its line, so that the reason names the
// part of the file however deep in the kernel the failure was thrown. A throw site whose
// refusal says more than its class and line (a parser's message, the text of a number)
// notes its words just before it throws (znNoteRefusal). The entry point of a read keeps
// a watch (znRefusalWatch) for as long as the read runs and words the error that ended it:
// the noted words, else the reader's text for its check, else words for the error's
// class; never the class or the source line.
//
// Places cost a read that succeeds two thread-local look-ups each and allocate nothing;
// only a failure describes them.
#pragma once

#include <initializer_list>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "znError.h"
#include "znReadReport.h"

// A part of a file as a reason names it: "IndexedFaceSet" at line 12, "Face element" at
// line 9, "field coordIndex" (no line of its own). A place without a line is told as a
// part of the place around it ("of the") when it is a part, as a thing inside it ("in the")
// otherwise.
struct znPlace {
    std::string what;
    int line = 0;
    bool part = false;
};

// One place of a read for as long as it lives. describe(at) is called only when a failure
// unwinds through the place, while at is still alive.
class znReadPlace {
  public:
    using Describe = znPlace (*)(const void* at);

    znReadPlace(Describe describe, const void* at) noexcept;
    // A part without a line of its own, named by a text that outlives the place.
    explicit znReadPlace(const char* part) noexcept;
    ~znReadPlace();
    znReadPlace(const znReadPlace&) = delete;
    znReadPlace& operator=(const znReadPlace&) = delete;

    znPlace Described() const;

  private:
    Describe describe_ = nullptr;
    const void* at_ = nullptr;
    const char* part_ = nullptr;
    // The exceptions in flight when the place opened; -1 when no watch was there to tell.
    int unwinding_ = -1;
};

// A reason of what was said of place, as the watch words one: "<place>: <what>",
// beginning with a capital. For what a read that succeeded stepped over.
std::string znPlacedReason(const znPlace& place, std::string what);

// Notes the words of the refusal about to be thrown, for the watch of the read (or of the
// save, znWriteRefusal.h); the first words noted are kept. Nothing without a watch.
void znNoteRefusal(std::string_view words);

// Notes the words and throws Error(unit, line): a check's refusal, worded at the check.
template <class Error>
[[noreturn]] void znRefuse(const char* unit, int line, std::string_view words) {
    znNoteRefusal(words);
    throw Error(unit, line);
}

// The reader's text for an error its own checks threw, empty for any other.
using znReasonText = std::string (*)(const znError& error);

// The text of table's entry for the error's line when unit threw it; null otherwise.
struct znCheckReason {
    int line;  // the line the check throws with
    const char* text;
};
const char* znReasonOf(const znError& error, const char* unit,
                       std::span<const znCheckReason> table);

// Words for an error of the class in a read, for a failure no reader's text names.
const char* znErrorWords(const znError& error);

// One read's watch over its places and noted words, from the start of the read to its
// end; watches nest, the innermost one watching.
class znRefusalWatch {
  public:
    znRefusalWatch();
    ~znRefusalWatch();
    znRefusalWatch(const znRefusalWatch&) = delete;
    znRefusalWatch& operator=(const znRefusalWatch&) = delete;

    // The reason of a read that error ended: "<place>: <what>", or what alone when no
    // place was left; what is the noted words, else the first reader text that names
    // the error, else znErrorWords. Begins with a capital.
    std::string Reason(const znError& error, std::initializer_list<znReasonText> readers) const;
    // The same for running out of memory (std::bad_alloc), in the words of znErrNoMemory.
    std::string ReasonNoMemory() const;
    // The words noted so far (znNoteRefusal), as noted; empty when none were.
    const std::string& Noted() const { return words_; }

    // The watch of this thread's read, or null.
    static znRefusalWatch* Current();

  private:
    friend class znReadPlace;
    friend void znNoteRefusal(std::string_view words);

    void Left(const znReadPlace& place) noexcept;
    void Passed() noexcept;
    std::string Placed(std::string what) const;

    znRefusalWatch* outer_;
    std::vector<znPlace> places_;
    bool located_ = false;
    std::string words_;
};

// Runs read, a whole read under a watch of its own, and hands on what it returns and what it
// throws; when it throws a znError or runs out of memory, report (when given) is emptied to
// hold the reason alone, worded by the watch with readers.
template <class Read>
auto znWatchedRead(znReadReport* report, std::initializer_list<znReasonText> readers, Read&& read)
    -> decltype(read()) {
    const znRefusalWatch watch;
    const auto refuse = [report](std::string reason) {
        if (report == nullptr) return;
        *report = znReadReport();
        report->reason = std::move(reason);
    };
    try {
        return read();
    } catch (const znError& error) {
        refuse(watch.Reason(error, readers));
        throw;
    } catch (const std::bad_alloc&) {
        refuse(watch.ReasonNoMemory());
        throw;
    }
}
