// The word reader: which words a text gives (delimiters, strings with their escapes,
// comments, pieces of long words, multi-byte characters of both encodings), how lines are
// counted, and that it gives exactly what the rules written out one token at a time give.
#include "YsReadWordFile.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "ReferenceWords.h"
#include "VrmlTestSupport.h"
#include "YsReadCharMemory.h"

namespace {

using vrmltest::ReferenceWordReader;
using vrmltest::Words;

struct WordCase {
    const char* name;
    std::string text;
    bool comments;
    std::vector<std::string> words;
    std::vector<std::size_t> lengths;  // GetWord's results, when they are not the words' lengths
};

class WordTable : public ::testing::TestWithParam<WordCase> {};

TEST_P(WordTable, GivesTheWords) {
    const WordCase& c = GetParam();
    EXPECT_EQ(Words(c.text, c.comments), c.words);
    if (c.lengths.empty()) return;
    YsReadCharMemory memory(c.text);
    YsReadWordFile reader;
    reader.SetSource(&memory);
    if (c.comments) reader.EnableComments();
    char word[256];
    std::vector<std::size_t> lengths;
    while (const std::size_t length = reader.GetWord(word, sizeof word))
        lengths.push_back(length);
    EXPECT_EQ(lengths, c.lengths);
}

const std::string kKanjiUtf8 = "\xE3\x81\x82";  // U+3042, three bytes
// Shift_JIS characters whose second byte is a backslash (0x95 0x5C) and an opening brace
// (0x81 0x7B); neither is valid UTF-8, so the pair rule reads them.
const std::string kSjisBackslash = "\x95\x5C";
const std::string kSjisBrace = "\x81\x7B";

INSTANTIATE_TEST_SUITE_P(
    Words, WordTable,
    ::testing::Values(
        WordCase{"DelimitersAndAString",
                 "name \"a b\" [1, 2]",
                 true,
                 {"name", "\"", "a b", "\"", "[", "1", ",", "2", "]"},
                 {}},
        WordCase{"EmptyStringIsTheEmptyTextOfLengthOne", "\"\"", true, {"\"", "", "\""}, {1, 1, 1}},
        WordCase{
            "EscapedQuoteStaysInTheString", "\"x\\\"y\" z", true, {"\"", "x\\\"y", "\"", "z"}, {}},
        WordCase{
            "EscapedBackslashBeforeTheQuote", "\"x\\\\\" z", true, {"\"", "x\\\\", "\"", "z"}, {}},
        WordCase{"CommentRightAfterAWord", "a#x\nb", true, {"a", "b"}, {}},
        WordCase{"CommentInsideAStringIsText", "\"a # b\"", true, {"\"", "a # b", "\""}, {}},
        WordCase{
            "LeadingBlanksAndLineEnds", " \t\r\n\n  name [x]", true, {"name", "[", "x", "]"}, {}},
        WordCase{"CommentsOffHashIsAWordCharacter", "a#x\nb", false, {"a#x", "b"}, {}},
        WordCase{"SingleQuoteIsADelimiter", "a'b", true, {"a", "'", "b"}, {}},
        WordCase{"ShiftJisSecondByteBackslash",
                 "\"" + kSjisBackslash + "\" x",
                 true,
                 {"\"", kSjisBackslash, "\"", "x"},
                 {}},
        WordCase{"ShiftJisSecondByteBrace",
                 "x" + kSjisBrace + "y z",
                 true,
                 {"x" + kSjisBrace + "y", "z"},
                 {}},
        WordCase{"Utf8StringEndsAfterAThreeByteCharacter",
                 "\"" + kKanjiUtf8 + "\" x",
                 true,
                 {"\"", kKanjiUtf8, "\"", "x"},
                 {}},
        // One byte that is not UTF-8 elsewhere puts the whole input under the pair rule;
        // a lead byte before the closing quote cannot take the quote along.
        WordCase{"InvalidUtf8ElsewhereMeansPairs",
                 "\"" + kKanjiUtf8 + "\" \xFF",
                 true,
                 {"\"", kKanjiUtf8, "\"", "\xFF"},
                 {}},
        // Half-width katakana are one byte each in Shift_JIS: an odd number of them before
        // the quote still ends the string.
        WordCase{"HalfWidthKatakanaBeforeTheQuote",
                 "\"\xCC\xA7\xB2\" x",
                 true,
                 {"\"", "\xCC\xA7\xB2", "\"", "x"},
                 {}},
        // Bytes that start no character stand alone, so a name the writer puts out with one
        // at its end reads back with its quote.
        WordCase{"ByteStartingNoCharacterBeforeTheQuote",
                 "\"a\xFF\" x",
                 true,
                 {"\"", "a\xFF", "\"", "x"},
                 {}},
        WordCase{"LeadByteBeforeTheQuoteKeepsTheQuote",
                 "\"a\x81\" x",
                 true,
                 {"\"", "a\x81", "\"", "x"},
                 {}},
        WordCase{"LoneLastHighByteIsOneToken", "ab \x82", true, {"ab", "\x82"}, {}},
        WordCase{"NulBytesAreWordCharacters", std::string("a\0b c", 5), true, {"a", "c"}, {3, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WordReader, LongWordsArriveInPiecesOfTheLimit) {
    const std::string word(300, 'w');
    EXPECT_EQ(Words(word, true),
              (std::vector<std::string>{std::string(255, 'w'), std::string(45, 'w')}));
    const std::string content(600, 's');
    EXPECT_EQ(Words("\"" + content + "\"", true),
              (std::vector<std::string>{"\"", std::string(255, 's'), std::string(255, 's'),
                                        std::string(90, 's'), "\""}));
    // Characters are never split: a two-byte character that would reach byte 256 starts the
    // next piece.
    const std::string pairs = std::string(254, 'p') + kKanjiUtf8 + "q";
    EXPECT_EQ(Words(pairs, true),
              (std::vector<std::string>{std::string(254, 'p'), kKanjiUtf8 + "q"}));
}

// The plain rules leave the state "inside a word" after a word the limit completed; white
// space, a delimiter or a comment next then completes an empty word, whose length 0 read as
// the end of the input and dropped the rest of the file.
TEST(WordReader, AWordOfExactlyTheLimitDoesNotEndTheInput) {
    const std::string word(255, 'w');
    for (const char* after : {" rest", "\nrest", "\r\nrest", ",rest", "#note\nrest", "[rest"}) {
        const std::vector<std::string> words = Words(word + after, true);
        ASSERT_FALSE(words.empty());
        EXPECT_EQ(words.front(), word);
        EXPECT_EQ(words.back(), "rest") << after;
    }
}

TEST(WordReader, TinySizesCutCharactersButNeverLoop) {
    EXPECT_EQ(Words("ab", true, 1), std::vector<std::string>{});
    EXPECT_EQ(Words("ab " + kKanjiUtf8, true, 2),
              (std::vector<std::string>{"a", "b", "\xE3", "\x81", "\x82"}));
    // An escape cut in two no longer escapes; the piece after it is empty.
    EXPECT_EQ(Words("\"\\\"\"", true, 2), (std::vector<std::string>{"\"", "\\", "\"", "", "\""}));
}

TEST(WordReader, LinesCountEveryLineEndOnce) {
    struct Case {
        std::string text;
        int lines;
    };
    for (const Case& c : {Case{"a\r\nb", 2}, Case{"a\n\rb", 2}, Case{"a\rb", 2}, Case{"a\nb", 2},
                          Case{"a\r\rb", 3}, Case{"a\n\nb", 3}, Case{"a\r\n\r\nb", 3},
                          Case{"a\n\r\nb", 3}, Case{"a\"x\r\ny\"b", 2}, Case{"#c\r\n#d\nb", 3}}) {
        YsReadCharMemory memory(c.text);
        YsReadWordFile reader;
        reader.SetSource(&memory);
        reader.EnableComments();
        char word[256];
        while (reader.GetWord(word, sizeof word) != 0) {
        }
        EXPECT_EQ(reader.GetLineNumber(), c.lines) << c.text;
    }
}

TEST(WordReader, SpaceAndDelimiterTests) {
    for (const char* space : {" ", "\t", "\r", "\n", "\r\n"})
        EXPECT_EQ(YsReadWordFile::IsNotSpace(space), 0);
    for (const char* other : {"a", "#", ",", "\v"})
        EXPECT_EQ(YsReadWordFile::IsNotSpace(other), 1);
    for (const char* delimiter : {"\"", "'", ",", "[", "]", "{", "}"})
        EXPECT_EQ(YsReadWordFile::IsNotDelimiter(delimiter), 0);
    for (const char* other : {"a", "#", " ", "\\\"", "("})
        EXPECT_EQ(YsReadWordFile::IsNotDelimiter(other), 1);
}

TEST(WordReader, TheEncodingIsValidUtf8OrShiftJis) {
    struct Case {
        std::string text;
        YsEncoding encoding;
    };
    for (const Case& c :
         {Case{"plain", YsEncoding::kUtf8}, Case{kKanjiUtf8, YsEncoding::kUtf8},
          Case{"\xF0\x9F\x98\x80", YsEncoding::kUtf8}, Case{kSjisBackslash, YsEncoding::kShiftJis},
          Case{"\xC0\x80", YsEncoding::kShiftJis},          // overlong
          Case{"\xED\xA0\x80", YsEncoding::kShiftJis},      // surrogate
          Case{"\xF4\x90\x80\x80", YsEncoding::kShiftJis},  // above U+10FFFF
          Case{"\xE3\x81", YsEncoding::kShiftJis}}) {       // cut short
        YsReadCharMemory memory(c.text);
        EXPECT_EQ(memory.Encoding(), c.encoding) << c.text;
    }
}

// Random texts over the bytes the rules care about, with every size and both comment
// settings: the reader gives the words, lengths and lines of the literal rules.
TEST(WordReader, MatchesTheRulesTokenByToken) {
    const std::vector<std::string> pieces = {"a",
                                             "bc",
                                             " ",
                                             "\t",
                                             "\r",
                                             "\n",
                                             "\r\n",
                                             "\n\r",
                                             "\"",
                                             "'",
                                             ",",
                                             "[",
                                             "]",
                                             "{",
                                             "}",
                                             "#",
                                             "\\",
                                             "\\\\",
                                             "\\\"",
                                             kKanjiUtf8,
                                             "\xC3\xA9",
                                             "\xF0\x9F\x98\x80",
                                             kSjisBackslash,
                                             "\x82",
                                             std::string(1, '\0'),
                                             "0.5",
                                             std::string(40, 'z')};
    std::mt19937 random(64);
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        const int n = static_cast<int>(random() % 60);
        for (int i = 0; i < n; ++i)
            text += pieces[random() % pieces.size()];
        const bool comments = random() % 2 == 0;
        const std::size_t size = std::vector<std::size_t>{2, 3, 4, 5, 7, 16, 256}[random() % 7];

        YsReadCharMemory memory(text);
        YsReadWordFile reader;
        reader.SetSource(&memory);
        if (comments) reader.EnableComments();
        // A one-byte word NUL and the empty string content read alike.
        const auto text_of = [](std::string word, std::size_t length) {
            return length == 1 && word[0] == '\0' ? std::string() : word;
        };
        std::vector<vrmltest::ReferenceWord> got;
        std::vector<char> word(size);
        while (const std::size_t length = reader.GetWord(word.data(), size)) {
            got.push_back({text_of(std::string(word.data(), length), length), length,
                           reader.GetLineNumber()});
        }
        std::vector<vrmltest::ReferenceWord> expected =
            ReferenceWordReader::All(text, comments, size);
        for (vrmltest::ReferenceWord& w : expected)
            w.text = text_of(w.text, w.length);
        ASSERT_EQ(got, expected) << "round " << round << ", size " << size << ", comments "
                                 << comments;
    }
}

TEST(WordReader, FilesThatCannotBeReadDoNotOpen) {
    YsReadWordFile reader;
    EXPECT_EQ(reader.Open("/"), nullptr);  // a folder
    EXPECT_EQ(reader.Open("/nonexistent-qortex-folder/a.wrl"), nullptr);
    EXPECT_EQ(reader.Open("/proc/self/status/a.wrl"), nullptr);  // below a file
    EXPECT_EQ(reader.Open("/dev/null"), nullptr);                // a device
    EXPECT_EQ(reader.Close(), 0);
    char word[16];
    EXPECT_EQ(reader.GetWord(word, sizeof word), 0u);
}

}  // namespace
