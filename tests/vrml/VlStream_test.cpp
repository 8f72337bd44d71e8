// Output streams: pieces of text in, exact bytes out (indentation by nesting level, line
// starts, closers at level 0), open and close results, pieces of any length, and write
// errors that Close reports.
#include "VlStream.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "FieldTestSupport.h"
#include "VrmlTestSupport.h"

namespace {

using vrmltest::CapturedDiagnostics;
using vrmltest::ReadWholeFile;
using vrmltest::TempDirectory;

struct StreamRow {
    const char* name;
    std::vector<std::string> pieces;
    std::string bytes;
};

// The indentation of levels 0 to 9: two blanks a level, a tab for four.
const char* const kIndents[] = {"",   "  ",       "    ",       "      ", "\t",
                                "\t  ", "\t    ", "\t      ", "\t\t",  "\t\t  "};
const char* const kLevelNames[] = {"Level0", "Level1", "Level2", "Level3", "Level4",
                                   "Level5", "Level6", "Level7", "Level8", "Level9"};

std::vector<StreamRow> Rows() {
    std::vector<StreamRow> rows = {
        {"BraceLineThenIndentedThenCloser", {"Shape {\n", "a 1\n", "}\n", "b\n"},
         "Shape {\n  a 1\n}\nb\n"},
        {"BracketWithoutLineFeed", {"point [", "\n", "1 2 3\n", "]", "\n"},
         "point [\n  1 2 3\n]\n"},
        {"TextEndingInABrace", {"DEF X Group {", "\n", "y\n"}, "DEF X Group {\n  y\n"},
        {"LeadingLineFeedIsNotIndented", {"[\n", "\nx\n", "y\n"}, "[\n\nx\n  y\n"},
        {"CloserAtLevelZero", {"}\n", "x\n"}, "}\nx\n"},
        {"PiecesWithinALine", {"[\n", "a", " b", "\n"}, "[\n  a b\n"},
        {"PercentIsWrittenAsIs", {"100%d %s\n"}, "100%d %s\n"},
        {"EmptyPieces", {"", "a\n", ""}, "a\n"},
    };
    // n opening lines, each at its own level, then a line at level n.
    for (int n = 0; n < 10; ++n) {
        StreamRow row{kLevelNames[n], {}, ""};
        for (int i = 0; i < n; ++i) {
            row.pieces.emplace_back("{\n");
            row.bytes += std::string(kIndents[i]) + "{\n";
        }
        row.pieces.emplace_back("x\n");
        row.bytes += std::string(kIndents[n]) + "x\n";
        rows.push_back(row);
    }
    return rows;
}

class StreamTable : public ::testing::TestWithParam<StreamRow> {};

TEST_P(StreamTable, WritesExactBytes) {
    const StreamRow& row = GetParam();
    const TempDirectory directory;
    const std::string path = (directory.Path() / "out.wrl").string();
    VlFileOutStream stream;
    ASSERT_EQ(stream.Open(path.c_str()), 0);
    EXPECT_EQ(stream.GetPath(), path);
    for (const std::string& piece : row.pieces)
        EXPECT_EQ(stream.Write(piece), 0);
    ASSERT_EQ(stream.Close(), 0);
    EXPECT_EQ(ReadWholeFile(path), row.bytes);

    // The same bytes into memory, standing for a path that is never opened.
    const std::string elsewhere = (directory.Path() / "never.wrl").string();
    VlFileOutStream memory;
    ASSERT_EQ(memory.OpenMemory(elsewhere.c_str()), 0);
    EXPECT_EQ(memory.GetPath(), elsewhere);
    for (const std::string& piece : row.pieces)
        EXPECT_EQ(memory.Write(piece), 0);
    ASSERT_EQ(memory.Close(), 0);
    EXPECT_EQ(memory.Text(), row.bytes);
    EXPECT_FALSE(std::filesystem::exists(elsewhere));
    EXPECT_EQ(memory.Close(), 1);
}

INSTANTIATE_TEST_SUITE_P(FileOutStream, StreamTable, ::testing::ValuesIn(Rows()),
                         [](const auto& info) { return std::string(info.param.name); });

// Lines handed over together are written as the same lines one at a time would be, at
// every level (past sixteen tabs too), after a line already begun and with empty lines;
// a stream of another class gets them as single lines through its Write.
TEST(FileOutStream, LinesTogetherAsOneAtATime) {
    const std::string lines = "1 2 3,\n\n4,5,6\n7\n";
    for (const int level : {0, 1, 3, 4, 9, 70}) {
        SCOPED_TRACE(level);
        std::string expected;
        std::string written;
        for (const bool together : {false, true}) {
            VlFileOutStream stream;
            ASSERT_EQ(stream.OpenMemory("/never.wrl"), 0);
            for (int i = 0; i < level; ++i)
                stream.Write("[\n");
            stream.Write("a ");
            if (together) {
                EXPECT_EQ(stream.WriteLines(lines), 0);
            } else {
                for (const char* line : {"1 2 3,\n", "\n", "4,5,6\n", "7\n"})
                    stream.Write(line);
            }
            stream.Write("]\n");
            ASSERT_EQ(stream.Close(), 0);
            (together ? written : expected) = stream.Text();
        }
        EXPECT_EQ(written, expected);
    }
    VlFileOutStream closed;
    EXPECT_EQ(closed.WriteLines(lines), 1);

    struct Pieces : VlOutStream {
        int Write(std::string_view piece) override {
            pieces.emplace_back(piece);
            return 0;
        }
        std::vector<std::string> pieces;
    } pieces;
    EXPECT_EQ(pieces.WriteLines(lines), 0);
    EXPECT_EQ(pieces.pieces, (std::vector<std::string>{"1 2 3,\n", "\n", "4,5,6\n", "7\n"}));
}

TEST(FileOutStream, CloseTwiceGivesZeroThenOne) {
    const TempDirectory directory;
    const std::string path = (directory.Path() / "twice.wrl").string();
    VlFileOutStream stream;
    EXPECT_EQ(stream.Write("x"), 1);  // no file yet
    ASSERT_EQ(stream.Open(path.c_str()), 0);
    EXPECT_EQ(stream.Close(), 0);
    EXPECT_EQ(stream.Close(), 1);
    EXPECT_EQ(stream.Write("x"), 1);
}

TEST(FileOutStream, AnOpenFailurePrintsTwoLinesOnStandardOutput) {
    const TempDirectory directory;
    const std::string path = (directory.Path() / "missing" / "x.wrl").string();
    VlFileOutStream stream;
    CapturedDiagnostics diagnostics;
    EXPECT_EQ(stream.Open(path.c_str()), 1);
    EXPECT_EQ(diagnostics.Output(),
              "VlFileOutStream::Open()\nCannot Open Output File : " + path + "\n");
    EXPECT_EQ(diagnostics.Error(), "");
    EXPECT_EQ(stream.Close(), 1);
}

TEST(FileOutStream, APieceOfAnyLengthIsWrittenWhole) {
    const TempDirectory directory;
    const std::string path = (directory.Path() / "long.wrl").string();
    const std::string text(9000, 'w');
    VlFileOutStream stream;
    ASSERT_EQ(stream.Open(path.c_str()), 0);
    EXPECT_EQ(stream.Printf("[\n"), 0);
    EXPECT_EQ(stream.Printf("%s\n", text.c_str()), 0);
    ASSERT_EQ(stream.Close(), 0);
    EXPECT_EQ(ReadWholeFile(path), "[\n  " + text + "\n");

    vrmltest::StringStream exact;
    exact.Printf("%s", std::string(8191, 'a').c_str());
    exact.Printf("%s", std::string(8192, 'b').c_str());
    ASSERT_EQ(exact.pieces.size(), 2u);
    EXPECT_EQ(exact.pieces[0], std::string(8191, 'a'));
    EXPECT_EQ(exact.pieces[1], std::string(8192, 'b'));
}

TEST(FileOutStream, AFullDiskFailsTheClose) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    VlFileOutStream stream;
    ASSERT_EQ(stream.Open("/dev/full"), 0);
    EXPECT_EQ(stream.Printf("#VRML V2.0 utf8\n"), 0);
    EXPECT_EQ(stream.Close(), 1);
}

// A stream with a sink hands on the same bytes as one in memory, in pieces no smaller
// than kPieceBytes but the last, and stops handing on once the sink refuses one.
TEST(FileOutStream, ASinkReceivesTheTextInPiecesUntilItRefusesOne) {
    std::vector<std::string> lines;
    for (int i = 0; i < 300000; ++i)
        lines.push_back(i % 7 == 0   ? "Group {\n"
                        : i % 7 == 6 ? "}\n"
                                     : std::to_string(i) + " 0.5 1\n");
    VlFileOutStream memory;
    ASSERT_EQ(memory.OpenMemory("/tmp/a.wrl"), 0);
    for (const std::string& line : lines)
        memory.Write(line);
    ASSERT_EQ(memory.Close(), 0);
    ASSERT_GT(memory.Text().size(), 2 * VlFileOutStream::kPieceBytes);

    for (const int refused : {-1, 0, 1}) {
        SCOPED_TRACE(refused);
        std::vector<std::string> pieces;
        VlFileOutStream stream;
        ASSERT_EQ(stream.OpenSink("/tmp/a.wrl",
                                  [&](std::string_view piece) {
                                      pieces.emplace_back(piece);
                                      return static_cast<int>(pieces.size()) - 1 != refused;
                                  }),
                  0);
        EXPECT_EQ(stream.GetPath(), "/tmp/a.wrl");
        for (const std::string& line : lines)
            EXPECT_EQ(stream.Write(line), 0);
        EXPECT_EQ(stream.Close(), refused == -1 ? 0 : 1);
        if (refused != -1) {
            EXPECT_EQ(static_cast<int>(pieces.size()), refused + 1);
            continue;
        }
        std::string joined;
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            if (i + 1 < pieces.size()) {
                EXPECT_GE(pieces[i].size(), VlFileOutStream::kPieceBytes);
            }
            joined += pieces[i];
        }
        EXPECT_EQ(joined, memory.Text());
        EXPECT_TRUE(stream.Text().size() < VlFileOutStream::kPieceBytes);
    }
}

// A part opened over a stream goes on where the stream stands, and the stream goes on
// where the part ended: the text is the text written straight through.
TEST(FileOutStream, WritesAPartAsIfWrittenStraightThrough) {
    const std::vector<std::string> before = {"Group {\n", "children [\n"};
    const std::vector<std::string> part = {"Shape {\n", "geometry ", "Box {\n", "}\n", "}\n", ",\n",
                                           "Shape {\n", "}\n", "\n"};
    const std::vector<std::string> after = {"]\n", "}\n"};
    VlFileOutStream straight;
    straight.OpenMemory("/tmp/a.wrl");
    for (const auto* lines : {&before, &part, &after})
        for (const std::string& line : *lines)
            straight.Write(line);
    ASSERT_EQ(straight.Close(), 0);

    VlFileOutStream whole;
    whole.OpenMemory("/tmp/a.wrl");
    whole.SetShiftJis(true);
    for (const std::string& line : before)
        whole.Write(line);
    VlFileOutStream made;
    ASSERT_EQ(made.OpenPart(whole, 64), 0);
    EXPECT_EQ(made.GetPath(), "/tmp/a.wrl");
    EXPECT_TRUE(made.IsShiftJis());
    for (const std::string& line : part)
        made.Write(line);
    EXPECT_EQ(whole.WritePart(made), 0);
    for (const std::string& line : after)
        whole.Write(line);
    ASSERT_EQ(whole.Close(), 0);
    EXPECT_EQ(whole.Text(), straight.Text());

    VlFileOutStream closed;
    EXPECT_EQ(made.OpenPart(closed, 64), 1);
    EXPECT_EQ(closed.WritePart(made), 1);
}

TEST(OutStream, KeepsWrittenNodesAndClasses) {
    VlOutStream stream;
    EXPECT_EQ(stream.Write("discarded"), 0);
    vrmltest::SpyNode a, b;
    stream.AddWrittenNode(&a);
    EXPECT_EQ(stream.FindWrittenNode(&a), &a);
    EXPECT_EQ(stream.FindWrittenNode(&b), nullptr);
    EXPECT_EQ(stream.GetSourceUrlMode(), kPathAbsolute);
    EXPECT_EQ(stream.GetTargetUrlMode(), kPathRelative);

    VlFileOutStream file;
    EXPECT_EQ(VlClassInfo::IsKindOf(file.GetClassInfo(), "VlStream"), 3);
    const std::unique_ptr<VlStream> made = file.NewInstance();
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(made->GetClassName(), "VlFileOutStream");
}

}  // namespace
