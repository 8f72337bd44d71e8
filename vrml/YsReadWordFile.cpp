#include "YsReadWordFile.h"

#include <algorithm>
#include <cstring>

#include "VlLimits.h"

namespace {

// What a byte may be at the start of a character token. The runs that make up most of a
// file (ordinary characters of a word, blanks between words, plain characters of a
// string) are taken by the class alone; everything else goes through ReadToken.
enum ByteClass : unsigned char {
    kPlain,      // an ordinary character of a word and of a string
    kBlank,      // blank or tab
    kLineEnd,    // CR or LF: may pair with the next byte
    kDelimiter,  // ' , [ ] { }
    kQuote,      // "
    kHash,       // '#': a comment's start, with comments on
    kBackslash,  // may pair with the next byte
    kHigh,       // 128 or more: the first byte of a multi-byte character
};

struct ClassTable {
    ByteClass of[256];
    bool inWord[256];    // a one-byte token that a word takes as it is
    bool inString[256];  // the same for a string's content
    constexpr ClassTable() : of(), inWord(), inString() {
        for (int c = 0; c < 256; ++c)
            of[c] = c >= 0x80 ? kHigh : kPlain;
        of[static_cast<unsigned char>(' ')] = kBlank;
        of[static_cast<unsigned char>('\t')] = kBlank;
        of[static_cast<unsigned char>('\r')] = kLineEnd;
        of[static_cast<unsigned char>('\n')] = kLineEnd;
        for (char c : {'\'', ',', '[', ']', '{', '}'})
            of[static_cast<unsigned char>(c)] = kDelimiter;
        of[static_cast<unsigned char>('"')] = kQuote;
        of[static_cast<unsigned char>('#')] = kHash;
        of[static_cast<unsigned char>('\\')] = kBackslash;
        for (int c = 0; c < 256; ++c) {
            inWord[c] = of[c] == kPlain;
            inString[c] =
                of[c] == kPlain || of[c] == kBlank || of[c] == kDelimiter || of[c] == kHash;
        }
    }
};
constexpr ClassTable kClass;

bool IsSpaceByte(unsigned char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool IsDelimiterByte(unsigned char c) {
    return kClass.of[c] == kDelimiter || kClass.of[c] == kQuote;
}

}  // namespace

YsReadWordFile::YsReadWordFile() : source_(&file_) {}

YsReadWordFile::~YsReadWordFile() {
    Close();
}

std::FILE* YsReadWordFile::Open(const char* path) {
    state_ = 1;
    hasPending_ = false;
    line_ = 1;
    return file_.Open(path);
}

int YsReadWordFile::Close() {
    return file_.Close();
}

int YsReadWordFile::IsNotSpace(const char* token) {
    return IsSpaceByte(static_cast<unsigned char>(token[0])) ? 0 : 1;
}

int YsReadWordFile::IsNotDelimiter(const char* token) {
    return IsDelimiterByte(static_cast<unsigned char>(token[0])) ? 0 : 1;
}

YsReadWordFile::Token YsReadWordFile::ReadToken() {
    if (hasPending_) {
        hasPending_ = false;
        return pending_;
    }
    YsReadChar& source = *source_;
    const std::size_t at = source.Position();
    Token token;
    token.offset = at;
    if (at >= source.Size()) return token;
    token.length = source.TokenLength(at);
    token.first = static_cast<unsigned char>(source.Data()[at]);
    source.SetPosition(at + token.length);
    if ((token.first == '\n' || token.first == '\r') && line_ < vl_limits::kMaxLine) ++line_;
    return token;
}

std::size_t YsReadWordFile::GetWord(char* destination, std::size_t size) {
    if (size < 2) {
        if (size == 1) destination[0] = '\0';
        return 0;
    }
    const YsWord word = NextWord(size - 1);
    switch (word.kind) {
        case YsWord::kText:
            std::memcpy(destination, source_->Data() + word.offset, word.length);
            destination[word.length] = '\0';
            return word.length;
        case YsWord::kEmptyString:
            destination[0] = '\0';
            return 1;
        case YsWord::kDelimiter:
            destination[0] = word.delimiter;
            destination[1] = '\0';
            return 1;
        case YsWord::kEnd:
            break;
    }
    destination[0] = '\0';
    return 0;
}

YsWord YsReadWordFile::NextWord(std::size_t limit) {
    YsReadChar& source = *source_;
    source.Load();
    const auto* bytes = reinterpret_cast<const unsigned char*>(source.Data());
    const std::size_t size = source.Size();
    // A token handed back before the input was handed over (YsReadChar::TakeBuffer) names
    // bytes that are gone.
    if (size == 0) hasPending_ = false;

    YsWord word;
    std::size_t length = 0;
    const auto text = [&](bool cut) {
        word.kind = length > 0 ? YsWord::kText : YsWord::kEnd;
        word.length = length;
        word.cut = cut;
        return word;
    };
    const auto delimiter = [&](const Token& token) {
        word.kind = YsWord::kDelimiter;
        word.delimiter = static_cast<char>(token.first);
        word.offset = token.offset;
        return word;
    };
    // Appends a token; false when it does not fit and the word is complete without it, the
    // token handed back. A token that does not fit into an empty word is cut instead: as
    // many of its bytes as fit are taken, the rest handed back as a token that only
    // continues a character. Only limits below the longest token (4 bytes) cut.
    const auto append = [&](const Token& token) {
        if (length + token.length <= limit) {
            if (length == 0) word.offset = token.offset;
            length += token.length;
            return true;
        }
        if (length == 0) {
            word.offset = token.offset;
            length = limit;
            pending_ = Token{token.offset + limit, token.length - limit, 0};
        } else {
            pending_ = token;
        }
        hasPending_ = true;
        return false;
    };
    // Appends the run of one-byte tokens at the position that the table takes as they are,
    // up to the limit; false when there is none.
    const auto appendRun = [&](const bool* table) {
        const std::size_t at = source.Position();
        const std::size_t end = at + std::min(limit - length, size - at);
        std::size_t run = at;
        while (run < end && table[bytes[run]])
            ++run;
        if (run == at) return false;
        if (length == 0) word.offset = at;
        length += run - at;
        source.SetPosition(run);
        return true;
    };

    for (;;) {
        switch (state_) {
            case 0: {  // inside a word
                for (;;) {
                    if (length == limit) return text(true);
                    if (!hasPending_ && appendRun(kClass.inWord)) {
                        // A blank or a delimiter right after the run ends the word, as
                        // ReadToken would find below.
                        const std::size_t run = source.Position();
                        if (length < limit && run < size) {
                            const unsigned char c = bytes[run];
                            if (kClass.of[c] == kBlank) {
                                source.SetPosition(run + 1);
                                state_ = 1;
                                return text(false);
                            }
                            if (kClass.of[c] == kDelimiter || kClass.of[c] == kQuote) {
                                pending_ = Token{run, 1, c};
                                hasPending_ = true;
                                source.SetPosition(run + 1);
                                state_ = 1;
                                return text(false);
                            }
                        }
                        continue;
                    }
                    const Token token = ReadToken();
                    if (token.length == 0) return text(false);
                    if (token.first == '#' && comments_) {
                        state_ = 4;
                        if (length > 0) return text(false);
                        break;
                    }
                    if (IsDelimiterByte(token.first)) {
                        pending_ = token;
                        hasPending_ = true;
                        state_ = 1;
                        if (length > 0) return text(false);
                        break;
                    }
                    if (IsSpaceByte(token.first)) {
                        state_ = 1;
                        if (length > 0) return text(false);
                        break;
                    }
                    if (!append(token)) return text(true);
                }
                break;
            }
            case 1: {  // between words
                for (;;) {
                    if (!hasPending_) {
                        std::size_t at = source.Position();
                        while (at < size && kClass.of[bytes[at]] == kBlank)
                            ++at;
                        // One-byte tokens that ReadToken would hand over as they are
                        // (the end of the input is left to it).
                        const unsigned char c = at < size ? bytes[at] : 0;
                        const ByteClass k = at < size ? kClass.of[c] : kLineEnd;
                        if (k == kPlain) {
                            source.SetPosition(at);
                            state_ = 0;
                            break;
                        }
                        source.SetPosition(k == kDelimiter || k == kQuote ? at + 1 : at);
                        if (k == kQuote) {
                            state_ = 2;
                            return delimiter(Token{at, 1, c});
                        }
                        if (k == kDelimiter) return delimiter(Token{at, 1, c});
                    }
                    const Token token = ReadToken();
                    if (token.length == 0) return text(false);
                    if (token.first == '#' && comments_) {
                        state_ = 4;
                        break;
                    }
                    if (token.first == '"') {
                        state_ = 2;
                        return delimiter(token);
                    }
                    if (IsDelimiterByte(token.first)) return delimiter(token);
                    if (IsSpaceByte(token.first)) continue;
                    pending_ = token;
                    hasPending_ = true;
                    state_ = 0;
                    break;
                }
                break;
            }
            case 2: {  // inside a string
                for (;;) {
                    if (length == limit) return text(true);
                    if (!hasPending_ && appendRun(kClass.inString)) continue;
                    const Token token = ReadToken();
                    if (token.length == 0) return text(false);
                    if (token.first == '"') {
                        pending_ = token;
                        hasPending_ = true;
                        state_ = 3;
                        if (length > 0) return text(false);
                        word.kind = YsWord::kEmptyString;
                        word.offset = token.offset;
                        return word;
                    }
                    if (!append(token)) return text(true);
                }
                break;
            }
            case 3: {  // the closing quote
                state_ = 1;
                return delimiter(ReadToken());
            }
            default: {  // inside a comment
                for (;;) {
                    const Token token = ReadToken();
                    if (token.length == 0) return text(false);
                    if (token.first == '\n' || token.first == '\r') {
                        state_ = 1;
                        break;
                    }
                }
                break;
            }
        }
    }
}
