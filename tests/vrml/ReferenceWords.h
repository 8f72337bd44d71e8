// The word reader's rules written out literally, one character token at a time, for tests
// and the fuzz target to compare the reader against. It keeps the reader's three
// departures from the plain rules: an input that is valid UTF-8 is cut into UTF-8
// sequences (any other input is Shift_JIS: a lead byte, 0x81 to 0x9F or 0xE0 to 0xFC,
// pairs with a next byte of 0x40 to 0xFC other than 0x7F), a word that
// the length limit completed and that white space, a delimiter or a comment follows does
// not read as the end of the input, and a character longer than the whole limit is cut.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "YsReadChar.h"

namespace vrmltest {

struct ReferenceWord {
    std::string text;
    std::size_t length = 0;  // GetWord's result: 1 for the empty string content
    int line = 0;            // the line number after the word
    friend bool operator==(const ReferenceWord&, const ReferenceWord&) = default;
};

class ReferenceWordReader {
  public:
    ReferenceWordReader(std::string_view input, bool comments)
        : input_(input),
          utf8_(YsIsValidUtf8(reinterpret_cast<const unsigned char*>(input.data()), input.size())),
          comments_(comments) {}

    // As YsReadWordFile::GetWord.
    std::size_t GetWord(std::string* word, std::size_t size) {
        word->clear();
        if (size < 2) return 0;
        const std::size_t limit = size - 1;
        for (;;) {
            if ((state_ == 0 || state_ == 2) && word->size() == limit) return word->size();
            const Token token = Next();
            const bool eof = token.bytes.empty();
            const char first = eof || token.tail ? 'x' : token.bytes[0];
            const bool space = first == ' ' || first == '\t' || first == '\r' || first == '\n';
            const bool delimiter =
                std::string_view("\"',[]{}").find(first) != std::string_view::npos;
            const bool hash = first == '#' && comments_;
            switch (state_) {
                case 0:
                    if (eof) return word->size();
                    if (hash) {
                        state_ = 4;
                        if (!word->empty()) return word->size();
                        break;
                    }
                    if (delimiter || space) {
                        if (delimiter) pending_ = token;
                        state_ = 1;
                        if (!word->empty()) return word->size();
                        break;
                    }
                    if (!Append(token, word, limit)) return word->size();
                    break;
                case 1:
                    if (eof) return 0;
                    if (hash) {
                        state_ = 4;
                    } else if (first == '"') {
                        state_ = 2;
                        *word = "\"";
                        return 1;
                    } else if (delimiter) {
                        *word = std::string(token.bytes);
                        return 1;
                    } else if (!space) {
                        pending_ = token;
                        state_ = 0;
                    }
                    break;
                case 2:
                    if (eof) return word->size();
                    if (first == '"') {
                        pending_ = token;
                        state_ = 3;
                        return word->empty() ? 1 : word->size();
                    }
                    if (!Append(token, word, limit)) return word->size();
                    break;
                case 3:
                    state_ = 1;
                    *word = std::string(token.bytes);
                    return 1;
                default:
                    if (eof) return 0;
                    if (first == '\r' || first == '\n') state_ = 1;
                    break;
            }
        }
    }

    int Line() const { return line_; }

    // Every word with the given size, and the line after each.
    static std::vector<ReferenceWord> All(std::string_view input, bool comments, std::size_t size) {
        ReferenceWordReader reader(input, comments);
        std::vector<ReferenceWord> words;
        std::string text;
        while (const std::size_t length = reader.GetWord(&text, size))
            words.push_back({text, length, reader.Line()});
        return words;
    }

  private:
    struct Token {
        std::string_view bytes;  // in the input; empty at the end of the input
        bool tail = false;       // the rest of a character cut by the limit
    };

    Token Next() {
        if (pending_) return *std::exchange(pending_, std::nullopt);
        if (at_ >= input_.size()) return {};
        std::size_t length = 1;
        const auto c = static_cast<unsigned char>(input_[at_]);
        const char after = at_ + 1 < input_.size() ? input_[at_ + 1] : '\0';
        if ((c == '\r' && after == '\n') || (c == '\n' && after == '\r') ||
            (c == '\\' && (after == '\\' || after == '"'))) {
            length = 2;
        } else if (c >= 0x80) {
            if (utf8_) {
                length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
            } else {
                const auto next = static_cast<unsigned char>(after);
                const bool lead = (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
                const bool trail = next >= 0x40 && next <= 0xFC && next != 0x7F;
                length = at_ + 1 < input_.size() && lead && trail ? 2 : 1;
            }
        }
        Token token{input_.substr(at_, length), false};
        at_ += length;
        if (c == '\r' || c == '\n') ++line_;
        return token;
    }

    // Appends a token that fits; false when the word is complete without it.
    bool Append(const Token& token, std::string* word, std::size_t limit) {
        if (word->size() + token.bytes.size() <= limit) {
            *word += token.bytes;
            return true;
        }
        if (word->empty()) {
            *word = std::string(token.bytes.substr(0, limit));
            pending_ = Token{token.bytes.substr(limit), true};
        } else {
            pending_ = token;
        }
        return false;
    }

    std::string_view input_;
    std::size_t at_ = 0;
    bool utf8_;
    bool comments_;
    int state_ = 1;
    int line_ = 1;
    std::optional<Token> pending_;
};

}  // namespace vrmltest
