// The first pass of reading a VRML97 text: every word of the input (YsReadWordFile.h)
// arranged into the token tree of VlToken.h, or a message naming the line where a
// bracket, a brace or a quote fails to match.
//
// Syntax errors do not stop the tree where they can be mended:
// - a group whose closer is missing (the input ends, or another closer comes first) is
//   dropped with everything inside it; status 1 and "']' is missing for '[' at %d",
//   "'}' is missing for '{' at %d" or "Open String at %d" with the line where the group
//   began. The list holding it ends with it, so the closer that came is checked against
//   the group around it in turn, and the outermost failure's message is the one kept;
// - a closer with no group to close at the top level ends the reading there with
//   "Parentheses No Match at %d" and the current line; the status is left alone.
// Only the delimiters themselves open and close groups: a string's content is text, even
// when it is a single bracket or brace.
// Two conditions end the reading at once, dropping every group still open: groups nested
// deeper than vl_limits::kMaxNesting (status 1, "Nesting too deep at %d" with the line of
// the group too many), and memory that cannot be had (status 2, "Out Of Memory.").
#pragma once

#include <string>

#include "VlClassInfo.h"
#include "VlLocalHeap.h"
#include "VlToken.h"
#include "YsReadWordFile.h"

class VlVrmlPass1 {
  public:
    static constexpr char kClassName[] = "VlVrmlPass1";

    enum Status {
        kOk = 0,
        kSyntaxError = 1,
        kOutOfMemory = 2,
    };

    VlVrmlPass1();
    VlVrmlPass1(const VlVrmlPass1&) = delete;
    VlVrmlPass1& operator=(const VlVrmlPass1&) = delete;

    // Turns comments on in reader and builds the tree of its whole input; the pass takes
    // the input's buffer over, for the texts that stay in it. 0 when a tree exists and
    // the status is 0, else 1.
    int Run(YsReadWordFile& reader);

    // The first token of the top level; no token when nothing was read.
    VlToken GetRoot() const { return tree_.Root(); }
    int GetStatus() const { return status_; }
    // Empty, or the last syntax error's or the memory failure's text.
    const char* GetMessage() const { return message_.c_str(); }
    // The rule the reader used for characters of 128 and more: the second pass converts
    // the texts it keeps from Shift_JIS to UTF-8 where this says so.
    YsEncoding GetEncoding() const { return encoding_; }
    const VlTokenTree& Tree() const { return tree_; }

    // The pool that holds the tokens; tests limit it.
    VlLocalHeap& Heap() { return heap_; }
    const VlLocalHeap& Heap() const { return heap_; }

    const char* GetClassName() const { return kClassName; }
    VlClassInfo* GetClassInfo() const { return classInfo_; }
    static VlClassInfo* ClassInfo() { return classInfo_; }

  private:
    class Builder;

    int status_ = kOk;
    std::string message_;
    YsReadWordFile* reader_ = nullptr;
    YsEncoding encoding_ = YsEncoding::kUtf8;
    VlLocalHeap heap_;
    VlTokenTree tree_;

    static inline VlClassInfo* classInfo_ = nullptr;
};

// 0 when word is "]" or "}", else 1.
int VlIsNotCloseToken(const char* word);
