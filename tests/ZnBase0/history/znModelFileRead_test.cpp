// Reading native model files: hand-written files that rebuild known models, damaged files
// that are refused without touching the target, and write-then-read round trips.
#include "znModelFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "CubeFixture.h"
#include "FakeModules.h"
#include "ModelDump.h"
#include "RealWorld.h"
#include "RefusalWords.h"
#include "TopologyWorld.h"
#include "znBasic.h"
#include "znCurrentModelScope.h"
#include "znError.h"
#include "znEuler.h"
#include "znHistory.h"
#include "znHistoryNode.h"
#include "znModel.h"
#include "znShell.h"
#include "znVector.h"
#include "znWorld.h"

namespace {

// A marker line: the text, a blank, '*' up to byte 74 and a newline.
std::string Marker(const std::string& text) {
    std::string line = text + " ";
    while (line.size() < 75)
        line += '*';
    return line + "\n";
}

std::string Top(int release, int format, int history) {
    return Marker("Zentrac Solid Data File: TOP;  Release " + std::to_string(release) +
                  ", Format " + std::to_string(format) + ", History " + std::to_string(history) +
                  ";");
}

const std::string kEnd = Marker("Zentrac Solid Data File: END;");
const std::string kNodeLine = Marker("Zentrac Solid Data File: NODE;");
const std::string kTol = "MDLTOL \t1.000000000000000e-06\n";
const std::string kMvfs = "MVFS   \t1\t1\t1\t1\t1\n";

// A history section: the node tag, the id table (32 entries, the rest 0) and records.
std::string Section(const char* tag, const std::vector<std::pair<int, int>>& ids,
                    const std::string& records) {
    int table[znHistoryNode::kIdTableSize] = {};
    for (const auto& [kind, id] : ids)
        table[kind - znHistoryNode::kFirstTableKind] = id;
    std::string s = Marker("Zentrac Solid Data File: NODE;") + tag;
    for (int g = 0; g < 4; ++g) {
        for (int k = 0; k < 8; ++k)
            s += "\t" + std::to_string(table[8 * g + k]);
        s += "\n";
    }
    return s + records;
}

// The id table of the state kMvfs builds.
const std::vector<std::pair<int, int>> kOnes = {
    {ZN_KIND_VERTEX, 1}, {ZN_KIND_HALF_EDGE, 1}, {ZN_KIND_LOOP, 1},
    {ZN_KIND_FACE, 1},   {ZN_KIND_SHELL, 1},
};

class ModelFileReadTest : public RealWorldTest {
  protected:
    void TearDown() override {
        for (const std::string& p : paths_)
            std::remove(p.c_str());
        RealWorldTest::TearDown();
    }

    std::string WriteFile(const std::string& content) {
        std::string path = "/tmp/h15b_read_" + std::to_string(getpid()) + "_" +
                           std::to_string(paths_.size()) + ".dmd";
        std::ofstream(path, std::ios::binary) << content;
        paths_.push_back(path);
        return path;
    }

    std::string NewPath() { return WriteFile(""); }

    std::vector<std::string> paths_;
};

// The model that a single MVFS with ids 1 builds.
std::string OneVertexDump(double tolerance) {
    znModel expected(zn_World);
    znModel* previous = zn_World->Basic()->SetCurrentModel(&expected);
    expected.SetTolerance(tolerance);
    zn_World->Basic()->Mvfs(&expected);
    std::string dump = topo::DumpModel(expected);
    zn_World->Basic()->SetCurrentModel(previous);
    topo::DeleteShells(&expected);
    return dump;
}

TEST_F(ModelFileReadTest, HandWrittenTextFileBuildsTheShell) {
    const std::string path = WriteFile(Top(1, 1, 0) + kTol + kMvfs + kEnd);
    int text = -1, order = -1;
    znModel* read = znModelFile::ReadModelFile(path.c_str(), &text, &order);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(text, 1);
    EXPECT_EQ(order, 0);
    EXPECT_EQ(read->History(), nullptr);
    EXPECT_EQ(zn_World->CurrentModel(), model_);
    EXPECT_EQ(topo::CheckStructure(*read), "");
    EXPECT_EQ(read->Scale(), 1.0);
    EXPECT_EQ(topo::DumpModel(*read), OneVertexDump(1e-6));
    zn_World->Basic()->DeleteModel(read);
}

TEST_F(ModelFileReadTest, CarriageReturnsReadLikePlainNewlines) {
    std::string body = kTol + kMvfs;
    std::string crlf;
    for (char c : body) {
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    const std::string path = WriteFile(Top(1, 1, 1) + crlf + kEnd);
    znModel* read = znModelFile::ReadModelFile(path.c_str(), nullptr, nullptr);
    ASSERT_NE(read->History(), nullptr);
    EXPECT_EQ(read->History()->First(), read->History()->Current());
    EXPECT_EQ(read->History()->Current()->Next(), nullptr);
    EXPECT_EQ(topo::CheckStructure(*read), "");
    zn_World->Basic()->DeleteModel(read);
}

TEST_F(ModelFileReadTest, ReadingTwiceIntoOneModelGivesDisjointIds) {
    const std::string path = WriteFile(Top(1, 1, 0) + kTol + kMvfs + kEnd);
    model_->SetTolerance(1e-6);
    const znArray<znShell*> first =
        znModelFile::ReadModelsFile(model_, path.c_str(), nullptr, nullptr);
    const znArray<znShell*> second =
        znModelFile::ReadModelsFile(model_, path.c_str(), nullptr, nullptr);
    ASSERT_EQ(first.Size(), 1);
    ASSERT_EQ(second.Size(), 1);
    EXPECT_EQ(first[0]->Id(), 1);
    EXPECT_EQ(second[0]->Id(), 2);
    EXPECT_EQ(model_->History(), nullptr);
    EXPECT_EQ(topo::CheckStructure(*model_), "");
}

// A marker line without its line feed, as at the end of a file cut one byte short.
std::string WithoutLineFeed(const std::string& line) {
    return line.substr(0, line.size() - 1);
}

// Binary fields, as a file written with format 2 holds them: little-endian ints and tags
// padded with zero bytes to a multiple of four.
std::string Int32(std::int32_t v) {
    std::string b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[static_cast<std::size_t>(i)] =
            static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xFF);
    return b;
}

std::string Padded(const std::string& token) {
    std::string b = token;
    b.resize((token.size() + 4) / 4 * 4, '\0');
    return b;
}

// A file fuzzing found, as it was: the top line, a blank line and a node line that ends
// the file without its line feed. The parser stepped over the whole node line, one byte
// past the end, and read from there.
const std::string kBlankLineBeforeLastNodeLine = std::string(
    "Zentrac Solid Data File: TOP;  Release 1, Format 3, History 1; *****)******\n"
    "\nZentrac Solid Data File: NODE;***c\r\r\r\r\r\r\r\r S******0*************"
    "\x8c"
    "*********\n");

#ifndef QORTEX_HISTORY_FILES_DIR
#error "QORTEX_HISTORY_FILES_DIR names the folder of the kept files"
#endif

std::string Kept(const char* name) {
    std::ifstream in(std::string(QORTEX_HISTORY_FILES_DIR) + "/" + name, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The file with the line `offset` lines after the first line that `record` begins
// replaced by `line`; without such a line the file comes back empty, which no row expects
// to be refused as.
std::string EditedLine(const std::string& file, const std::string& record, int offset,
                       const std::string& line) {
    std::size_t at = file.find("\n" + record);
    if (at == std::string::npos) return "";
    ++at;
    for (int i = 0; i < offset && at != std::string::npos; ++i) {
        at = file.find('\n', at);
        if (at != std::string::npos) ++at;
    }
    const std::size_t end = at != std::string::npos ? file.find('\n', at) : at;
    if (end == std::string::npos) return "";
    return file.substr(0, at) + line + file.substr(end + 1);
}

// A closed curve shell of four Bezier arches over the unit square, as the program writes
// it: each edge's curve runs between the points of its vertices.
const std::string& Arches() {
    static const std::string arches = Kept("arches.dmd");
    return arches;
}

struct BadFile {
    const char* what;
    std::string content;
    // 0 znErrInvFormat, 2 znErrFileInvAttr, otherwise any kernel error.
    int kind;
    // Damage in a history section: a read into an existing model stops before it.
    bool historyOnly = false;
};

template <class E>
bool Throws(const std::function<void()>& f) {
    try {
        f();
    } catch (const E&) {
        return true;
    } catch (...) {
        return false;
    }
    return false;
}

std::vector<BadFile> BadFiles() {
    const std::string top = Top(1, 1, 0);
    return {
        {"wrong header", "Something else entirely" + std::string(60, ' ') + "\n" + kEnd, 0},
        {"header without fields", Marker("Zentrac Solid Data File: TOP;") + kEnd, 0},
        {"empty file", "", 0},
        {"truncated after the body", top + kTol + kMvfs, 0},
        {"record cut short", top + kTol + "MVFS   \t1\t1", 0},
        {"unknown tag before the end line", top + kTol + "BOGUS  \t1\n" + kEnd, 0},
        {"negative id", top + kTol + "MVFS   \t-1\t1\t1\t1\t1\n" + kEnd, 0},
        {"id out of int range", top + kTol + "MVFS   \t1\t99999999999\t1\t1\t1\n" + kEnd, 0},
        {"non-finite tolerance", top + "MDLTOL \tnan\n" + kMvfs + kEnd, 0},
        {"infinite scale", top + kTol + "MDLSCL \tinf\n" + kMvfs + kEnd, 0},
        {"negative scale", top + kTol + "MDLSCL \t-2.0\n" + kMvfs + kEnd, 0},
        {"format out of range", Top(1, 7, 0) + kTol + kEnd, 0},
        {"negative node id table",
         Top(1, 1, 1) + kTol + kMvfs + Marker("Zentrac Solid Data File: NODE;") +
             "NNode  \t-5\t0\t0\t0\t0\t0\t0\t0\n\t0\t0\t0\t0\t0\t0\t0\t0\n"
             "\t0\t0\t0\t0\t0\t0\t0\t0\n\t0\t0\t0\t0\t0\t0\t0\t0\n" +
             kEnd,
         0, true},
        {"current node's id table below the ids in use",
         Top(1, 1, 1) + kTol + kMvfs + Section("NNode  ", {}, "") + Section("CNode  ", {}, "") +
             kEnd,
         0, true},
        {"attribute type of an unknown class", top + kTol + "REGATTR\tS$Qx            \t7\n" + kEnd,
         2},
        {"attribute type of another value type",
         top + kTol + "REGATTR\tS@RndFact       \t3\n" + kEnd, 2},
        {"attribute type of the scratch-mark class",
         top + kTol + "REGATTR\tV%Colour       \t1\n" + kEnd, 2},
        {"attribute type conflict after records that would build a shell",
         top + kTol + kMvfs + "REGATTR\tS@RndFact       \t3\n" + kEnd, 2},
        {"Gregory surface record without its patch record",
         top + kTol + kMvfs + "MSF    \t1\t1\nsurface\t0\t0\t2\n" + kEnd, 0},
        // Files that end, or claim more bytes, where a line or a record is not complete.
        {"found: blank line before a last node line without its line feed",
         kBlankLineBeforeLastNodeLine, 0, true},
        {"blank line before a last node line without its line feed",
         Top(1, 1, 1) + kTol + kMvfs + "\n" + WithoutLineFeed(kNodeLine), 0, true},
        {"last node line without its line feed", Top(1, 1, 1) + WithoutLineFeed(kNodeLine), 0,
         true},
        {"binary: last node line without its line feed", Top(1, 2, 1) + WithoutLineFeed(kNodeLine),
         0, true},
        {"node line cut within its text", Top(1, 1, 1) + kTol + kMvfs + kNodeLine.substr(0, 40), 0,
         true},
        {"node line that ends the file", Top(1, 1, 1) + kTol + kMvfs + kNodeLine, 0, true},
        {"node tag that ends the file", Top(1, 1, 1) + kTol + kMvfs + kNodeLine + "NNode  ", 0,
         true},
        {"id table cut short before the end line",
         Top(1, 1, 1) + kTol + kMvfs + kNodeLine + "NNode  \t1\t2\n" + kEnd, 0, true},
        {"end line cut within its text", top + kTol + kMvfs + kEnd.substr(0, 60), 0},
        {"value count past the end line",
         top + kTol + "SETAT  \t1\t3\tS@RndFact      \n1000\n\t1.000000000000000e+00\n" + kEnd, 0},
        {"value count past the end of the file",
         top + kTol + "SETAT  \t1\t3\tS@RndFact      \n1000\n\t1.000000000000000e+00\n", 0},
        {"binary: value count past the end line",
         Top(1, 2, 0) + Padded("SETAT  ") + Int32(1) + Int32(3) + Padded("S@RndFact      ") +
             Int32(1000) + std::string(16, '\0') + kEnd,
         0},
        {"binary: negative value count",
         Top(1, 2, 0) + Padded("SETAT  ") + Int32(1) + Int32(3) + Padded("S@RndFact      ") +
             Int32(-1) + std::string(16, '\0') + kEnd,
         0},
        {"binary: record cut by the end of the file",
         Top(1, 2, 0) + Padded("MVFS   ") + Int32(1) + Int32(1), 0},
        {"binary: attribute name cut by the end of the file",
         Top(1, 2, 0) + Padded("REGATTR") + "S@Rnd", 0},
        // A ring mark whose way back names a half-edge the file never made. A replay
        // that fails after it still takes back the records before it; a read refused
        // after its replay cannot be taken back, and its refusal is still the one told.
        {"record that fails after a mark that cannot be taken back",
         top + kTol + kMvfs + "MRKHFVX\t1\t99\n" + kMvfs + kEnd, 1},
        {"current step below the ids in use, after a mark that cannot be taken back",
         Top(1, 1, 1) + kTol + kMvfs + "MRKHFVX\t1\t99\n" + Section("NNode  ", {}, "") +
             Section("CNode  ", {}, "") + kEnd,
         0, true},
        // A node line cut one byte short whose stars hold the end line's text: the reader
        // stops at the node line, not past the end of the bytes, where no end line follows.
        {"last node line without its line feed, holding the end line's text",
         Top(1, 1, 1) + kTol + kMvfs +
             WithoutLineFeed(Marker("Zentrac Solid Data File: NODE;Zentrac Solid Data File: END;")),
         0, true},
        // Records that replay into shells the Euler operators never leave behind.
        {"found: a prism without the point of its vertex 3", Kept("box-no-point.dmd"), 0},
        {"an edge without its curve", EditedLine(Arches(), "TCV3   \t3\t3", 0, ""), 0},
        {"a curve that does not start at its vertex",
         EditedLine(Arches(), "MCV    \t2\t3", 3,
                    "\t1.000000000000000e+00\t0.000000000000000e+00\t1.000000000000000e-03\n"),
         0},
        {"a curve that does not end at its vertex",
         EditedLine(Arches(), "MCV    \t4\t1", 6,
                    "\t1.000000000000000e-03\t0.000000000000000e+00\t0.000000000000000e+00\n"),
         0},
        // A read refused after its replay takes back every record it can: the mark's way
        // back fails, the records before and after it still go.
        {"a vertex without its point, after a mark that cannot be taken back",
         EditedLine(EditedLine(Arches(), "TPT3   \t2\t2", 0, ""), "MVFS", 0,
                    "MVFS   \t1\t1\t2\t2\t1\nMRKHFVX\t1\t99\n"),
         0},
        // A mark whose way back names another half-edge than the head it replaced: taken
        // back, it leaves a head the face operation before it cannot be taken back from,
        // and what that operation made is left for the read to clear away.
        {"a vertex without its point, after a mark whose way back names another half-edge",
         EditedLine(EditedLine(Arches(), "TPT3   \t2\t2", 0, ""), "MRKHFLP\t1\t7", 0,
                    "MRKHFLP\t1\t5\n"),
         0},
        {"a record that fails after a mark whose way back names another half-edge",
         EditedLine(EditedLine(Arches(), "MRKHFLP\t1\t7", 0, "MRKHFLP\t1\t5\n"), "NOP", 0,
                    "TCV3   \t99\t99\nNOP    \t0\n"),
         1},
    };
}

// Every damaged file is refused with its error class and leaves the target model, the
// current model and the type registry as they were.
TEST_F(ModelFileReadTest, DamagedFilesAreRefusedAndChangeNothing) {
    topo::BuildCube(model_);
    znHistory::Create(model_);
    const std::string before = topo::DumpModel(*model_);
    const int types = zn_World->AttrTypeCount(1) + zn_World->AttrTypeCount(0);
    for (const BadFile& bad : BadFiles()) {
        SCOPED_TRACE(bad.what);
        const std::string path = WriteFile(bad.content);
        for (int into = 0; into < (bad.historyOnly ? 1 : 2); ++into) {
            auto read = [&] {
                if (into == 0) {
                    znModelFile::ReadModelFile(path.c_str(), nullptr, nullptr);
                } else {
                    znModelFile::ReadModelsFile(model_, path.c_str(), nullptr, nullptr);
                }
            };
            switch (bad.kind) {
                case 0:
                    EXPECT_TRUE(Throws<znErrInvFormat>(read));
                    break;
                case 2:
                    EXPECT_TRUE(Throws<znErrFileInvAttr>(read));
                    break;
                default:
                    EXPECT_TRUE(Throws<znError>(read));
                    break;
            }
            EXPECT_EQ(topo::DumpModel(*model_), before);
            EXPECT_EQ(zn_World->CurrentModel(), model_);
            EXPECT_EQ(model_->History()->Current()->Next(), nullptr);
            EXPECT_EQ(zn_World->AttrTypeCount(1) + zn_World->AttrTypeCount(0), types);
        }
    }
}

// Every damaged file is refused with words for its user, the reader's own: what is wrong,
// and where in the file. The words belong to the error of the read that refused: another
// error, or any error after the next read, has none.
TEST_F(ModelFileReadTest, EveryRefusalOfADamagedFileIsWorded) {
    // The words of a few, one of each way of telling, and of every file that ends or
    // claims bytes where a line or record is not complete: the place told is where the
    // record or line begins, or the end of a file without its end line.
    const std::map<std::string, std::string> told = {
        {"found: blank line before a last node line without its line feed",
         "the file is cut short: it ends after 152 bytes, without its end line"},
        {"blank line before a last node line without its line feed",
         "the file is cut short: it ends after 200 bytes, without its end line"},
        {"last node line without its line feed",
         "the file is cut short: it ends after 151 bytes, without its end line"},
        {"binary: last node line without its line feed",
         "the file is cut short: it ends after 151 bytes, without its end line"},
        {"node line cut within its text",
         "the file is cut short: it ends after 164 bytes, without its end line"},
        {"node line that ends the file",
         "the file is cut short: it ends after 200 bytes, without its end line"},
        {"node tag that ends the file",
         "the file is cut short: it ends after 207 bytes, without its end line"},
        {"id table cut short before the end line",
         "the file is damaged at byte 207: the id table of a history step cannot be read"},
        {"end line cut within its text",
         "the file is damaged at byte 124: a marker line is cut short"},
        {"value count past the end line",
         "the file is damaged at byte 106: a record there cannot be read"},
        {"value count past the end of the file",
         "the file is cut short: it ends after 162 bytes, without its end line"},
        {"binary: value count past the end line",
         "the file is damaged at byte 76: a record there cannot be read"},
        {"binary: negative value count",
         "the file is damaged at byte 76: a record there cannot be read"},
        {"binary: record cut by the end of the file",
         "the file is cut short: it ends after 92 bytes, without its end line"},
        {"binary: attribute name cut by the end of the file",
         "the file is cut short: it ends after 89 bytes, without its end line"},
        {"current step below the ids in use, after a mark that cannot be taken back",
         "the file's history is damaged: its current step would hand out ids the model "
         "already uses"},
        {"wrong header",
         "the file holds text, not a model: it does not begin with \"Zentrac Solid Data File: "
         "TOP;\""},
        {"format out of range",
         "the file's first line is damaged: its release, format and history cannot be read"},
        {"truncated after the body",
         "the file is cut short: it ends after 124 bytes, without its end line"},
        {"unknown tag before the end line",
         "the file is damaged at byte 106: the bytes there are no record and no marker line"},
        {"negative id", "the file is damaged at byte 106: a record there cannot be read"},
        {"negative scale",
         "the file is damaged at byte 118: the model's scale is not a number above 0"},
        {"attribute type of another value type",
         "the attribute type the file registers at byte 113 holds values of another kind than "
         "the program's own of its name"},
        {"last node line without its line feed, holding the end line's text",
         "the file is damaged at byte 124: a marker line is cut short"},
        {"found: a prism without the point of its vertex 3",
         "the file is damaged: vertex 3 has no point"},
        {"an edge without its curve", "the file is damaged: edge 3 has no curve"},
        {"a curve that does not start at its vertex",
         "the file is damaged: edge 2 has a curve that does not start at its vertex 2"},
        {"a curve that does not end at its vertex",
         "the file is damaged: edge 4 has a curve that does not end at its vertex 1"},
        {"a vertex without its point, after a mark that cannot be taken back",
         "the file is damaged: vertex 2 has no point"},
        {"a vertex without its point, after a mark whose way back names another half-edge",
         "the file is damaged: vertex 2 has no point"},
    };
    std::unique_ptr<znError> last;
    for (const BadFile& bad : BadFiles()) {
        SCOPED_TRACE(bad.what);
        const std::string path = WriteFile(bad.content);
        try {
            znModelFile::ReadModelFile(path.c_str(), nullptr, nullptr);
            ADD_FAILURE() << "read";
        } catch (const znError& e) {
            const std::string words = znModelFile::RefusalReason(e);
            EXPECT_TRUE(refusal::InWords(words)) << words;
            if (const auto it = told.find(bad.what); it != told.end()) {
                EXPECT_EQ(words, it->second);
            }
            last = std::make_unique<znError>(e);
        }
    }
    ASSERT_NE(last, nullptr);
    EXPECT_FALSE(znModelFile::RefusalReason(*last).empty());
    EXPECT_EQ(znModelFile::RefusalReason(znErrInvFormat("elsewhere", last->Line())), "");
    const std::string good = WriteFile(Top(1, 1, 0) + kTol + kMvfs + kEnd);
    zn_World->Basic()->DeleteModel(znModelFile::ReadModelFile(good.c_str(), nullptr, nullptr));
    EXPECT_EQ(znModelFile::RefusalReason(*last), "");
}

// A read into a model whose ids are in use moves the file's ids on, and its words still
// tell the file's places and ids, as a read of the file as a new model does.
TEST_F(ModelFileReadTest, RefusedReadIntoAModelTellsTheSameWords) {
    topo::BuildCube(model_);
    znHistory::Create(model_);
    auto words = [](const std::function<void()>& read) {
        try {
            read();
        } catch (const znError& e) {
            return znModelFile::RefusalReason(e);
        }
        return std::string("read");
    };
    for (const BadFile& bad : BadFiles()) {
        if (bad.historyOnly) continue;
        SCOPED_TRACE(bad.what);
        const std::string path = WriteFile(bad.content);
        EXPECT_EQ(words([&] { znModelFile::ReadModelsFile(model_, path.c_str(), nullptr, nullptr); }),
                  words([&] { znModelFile::ReadModelFile(path.c_str(), nullptr, nullptr); }));
    }
}

// Nothing is refused that the kernel makes on purpose: a shell of one vertex without a
// point, as the Euler module makes it when given no position; a curve whose end lies
// inside the tolerance of its vertex; the arches wherever they lie, saved in either
// encoding: at the origin, far from it, at map coordinates, turned there, scaled down;
// and, far out, a curve end a step of the written digits from its vertex.
TEST_F(ModelFileReadTest, WholeShellsOpenWhereverTheyLie) {
    const std::string pointless =
        Top(1, 1, 0) + kTol + kMvfs + "MSS    \t1\nTSS    \t1\t1\n" + kEnd;
    const std::string nearEnd =
        EditedLine(Arches(), "MCV    \t2\t3", 3,
                   "\t1.000000000000000e+00\t0.000000000000000e+00\t5.000000000000000e-07\n");
    for (const std::string& content : {pointless, nearEnd}) {
        const std::string path = WriteFile(content);
        EXPECT_NO_THROW(
            zn_World->Basic()->DeleteModel(znModelFile::ReadModelFile(path.c_str(), nullptr, nullptr)));
    }

    const znVector map(500000, 4000000, 0);
    const struct Placement {
        const char* what;
        std::function<void(znEuler&, znShell*)> place;
    } placements[] = {
        {"at the origin", [](znEuler&, znShell*) {}},
        {"far from it", [](znEuler& e, znShell* s) { e.MoveShell(s, znVector(1e6, 1e6, 1e6)); }},
        {"at map coordinates", [&](znEuler& e, znShell* s) { e.MoveShell(s, map); }},
        {"turned at map coordinates",
         [&](znEuler& e, znShell* s) {
             e.MoveShell(s, map);
             e.RotateShell(s, map + znVector(0.5, 0.5, 0), znVector(0, 0, 1), 0.3);
         }},
        {"scaled down", [](znEuler& e, znShell* s) { e.ScaleShell(s, znVector(0, 0, 0), 1e-3); }},
    };
    const std::string arches = WriteFile(Arches());
    for (const Placement& p : placements) {
        SCOPED_TRACE(p.what);
        znModel* placed = znModelFile::ReadModelFile(arches.c_str(), nullptr, nullptr);
        zn_World->Basic()->DeleteHistory(placed);
        {
            const znCurrentModelScope current(*zn_World, placed, znCurrentModelScope::kThroughEuler);
            p.place(*zn_World->Euler(), placed->FirstShell());
        }
        for (int text : {1, 0}) {
            const std::string saved = NewPath();
            znModelFile::WriteModelFile(placed, saved.c_str(), text, 1, 0);
            try {
                znModel* read = znModelFile::ReadModelFile(saved.c_str(), nullptr, nullptr);
                EXPECT_EQ(read->GetShells().Size(), 1);
                zn_World->Basic()->DeleteModel(read);
            } catch (const znError& e) {
                ADD_FAILURE() << (text ? "text: " : "binary: ") << znModelFile::RefusalReason(e);
            }
        }
        zn_World->Basic()->DeleteModel(placed);
    }

    // Far out a step of the sixteen digits of the text is larger than the tolerance: at
    // x = 1e10 it is 1e-5. A curve end that the writer's rounding puts a step from its
    // vertex's point opens; ten steps off it is damage, and refused.
    znModel* far = znModelFile::ReadModelFile(arches.c_str(), nullptr, nullptr);
    zn_World->Basic()->DeleteHistory(far);
    {
        const znCurrentModelScope current(*zn_World, far, znCurrentModelScope::kThroughEuler);
        zn_World->Euler()->MoveShell(far->FirstShell(), znVector(1e10, 0, 0));
    }
    const std::string farPath = NewPath();
    znModelFile::WriteModelFile(far, farPath.c_str(), 1, 1, 0);
    zn_World->Basic()->DeleteModel(far);
    std::ostringstream written;
    written << std::ifstream(farPath, std::ios::binary).rdbuf();
    const struct End {
        const char* what;
        const char* x;  // of the last control point of the curve of edge 4, at vertex 1
        const char* refusal;
    } ends[] = {
        {"a curve end a step of the text from its vertex, far out", "1.000000000000001e+10", ""},
        {"a curve end ten steps from its vertex, far out", "1.000000000000010e+10",
         "the file is damaged: edge 4 has a curve that does not end at its vertex 1"},
    };
    for (const End& end : ends) {
        SCOPED_TRACE(end.what);
        const std::string content =
            EditedLine(written.str(), "MCV    \t4\t1", 6,
                       std::string("\t") + end.x + "\t0.000000000000000e+00\t0.000000000000000e+00\n");
        ASSERT_NE(content, "");
        const std::string path = WriteFile(content);
        std::string refusal;
        try {
            zn_World->Basic()->DeleteModel(znModelFile::ReadModelFile(path.c_str(), nullptr, nullptr));
        } catch (const znError& e) {
            refusal = znModelFile::RefusalReason(e);
        }
        EXPECT_EQ(refusal, end.refusal);
    }
}

// The end line is the one marker line a file may end without its line feed: nothing
// follows it, and the file reads as it does with the line feed.
TEST_F(ModelFileReadTest, EndLineWithoutItsLineFeedEndsTheFile) {
    for (const std::string& body : {Top(1, 1, 0) + kTol + kMvfs,
                                    Top(1, 1, 1) + kTol + kMvfs + Section("CNode  ", kOnes, "")}) {
        std::string dumps[2];
        for (int cut = 0; cut < 2; ++cut) {
            const std::string path = WriteFile(body + (cut ? WithoutLineFeed(kEnd) : kEnd));
            znModel* read = znModelFile::ReadModelFile(path.c_str(), nullptr, nullptr);
            dumps[cut] = topo::DumpModel(*read);
            zn_World->Basic()->DeleteModel(read);
        }
        EXPECT_EQ(dumps[1], dumps[0]);
        EXPECT_NE(dumps[1].find("shells [1]"), std::string::npos) << dumps[1];
    }
}

// A history whose redo meets a node with an all-zero id table: the table lowers the
// counters below the ids in use, and the next node's MVFS names ids that are taken. The
// replay is refused and leaves the model as it was; the model still saves and reads back,
// and new elements take ids that are free.
TEST_F(ModelFileReadTest, RedoIntoIdsInUseIsRefusedAndLeavesTheModelWhole) {
    const std::string path =
        WriteFile(Top(1, 1, 1) + kTol + kMvfs + Section("NNode  ", {}, "") +
                  Section("CNode  ", kOnes, kMvfs) + Section("NNode  ", {}, "") +
                  Section("NNode  ", kOnes, kMvfs) + kEnd);
    znModel* read = znModelFile::ReadModelFile(path.c_str(), nullptr, nullptr);
    zn_World->Basic()->SetCurrentModel(read);
    topo::RedoStep(read);  // the empty node: the counters drop to 0
    const std::string before = topo::DumpModel(*read);
    znHistoryNode* const at = read->History()->Current();

    EXPECT_THROW(topo::RedoStep(read), znErrInvBasic);
    EXPECT_EQ(topo::DumpModel(*read), before);
    EXPECT_EQ(read->History()->Current(), at);
    EXPECT_EQ(read->History()->State(), znHistory::kClosed);
    EXPECT_EQ(topo::CheckStructure(*read), "");

    const std::string saved = NewPath();
    znModelFile::WriteModelFile(read, saved.c_str(), 1, 1, 1);
    znModel* again = znModelFile::ReadModelFile(saved.c_str(), nullptr, nullptr);
    EXPECT_EQ(topo::DumpStructure(*again), topo::DumpStructure(*read));
    zn_World->Basic()->DeleteModel(again);

    topo::OpenStep(read);
    zn_World->Basic()->Mvfs(read);
    topo::CloseStep(read);
    EXPECT_EQ(topo::CheckStructure(*read), "");
    zn_World->Basic()->SetCurrentModel(model_);
    zn_World->Basic()->DeleteModel(read);
}

TEST_F(ModelFileReadTest, ReleaseTwoIsAVersionErrorForANewModelAndAFormatErrorOtherwise) {
    const std::string path = WriteFile(Top(2, 1, 0) + kTol + kEnd);
    EXPECT_THROW(znModelFile::ReadModelFile(path.c_str(), nullptr, nullptr), znErrInvVersion);
    EXPECT_THROW(znModelFile::ReadModelsFile(model_, path.c_str(), nullptr, nullptr),
                 znErrInvFormat);
}

TEST_F(ModelFileReadTest, MissingFileCannotBeOpened) {
    EXPECT_THROW(znModelFile::ReadModelFile("/nonexistent/dir/x.dmd", nullptr, nullptr),
                 znErrFileNoOpen);
}

// Only regular files are read: a device that never ends, a FIFO that would wait for a
// writer, a folder and a link to a device are refused at once, with the open line of each
// entry, and the target stays as it was.
TEST_F(ModelFileReadTest, AnythingButARegularFileCannotBeOpened) {
    char tmpl[] = "/tmp/znreadXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string dir = tmpl;
    const std::string fifo = dir + "/pipe.dmd";
    const std::string link = dir + "/zero.dmd";
    paths_.insert(paths_.end(), {fifo, link, dir});
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(symlink("/dev/zero", link.c_str()), 0);
    topo::BuildCube(model_);
    const std::string before = topo::DumpModel(*model_);
    for (const std::string& path : {std::string("/dev/zero"), fifo, dir, link}) {
        SCOPED_TRACE(path);
        for (int into = 0; into < 2; ++into) {
            try {
                if (into == 0) {
                    znModelFile::ReadModelFile(path.c_str(), nullptr, nullptr);
                } else {
                    znModelFile::ReadModelsFile(model_, path.c_str(), nullptr, nullptr);
                }
                ADD_FAILURE() << "no error";
            } catch (const znErrFileNoOpen& e) {
                EXPECT_STREQ(e.File(), "znBasic0File");
                EXPECT_EQ(e.Line(), into == 0 ? 1994 : 2088);
            }
            EXPECT_EQ(topo::DumpModel(*model_), before);
        }
    }
}

// A file larger than the parser can address is refused before anything is allocated.
TEST_F(ModelFileReadTest, FileBeyondTwoGigabytesIsAFormatError) {
    const std::string path = WriteFile(Top(1, 1, 0) + kTol + kMvfs + kEnd);
    ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(INT_MAX) + 1), 0);
    EXPECT_THROW(znModelFile::ReadModelFile(path.c_str(), nullptr, nullptr), znErrInvFormat);
}

// Write-then-read in both encodings and both byte orders gives the model back.
TEST_F(ModelFileReadTest, WrittenCubeReadsBackEqual) {
    topo::BuildCube(model_);
    const std::string before = topo::DumpModel(*model_);
    for (int format = 0; format < 4; ++format) {
        SCOPED_TRACE(format);
        const std::string path = NewPath();
        znModelFile::WriteModelFile(model_, path.c_str(), format & 1, format >> 1, 0);
        int text = -1, order = -1;
        znModel* read = nullptr;
        try {
            read = znModelFile::ReadModelFile(path.c_str(), &text, &order);
        } catch (const znError& e) {
            FAIL() << typeid(e).name() << " " << e.File() << " " << e.Line();
        }
        EXPECT_EQ(text, format & 1);
        EXPECT_EQ(order, format >> 1);
        EXPECT_EQ(topo::DumpModel(*read), before);
        EXPECT_EQ(topo::CheckStructure(*read), "");
        zn_World->Basic()->DeleteModel(read);
        EXPECT_EQ(topo::DumpModel(*model_), before);
    }
}

// An attribute type whose after-step hook fails once armed.
class FailingHook : public fakes::HandlerType {
  public:
    explicit FailingHook(const char* name) : HandlerType(name) {}
    bool armed = false;
    void OnHistoryClose() override {
        if (armed) throw znErrInvAttr("FailingHook", 1);
    }
};

// A failure after the records have been replayed takes the whole read back: the target
// keeps its content, its undo and redo steps and no half step.
TEST_F(ModelFileReadTest, FailureAfterTheReplayLeavesTheTargetAsItWas) {
    const std::string path = WriteFile(Top(1, 1, 0) + kTol + kMvfs + kEnd);
    model_->SetTolerance(1e-6);
    topo::BuildCube(model_);
    znHistory::Create(model_);
    // A step the user has undone and could still redo.
    znHistory* h = model_->History();
    h->Open(0);
    zn_World->Basic()->Mvfs(model_);
    h->Close();
    const std::string redone = topo::DumpModel(*model_);
    h->Back();
    znHistoryNode* current = h->Current();
    znHistoryNode* redo = current->Next();
    ASSERT_NE(redo, nullptr);
    const std::string before = topo::DumpModel(*model_);
    auto* hook = new FailingHook("W$Fails");
    const znAtDataPtr held(hook);
    zn_World->RegisterAttrType(hook);
    hook->armed = true;
    EXPECT_THROW(znModelFile::ReadModelsFile(model_, path.c_str(), nullptr, nullptr),
                 znErrInvAttr);
    hook->armed = false;
    zn_World->UnregisterAttrType("W$Fails");
    EXPECT_EQ(topo::DumpModel(*model_), before);
    EXPECT_EQ(h->Current(), current);
    EXPECT_EQ(current->Next(), redo);
    EXPECT_EQ(h->State(), znHistory::kClosed);
    EXPECT_EQ(zn_World->CurrentModel(), model_);
    h->Forward();
    EXPECT_EQ(topo::DumpModel(*model_), redone);
}

}  // namespace
