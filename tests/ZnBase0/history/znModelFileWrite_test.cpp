// Writing native model files: the marker lines and header records in the three encodings,
// the history sections, the shells-only form, and that a failed save leaves the old file
// and the models as they were. Once files can be read back, a written cube must read back
// into an equal model in every encoding.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "CubeFixture.h"
#include "FileBytes.h"
#include "ModelDump.h"
#include "znAtValues.h"
#include "znElHash.h"
#include "znError.h"
#include "znFace.h"
#include "znHistory.h"
#include "znModel.h"
#include "znModelFile.h"
#include "znShell.h"
#include "znStr.h"
#include "znWorld.h"

namespace {

using testfiles::Entries;
using testfiles::Slurp;
using testfiles::Spit;

std::string Marker(const std::string& text) {
    std::string line = text + " ";
    line.resize(75, '*');
    return line + "\n";
}

std::size_t Count(const std::string& hay, const std::string& needle) {
    std::size_t n = 0;
    for (std::size_t at = hay.find(needle); at != std::string::npos; at = hay.find(needle, at + 1))
        ++n;
    return n;
}

class ModelFileWriteTest : public CubeFixture {
  protected:
    void SetUp() override {
        char tmpl[] = "/tmp/znwriteXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        CubeFixture::SetUp();
    }
    void TearDown() override {
        CubeFixture::TearDown();
        chmod(dir_.c_str(), 0700);
        for (const std::string& n : Entries(dir_)) {
            const std::string p = dir_ + "/" + n;
            if (rmdir(p.c_str()) != 0) std::remove(p.c_str());
        }
        rmdir(dir_.c_str());
    }
    std::string Path(const char* name) const { return dir_ + "/" + name; }

    // What a save must not change.
    struct State {
        std::string dump;
        znModel* current;
        int swap;
        int models;
        int nodes;
    };
    State Snapshot() const {
        int nodes = 0;
        if (model_->History() != nullptr) {
            for (znHistoryNode* n = model_->History()->First(); n != nullptr; n = n->Next())
                ++nodes;
        }
        return {topo::DumpModel(*model_), zn_World->CurrentModel(), zn_Str->GetSwap(),
                zn_World->ModelTable()->LiveCount(), nodes};
    }
    void ExpectUnchanged(const State& before) const {
        const State after = Snapshot();
        EXPECT_EQ(after.dump, before.dump);
        EXPECT_EQ(after.current, before.current);
        EXPECT_EQ(after.swap, before.swap);
        EXPECT_EQ(after.models, before.models);
        EXPECT_EQ(after.nodes, before.nodes);
    }

    std::string dir_;
};

class ModelFileWriteHistoryTest : public ModelFileWriteTest {
  protected:
    void SetUp() override {
        withHistory_ = true;
        ModelFileWriteTest::SetUp();
    }
};

struct Encoding {
    int text;
    int option;
    int format;
};
const Encoding kEncodings[] = {{1, 1, 3}, {0, 1, 2}, {0, 0, 0}};

TEST_F(ModelFileWriteTest, MarkersAndToleranceInEachEncoding) {
    const double tol = model_->Tolerance();
    for (const Encoding& e : kEncodings) {
        SCOPED_TRACE(e.format);
        const std::string path = Path("cube.dmd");
        const State before = Snapshot();
        znModelFile::WriteModelFile(model_, path.c_str(), e.text, e.option, 0);
        ExpectUnchanged(before);
        const std::string file = Slurp(path);
        ASSERT_GT(file.size(), 152u);
        EXPECT_EQ(file.substr(0, 76), Marker("Zentrac Solid Data File: TOP;  Release 1, Format " +
                                             std::to_string(e.format) + ", History 0;"));
        EXPECT_EQ(file.substr(file.size() - 76), Marker("Zentrac Solid Data File: END;"));
        if (e.text) {
            char expect[64];
            std::snprintf(expect, sizeof expect, "MDLTOL \t%.15e\n", tol);
            EXPECT_EQ(file.substr(76, std::string(expect).size()), expect);
            EXPECT_NE(file.find("MVFS   "), std::string::npos);
        } else {
            EXPECT_EQ(file.substr(76, 8), std::string("MDLTOL \0", 8));
            std::uint64_t bits = 0;
            std::memcpy(&bits, &tol, 8);
            std::string value(8, '\0');
            for (int i = 0; i < 8; ++i) {
                const int at = e.option ? i : 7 - i;
                value[at] = static_cast<char>((bits >> (8 * i)) & 0xFF);
            }
            EXPECT_EQ(file.substr(84, 8), value);
            EXPECT_NE(file.find(std::string("MVFS   \0", 8)), std::string::npos);
        }
        // One topology record per rebuilt element kind at least: the cube comes back whole.
        EXPECT_EQ(Count(file, "NOP    "), 1u);
    }
}

TEST_F(ModelFileWriteTest, ScaleAndRegisteredTypesInTextHeader) {
    model_->SetScale(2.0);
    zn_World->RegisterAttrType(new znAtInt("F#Weight"));
    zn_World->RegisterAttrType(new znAtReal("S$Length"));
    const std::string path = Path("scaled.dmd");
    znModelFile::WriteModelFile(model_, path.c_str(), 1, 1, 0);
    const std::string file = Slurp(path);
    EXPECT_NE(file.find("\nMDLSCL \t2.000000000000000e+00\n"), std::string::npos);
    EXPECT_NE(file.find("\nREGATTR\tF#Weight       \t1\n"), std::string::npos);
    EXPECT_NE(file.find("\nREGATTR\tS$Length       \t2\n"), std::string::npos);
    EXPECT_EQ(file.find("F@TxtIdx"), std::string::npos);
    model_->SetScale(1.0);
    znModelFile::WriteModelFile(model_, path.c_str(), 1, 1, 0);
    EXPECT_EQ(Slurp(path).find("MDLSCL "), std::string::npos);
}

TEST_F(ModelFileWriteTest, UnregisteredAttributeIsNotWrittenRegisteredOneIs) {
    zn_World->RegisterAttrType(new znAtInt("F#Known"));
    znAtDataPtr known(new znAtInt("F#Known"));
    znAtDataPtr loose(new znAtInt("F#Loose"));
    int one = 7;
    known->SetValues(&one, 1);
    loose->SetValues(&one, 1);
    cube_.top->SetAttr(known.Get(), znElem::kAttrDirect);
    cube_.top->SetAttr(loose.Get(), znElem::kAttrDirect);
    const std::string path = Path("attrs.dmd");
    const State before = Snapshot();
    znModelFile::WriteModelFile(model_, path.c_str(), 1, 1, 0);
    ExpectUnchanged(before);
    const std::string file = Slurp(path);
    // The registered one comes back after the separator, the other is gone.
    const std::size_t nop = file.find("NOP    ");
    ASSERT_NE(nop, std::string::npos);
    EXPECT_NE(file.find("F#Known", nop), std::string::npos);
    EXPECT_EQ(file.find("F#Loose"), std::string::npos);
}

TEST_F(ModelFileWriteHistoryTest, HistorySectionsFollowTheNodes) {
    znHistory* h = model_->History();
    ASSERT_NE(h, nullptr);
    std::vector<znHistoryNode*> nodes;
    for (znHistoryNode* n = h->First(); n != nullptr; n = n->Next())
        nodes.push_back(n);
    ASSERT_GE(nodes.size(), 2u);
    for (int history : {0, 1}) {
        SCOPED_TRACE(history);
        const std::string path = Path("hist.dmd");
        const State before = Snapshot();
        znModelFile::WriteModelFile(model_, path.c_str(), 1, 1, history);
        ExpectUnchanged(before);
        EXPECT_EQ(h->Current(), nodes.back());
        const std::string file = Slurp(path);
        EXPECT_EQ(file.substr(0, 76),
                  Marker("Zentrac Solid Data File: TOP;  Release 1, Format 3, History 1;"));
        const std::string node = Marker("Zentrac Solid Data File: NODE;");
        ASSERT_EQ(Count(file, node), history ? nodes.size() : 0u);
        if (!history) continue;
        std::size_t at = file.find(node);
        for (znHistoryNode* n : nodes) {
            ASSERT_NE(at, std::string::npos);
            const std::size_t tag = at + 76;
            EXPECT_EQ(file.substr(tag, 7), n == h->Current() ? "CNode  " : "NNode  ");
            std::string ids;
            for (int g = 0; g < 4; ++g) {
                for (int k = 0; k < 8; ++k)
                    ids += "\t" + std::to_string(n->IdTable()[8 * g + k]);
                ids += "\n";
            }
            EXPECT_EQ(file.substr(tag + 7, ids.size()), ids);
            at = file.find(node, at + 1);
        }
    }
}

TEST_F(ModelFileWriteHistoryTest, ShellsFileHasNoHistorySections) {
    const std::string path = Path("copy.drd");
    znArray<znShell*> shells;
    shells.Append(cube_.shell);
    const State before = Snapshot();
    znModelFile::WriteModelsFile(shells, path.c_str(), 0, 1);
    ExpectUnchanged(before);
    const std::string file = Slurp(path);
    EXPECT_EQ(file.substr(0, 76),
              Marker("Zentrac Solid Data File: TOP;  Release 1, Format 2, History 1;"));
    EXPECT_EQ(file.find("Zentrac Solid Data File: NODE;"), std::string::npos);
}

TEST_F(ModelFileWriteTest, MissingDirectoryIsRefusedWithTheOpenLine) {
    struct Case {
        int text;
        bool shells;
        int line;
    };
    const Case cases[] = {{1, false, 1754}, {0, false, 1748}, {1, true, 1880}, {0, true, 1874}};
    znArray<znShell*> shells;
    shells.Append(cube_.shell);
    const std::string path = Path("nowhere/cube.dmd");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const State before = Snapshot();
        try {
            if (c.shells)
                znModelFile::WriteModelsFile(shells, path.c_str(), c.text, 1);
            else
                znModelFile::WriteModelFile(model_, path.c_str(), c.text, 1, 0);
            ADD_FAILURE() << "no error";
        } catch (const znErrFileNoOpen& e) {
            EXPECT_STREQ(e.File(), "znBasic0File");
            EXPECT_EQ(e.Line(), c.line);
        }
        ExpectUnchanged(before);
    }
}

TEST_F(ModelFileWriteTest, FailedSaveKeepsTheOldFileAndLeavesNoTemporary) {
    const std::string path = Path("old.dmd");
    Spit(path, "old content");
    // A directory of the file's name is refused before anything is written.
    const std::string blocked = Path("blocked.dmd");
    ASSERT_EQ(mkdir(blocked.c_str(), 0700), 0);
    Spit(blocked + "/keep", "inside");
    const State before = Snapshot();
    EXPECT_THROW(znModelFile::WriteModelFile(model_, blocked.c_str(), 1, 1, 0), znErrFileNoOpen);
    ExpectUnchanged(before);
    EXPECT_EQ(Slurp(blocked + "/keep"), "inside");
    // An unwritable directory refuses the temporary file; the old file stays.
    if (geteuid() != 0) {
        ASSERT_EQ(chmod(dir_.c_str(), 0500), 0);
        EXPECT_THROW(znModelFile::WriteModelFile(model_, path.c_str(), 0, 1, 0), znErrFileNoOpen);
        ASSERT_EQ(chmod(dir_.c_str(), 0700), 0);
        EXPECT_EQ(Slurp(path), "old content");
    }
    std::vector<std::string> names = Entries(dir_);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"blocked.dmd", "old.dmd"}));
    // A save that succeeds replaces the old file.
    znModelFile::WriteModelFile(model_, path.c_str(), 1, 1, 0);
    EXPECT_EQ(Slurp(path).substr(0, 29), "Zentrac Solid Data File: TOP;");
}

TEST_F(ModelFileWriteTest, WrittenCubeReadsBackEqual) {
    const std::string expect = topo::DumpModel(*model_);
    for (const Encoding& e : kEncodings) {
        SCOPED_TRACE(e.format);
        const std::string path = Path("trip.dmd");
        znModelFile::WriteModelFile(model_, path.c_str(), e.text, e.option, 0);
        znModel* read = nullptr;
        int text = -1;
        int option = -1;
        try {
            read = znModelFile::ReadModelFile(path.c_str(), &text, &option);
        } catch (const znErrNoModule&) {
            GTEST_SKIP() << "model files cannot be read yet";
        } catch (const znError& err) {
            FAIL() << (err.Name() ? err.Name() : "?") << " " << err.File() << " " << err.Line();
        }
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(text, e.text);
        EXPECT_EQ(option, e.option);
        EXPECT_EQ(topo::DumpModel(*read), expect);
        zn_World->Basic()->DeleteModel(read);
    }
}

}  // namespace
