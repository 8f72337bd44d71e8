// What the reader's tests share: diagnostics captured from the library's sink, a text run
// through the word reader and the first pass, and token trees written out as text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "VlDiagnostics.h"
#include "VlToken.h"
#include "VlVrmlPass1.h"
#include "YsReadCharMemory.h"
#include "YsReadWordFile.h"

namespace vrmltest {

// Collects what the library reports while it lives, by stream.
class CapturedDiagnostics {
  public:
    CapturedDiagnostics()
        : previous_(VlSetDiagnosticSink([this](VlChannel channel, std::string_view text) {
              (channel == VlChannel::kOutput ? output_ : error_) += text;
          })) {}
    ~CapturedDiagnostics() { VlSetDiagnosticSink(std::move(previous_)); }
    CapturedDiagnostics(const CapturedDiagnostics&) = delete;
    CapturedDiagnostics& operator=(const CapturedDiagnostics&) = delete;

    const std::string& Output() const { return output_; }
    const std::string& Error() const { return error_; }

  private:
    std::string output_;
    std::string error_;
    VlDiagnosticSink previous_;
};

// A text read by the first pass, optionally with its token heap limited.
struct PassOverText {
    explicit PassOverText(std::string_view text, std::size_t heapLimit = VlLocalHeap::kUnlimited)
        : memory(text) {
        reader.SetSource(&memory);
        pass.Heap().SetLimit(heapLimit);
        result = pass.Run(reader);
    }

    YsReadCharMemory memory;
    YsReadWordFile reader;
    VlVrmlPass1 pass;
    int result = -1;
};

// Every word GetWord gives for the text with the given size, comments on or off.
inline std::vector<std::string> Words(std::string_view text, bool comments,
                                      std::size_t size = 256) {
    YsReadCharMemory memory(text);
    YsReadWordFile reader;
    reader.SetSource(&memory);
    if (comments) reader.EnableComments();
    std::vector<std::string> words;
    std::vector<char> buffer(size + 1);
    while (reader.GetWord(buffer.data(), size) != 0)
        words.emplace_back(buffer.data());
    return words;
}

// A list of tokens as text: leaves by their texts, groups as their text followed by their
// children in parentheses, all separated by blanks; "@line" after each when asked.
inline std::string Dump(VlToken first, bool lines = false) {
    std::string text;
    for (VlToken token = first; token; token = token.Next()) {
        if (!text.empty()) text += ' ';
        text += token.Text();
        if (lines) text += "@" + std::to_string(token.Line());
        if (token.IsGroup()) text += "(" + Dump(token.Child(), lines) + ")";
    }
    return text;
}

// The words a tree was made of, in order: a group gives its opening word, its children's
// words and its closing word, as the word reader gave them.
inline void Flatten(VlToken first, std::vector<std::string>* words) {
    for (VlToken token = first; token; token = token.Next()) {
        switch (token.Kind()) {
            case VlTokenKind::kWord:
                words->emplace_back(token.Text());
                continue;
            case VlTokenKind::kList:
                words->emplace_back("[");
                break;
            case VlTokenKind::kBlock:
                words->emplace_back("{");
                break;
            case VlTokenKind::kString:
                words->emplace_back("\"");
                break;
        }
        Flatten(token.Child(), words);
        switch (token.Kind()) {
            case VlTokenKind::kList:
                words->emplace_back("]");
                break;
            case VlTokenKind::kBlock:
                words->emplace_back("}");
                break;
            default:
                words->emplace_back("\"");
                break;
        }
    }
}

// The lines of every token, in order.
inline std::vector<int> Lines(VlToken first) {
    std::vector<int> lines;
    std::vector<VlToken> after;  // where to go on once a group's contents are done
    for (VlToken token = first;;) {
        if (!token) {
            if (after.empty()) return lines;
            token = after.back();
            after.pop_back();
            continue;
        }
        lines.push_back(token.Line());
        if (token.IsGroup()) {
            after.push_back(token.Next());
            token = token.Child();
        } else {
            token = token.Next();
        }
    }
}

}  // namespace vrmltest
