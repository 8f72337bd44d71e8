// The first pass: the token trees it builds (groups, strings, lines), the messages of
// unmatched brackets, braces and quotes, inputs built to break it (deep nesting, huge
// words, stray bytes, exhausted memory), real files from two exporters, and its heap.
#include "VlVrmlPass1.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ReferenceWords.h"
#include "VlLocalHeap.h"
#include "VrmlTestSupport.h"

namespace {

using vrmltest::Dump;
using vrmltest::PassOverText;

TEST(FirstPass, GroupsHoldTheirContents) {
    const PassOverText read("Transform { children [ ] }");
    EXPECT_EQ(read.result, 0);
    EXPECT_EQ(read.pass.GetStatus(), 0);
    EXPECT_STREQ(read.pass.GetMessage(), "");
    EXPECT_EQ(Dump(read.pass.GetRoot()), "Transform {}(children []())");
    const VlToken block = read.pass.GetRoot().Next();
    EXPECT_EQ(block.Kind(), VlTokenKind::kBlock);
    EXPECT_FALSE(block.Next());
    EXPECT_FALSE(block.Child().Next().Child());
    EXPECT_FALSE(read.pass.GetRoot().Child());
}

TEST(FirstPass, TreesOfGroupsStringsAndCommas) {
    struct Case {
        const char* text;
        const char* tree;
    };
    for (const Case& c : {
             Case{"a b c", "a b c"},
             Case{"DEF X Shape { geometry Box { size 1 2 3 } }",
                  "DEF X Shape {}(geometry Box {}(size 1 2 3))"},
             Case{"url [\"a.png\", \"b c.png\"]", "url [](\"\"(a.png) , \"\"(b c.png))"},
             Case{"s \"\" t", "s \"\"() t"},
             Case{"[[[]]] {} x", "[]([]([]())) {}() x"},
             Case{"a'b", "a ' b"},
             Case{"p [1,2,3,]", "p [](1 , 2 , 3 ,)"},
             Case{"# only a comment\nx # and another", "x"},
             // A string's content is text, never a bracket or a brace.
             Case{"a \"]\" b", "a \"\"(]) b"},
             Case{"a \"}\" b", "a \"\"(}) b"},
             Case{"m [\"[\", \"{\"] n", "m [](\"\"([) , \"\"({)) n"},
         }) {
        const PassOverText read(c.text);
        EXPECT_EQ(read.result, 0) << c.text;
        EXPECT_EQ(Dump(read.pass.GetRoot()), c.tree) << c.text;
    }
}

TEST(FirstPass, EmptyStringsHaveOneEmptyPieceAndLongStringsSeveral) {
    const PassOverText empty("\"\"");
    const VlToken group = empty.pass.GetRoot();
    ASSERT_TRUE(group.Child());
    EXPECT_STREQ(group.Child().Text(), "");
    EXPECT_FALSE(group.Child().Next());

    const std::string content = std::string(300, 'x') + "\\\"" + std::string(300, 'y');
    const PassOverText long_string("\"" + content + "\" after");
    std::string joined;
    int pieces = 0;
    for (VlToken piece = long_string.pass.GetRoot().Child(); piece; piece = piece.Next(), ++pieces)
        joined += piece.Text();
    EXPECT_EQ(joined, content);
    EXPECT_EQ(pieces, 3);
    EXPECT_STREQ(long_string.pass.GetRoot().Next().Text(), "after");
}

TEST(FirstPass, TokensKeepTheirLines) {
    // A word ended by a line end has the next line's number; a group has its opener's.
    const PassOverText read("a\nb [\nc d ]\n\"s\nt\" e");
    EXPECT_EQ(Dump(read.pass.GetRoot(), true), "a@2 b@2 []@2(c@3 d@3) \"\"@4(s\nt@5) e@5");

    std::string nested;
    for (int i = 0; i < 10; ++i)
        nested += "[\n";
    nested += "x";
    for (int i = 0; i < 10; ++i)
        nested += " ]";
    const PassOverText deep(nested);
    EXPECT_EQ(deep.result, 0);
    int depth = 0;
    for (VlToken token = deep.pass.GetRoot(); token; token = token.Child(), ++depth) {
        if (depth < 10) {
            EXPECT_EQ(token.Kind(), VlTokenKind::kList);
            EXPECT_EQ(token.Line(), depth + 1);
            EXPECT_FALSE(token.Next());
        } else {
            EXPECT_STREQ(token.Text(), "x");
        }
    }
    EXPECT_EQ(depth, 11);
}

struct SyntaxCase {
    const char* name;
    std::string text;
    int result;
    int status;
    std::string message;
    std::string tree;
};

class SyntaxErrors : public ::testing::TestWithParam<SyntaxCase> {};

TEST_P(SyntaxErrors, GiveThePartsMessages) {
    const SyntaxCase& c = GetParam();
    const PassOverText read(c.text);
    EXPECT_EQ(read.result, c.result);
    EXPECT_EQ(read.pass.GetStatus(), c.status);
    EXPECT_EQ(read.pass.GetMessage(), c.message);
    EXPECT_EQ(Dump(read.pass.GetRoot()), c.tree);
}

INSTANTIATE_TEST_SUITE_P(
    FirstPass, SyntaxErrors,
    ::testing::Values(
        SyntaxCase{"MissingBracket", "a\n[ b", 1, 1, "']' is missing for '[' at 2", "a"},
        SyntaxCase{"MissingBrace", "a\n\n{ b", 1, 1, "'}' is missing for '{' at 3", "a"},
        SyntaxCase{"OpenString", "a \"b\nc", 1, 1, "Open String at 1", "a"},
        // Every group still open fails in turn; the outermost one's message stays.
        SyntaxCase{"OutermostOpenGroupIsNamed", "a\n[\n{ [ b", 1, 1, "']' is missing for '[' at 2",
                   "a"},
        // The wrong closer fails the brace, then closes the bracket around it.
        SyntaxCase{"WrongCloserClosesTheGroupAround", "[ x { y ] z", 1, 1,
                   "'}' is missing for '{' at 1", "[](x) z"},
        SyntaxCase{"StrayCloserStopsTheReading", "a\n] b", 0, 0, "Parentheses No Match at 2", "a"},
        SyntaxCase{"StrayBraceAtTheStart", "}", 1, 0, "Parentheses No Match at 1", ""},
        SyntaxCase{"WrongCloserFailsEveryGroupToTheTop", "a [ [ } b", 1, 1,
                   "Parentheses No Match at 1", "a"},
        SyntaxCase{"EmptyFile", "", 1, 0, "", ""},
        SyntaxCase{"OnlyComments", "#VRML V2.0 utf8\n# nothing\n", 1, 0, "", ""},
        SyntaxCase{"CutInsideAString", "x \"abc", 1, 1, "Open String at 1", "x"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FirstPass, NestingIsCappedWithoutOverflowingTheStack) {
    const PassOverText deepest(std::string(100000, '['));
    EXPECT_EQ(deepest.result, 1);
    EXPECT_EQ(deepest.pass.GetStatus(), 1);
    EXPECT_STREQ(deepest.pass.GetMessage(), "Nesting too deep at 1");
    EXPECT_FALSE(deepest.pass.GetRoot());

    const int limit = vl_limits::kMaxNesting;
    const PassOverText allowed("a " + std::string(limit, '[') + std::string(limit, ']'));
    EXPECT_EQ(allowed.result, 0);
    const PassOverText one_more("a\n" + std::string(limit, '{') + "\n\"" +
                                std::string(limit + 1, '}'));
    EXPECT_EQ(one_more.pass.GetStatus(), 1);
    EXPECT_STREQ(one_more.pass.GetMessage(), "Nesting too deep at 3");
    EXPECT_EQ(Dump(one_more.pass.GetRoot()), "a");
}

TEST(FirstPass, AHugeWordBecomesPiecesOfTheLimit) {
    const std::size_t size = 10 * 1000 * 1000;
    const PassOverText read(std::string(size, 'w'));
    EXPECT_EQ(read.result, 0);
    std::size_t pieces = 0, total = 0;
    for (VlToken token = read.pass.GetRoot(); token; token = token.Next(), ++pieces) {
        const std::size_t length = std::string_view(token.Text()).size();
        ASSERT_TRUE(length == 255 || !token.Next()) << pieces;
        total += length;
    }
    EXPECT_EQ(total, size);
    EXPECT_EQ(pieces, (size + 254) / 255);
}

TEST(FirstPass, StrayBytesGiveTokensOrTheOpenStringMessage) {
    const std::string nul("a\0b [\0] \xFF\xFE \x82", 12);
    const PassOverText bytes(nul);
    EXPECT_EQ(bytes.result, 0);
    EXPECT_EQ(bytes.pass.GetEncoding(), YsEncoding::kShiftJis);
    EXPECT_EQ(Dump(bytes.pass.GetRoot()), std::string("a [](") + ") \xFF\xFE \x82");

    const PassOverText cut("Shape { geometry Text { string [\"abc");
    EXPECT_EQ(cut.result, 1);
    EXPECT_STREQ(cut.pass.GetMessage(), "'}' is missing for '{' at 1");
}

TEST(FirstPass, ExhaustedTokenMemoryIsReportedAndTheProcessLives) {
    std::string many;
    for (int i = 0; i < 100000; ++i)
        many += "w" + std::to_string(i) + " ";
    const std::size_t limit = 2 * vl_limits::kHeapBlockBytes;
    const PassOverText flat(many, limit);
    EXPECT_EQ(flat.result, 1);
    EXPECT_EQ(flat.pass.GetStatus(), 2);
    EXPECT_STREQ(flat.pass.GetMessage(), "Out Of Memory.");
    EXPECT_LE(flat.pass.Heap().Bytes(), limit);
    // What was read before stays whole.
    std::size_t count = 0;
    for (VlToken token = flat.pass.GetRoot(); token; token = token.Next(), ++count)
        ASSERT_EQ(token.Text(), "w" + std::to_string(count));
    EXPECT_EQ(count, 2 * vl_limits::kTokensPerPage);

    // Inside groups, and when a piece of a long word needs a copy: the message stays, and
    // the groups still open are dropped.
    const PassOverText nested("keep [ { " + many + " } ]", limit);
    EXPECT_EQ(nested.pass.GetStatus(), 2);
    EXPECT_STREQ(nested.pass.GetMessage(), "Out Of Memory.");
    EXPECT_EQ(Dump(nested.pass.GetRoot()), "keep");
    PassOverText copies(std::string(254, 'c') + "\xE3\x81\x82 d", vl_limits::kHeapBlockBytes);
    EXPECT_EQ(copies.pass.GetStatus(), 2);
    EXPECT_FALSE(copies.pass.GetRoot());
    // The reader stopped with a character handed back, whose bytes went to the pass.
    char word[256];
    EXPECT_EQ(copies.reader.GetWord(word, sizeof word), 0u);
}

TEST(FirstPass, AFileThatDoesNotOpenGivesNoTree) {
    for (const char* path : {"/", "/nonexistent-qortex-folder/a.wrl"}) {
        YsReadWordFile reader;
        EXPECT_EQ(reader.Open(path), nullptr) << path;
        VlVrmlPass1 pass;
        EXPECT_EQ(pass.Run(reader), 1);
        EXPECT_FALSE(pass.GetRoot());
    }
}

TEST(FirstPass, RecordsTheEncodingItRead) {
    EXPECT_EQ(PassOverText("x \"\xE3\x81\x82\"").pass.GetEncoding(), YsEncoding::kUtf8);
    EXPECT_EQ(PassOverText("x \"\x82\xA0\"").pass.GetEncoding(), YsEncoding::kShiftJis);
}

// Files written by two exporters, read where their package installs them: each reads with
// no message, in LF-only lines, and its tree gives back every word the reader gives.
TEST(FirstPass, RealFilesOfTwoExporters) {
    const std::filesystem::path folder = "/usr/share/assimp/models/WRL";
    for (const char* name : {"Wuson.wrl", "MotionCaptureROM.WRL"}) {
        const std::filesystem::path path = folder / name;
        ASSERT_TRUE(std::filesystem::is_regular_file(path))
            << path << " (package assimp-testmodels)";
        YsReadWordFile reader;
        ASSERT_NE(reader.Open(path.c_str()), nullptr);
        VlVrmlPass1 pass;
        EXPECT_EQ(pass.Run(reader), 0) << name;
        EXPECT_EQ(pass.GetStatus(), 0);
        EXPECT_STREQ(pass.GetMessage(), "");
        reader.Close();

        std::ifstream file(path, std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        std::vector<std::string> expected;
        for (const vrmltest::ReferenceWord& word :
             vrmltest::ReferenceWordReader::All(text.str(), true, 256))
            expected.push_back(word.text);
        std::vector<std::string> flattened;
        vrmltest::Flatten(pass.GetRoot(), &flattened);
        EXPECT_EQ(flattened, expected) << name;
        EXPECT_GT(flattened.size(), 10000u);

        // With CR LF line ends the words and their lines are the same.
        std::string crlf;
        crlf.reserve(2 * text.str().size());
        for (const char c : text.str()) {
            if (c == '\n') crlf += '\r';
            crlf += c;
        }
        const PassOverText windows(crlf);
        EXPECT_EQ(windows.result, 0);
        std::vector<std::string> words;
        vrmltest::Flatten(windows.pass.GetRoot(), &words);
        EXPECT_EQ(words, flattened) << name;
        EXPECT_EQ(vrmltest::Lines(windows.pass.GetRoot()), vrmltest::Lines(pass.GetRoot())) << name;
    }
}

TEST(FirstPass, CloseTokens) {
    EXPECT_EQ(VlIsNotCloseToken("]"), 0);
    EXPECT_EQ(VlIsNotCloseToken("}"), 0);
    for (const char* other : {"[", "{", "\"", "]]", "", "x"})
        EXPECT_EQ(VlIsNotCloseToken(other), 1);
}

TEST(LocalHeap, BlocksAreAtLeast64KiBAndExactlyLargerRequests) {
    VlLocalHeap heap;
    EXPECT_EQ(heap.Head(), nullptr);
    void* large = heap.Alloc(100000);
    ASSERT_NE(large, nullptr);
    ASSERT_NE(heap.Head(), nullptr);
    EXPECT_EQ(heap.Head()->Capacity(), 100000u);
    EXPECT_EQ(heap.Head()->Used(), 100000u);
    void* small = heap.Alloc(16);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(heap.Head()->Capacity(), 65536u);
    EXPECT_EQ(heap.Head()->Used(), 16u);
    EXPECT_EQ(heap.Head()->Next()->Capacity(), 100000u);
    EXPECT_EQ(heap.Head()->Next()->Next(), nullptr);

    // Requests are rounded to 16 bytes and aligned; a full block is left behind.
    void* odd = heap.Alloc(1);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(odd) % 16, 0u);
    EXPECT_EQ(heap.Head()->Used(), 32u);
    heap.Alloc(65536 - 32);
    EXPECT_EQ(heap.Head()->Used(), 65536u);
    heap.Alloc(1);
    EXPECT_EQ(heap.Head()->Used(), 16u);
    EXPECT_EQ(heap.Bytes(), 100000u + 2 * 65536u);

    heap.SetLimit(heap.Bytes() + 65535);
    EXPECT_EQ(heap.Alloc(65536), nullptr);
    EXPECT_EQ(heap.Alloc(~std::size_t{0}), nullptr);
}

TEST(LocalHeap, BlockInit) {
    VlLocalHeapLst block;
    EXPECT_EQ(block.Alloc(1), nullptr);
    ASSERT_EQ(block.Init(32), 0);
    EXPECT_NE(block.Alloc(16), nullptr);
    EXPECT_NE(block.Alloc(16), nullptr);
    EXPECT_EQ(block.Alloc(1), nullptr);
}

}  // namespace
