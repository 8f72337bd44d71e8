// The word reader: groups the character tokens of YsReadChar.h into the words of a VRML97
// text, counting lines.
//
// Words are runs of ordinary characters; each delimiter (double quote, single quote,
// comma, brackets, braces) is a word of its own; a string's content, from the character
// after its opening quote up to its closing quote, is one word that keeps its blanks,
// line ends, '#' and backslash escapes as written (an empty content is the empty text,
// given with length 1). Blanks, tabs and line ends separate words, and with comments on
// a '#' outside a string skips the rest of its line. A word or string content longer
// than the limit arrives in pieces that never split a character token (unless the limit
// is below 4 bytes, shorter than the character itself).
//
// States of the reader between calls:
//   0 inside a word, 1 between words, 2 inside a string, 3 the closing quote pending,
//   4 inside a comment.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "YsReadCharFile.h"

// One word where it stands in the input buffer (YsReadWordFile::NextWord).
struct YsWord {
    enum Kind : std::uint8_t {
        kEnd,          // the end of the input
        kText,         // a word or a piece of a string's content: offset and length
        kEmptyString,  // the content of an empty string
        kDelimiter,    // one delimiter character
    };
    Kind kind = kEnd;
    char delimiter = 0;  // for kDelimiter: '"', '\'', ',', '[', ']', '{' or '}'
    // For kText: the word ended at the length limit, so the byte after it is the first of
    // a word still to come. Otherwise the reader never reads that byte (or the NUL after
    // the input) again, keeping what it needs of it, and the caller may overwrite it.
    bool cut = false;
    std::size_t offset = 0;
    std::size_t length = 0;
};

class YsReadWordFile {
  public:
    YsReadWordFile();
    ~YsReadWordFile();
    YsReadWordFile(const YsReadWordFile&) = delete;
    YsReadWordFile& operator=(const YsReadWordFile&) = delete;

    // Opens and closes the file of the embedded character reader (YsReadCharFile).
    std::FILE* Open(const char* path);
    int Close();

    // '#' outside a string starts a comment from now on (off after construction).
    void EnableComments() { comments_ = true; }
    // Reads from source from now on; the embedded file reader until then.
    void SetSource(YsReadChar* source) { source_ = source; }
    YsReadChar* Source() const { return source_; }

    // Reads the next word into destination, which holds size bytes with the terminating
    // NUL; its length in bytes, 0 at the end of the input. An empty string content is
    // given as the empty text with length 1. A size below 2 returns 0 at once.
    std::size_t GetWord(char* destination, std::size_t size);

    // The next word of at most limit bytes (limit at least 1), left where it stands.
    YsWord NextWord(std::size_t limit);

    // The line of the last character token read, counted from 1.
    int GetLineNumber() const { return line_; }

    // 0 for tab, LF, CR and blank, else 1; the first byte of token decides.
    static int IsNotSpace(const char* token);
    // 0 for double quote, single quote, comma, brackets and braces, else 1.
    static int IsNotDelimiter(const char* token);

    const char* GetClassName() const { return "YsReadWordFile"; }

  private:
    struct Token {
        std::size_t offset = 0;
        std::size_t length = 0;  // 0 at the end of the input
        unsigned char first = 0;
    };
    Token ReadToken();

    bool comments_ = false;
    int state_ = 1;
    YsReadChar* source_;
    // A token read but handed back. Its first byte is kept here: the first pass may have
    // overwritten it in the buffer.
    Token pending_;
    bool hasPending_ = false;
    int line_ = 1;
    YsReadCharFile file_;
};
