// New, Open and Save: the file kind, replacing and reading the current model, and writing
// it so that the model and its history are as before.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "CommandKit.h"
#include "CommandSteps.h"
#include "FileBytes.h"
#include "FileFaults.h"
#include "Invariants.h"
#include "ModelDump.h"
#include "NotFiles.h"
#include "PolygonMeshes.h"
#include "RefusalWords.h"
#include "ktDivideCommands.h"
#include "ktEditCommands.h"
#include "ktFileCommands.h"
#include "ktFormatTable.h"
#include "ktPrimitiveCommands.h"
#include "ktRoundCommands.h"
#include "znModuleAccess.h"
#include "znSceneAttrModule.h"
#include "znSceneRecord.h"
#include "znAtValues.h"
#include "znCompressor.h"
#include "znEuler.h"
#include "znEdge.h"
#include "znFace.h"
#include "znFileBytes.h"
#include "znFileKWF.h"
#include "znHalfEdge.h"
#include "znLoop.h"
#include "znHistoryNode.h"
#include "znHistory.h"
#include "znHstOp.h"
#include "znMatrix.h"
#include "znModel.h"
#include "znPolygon.h"
#include "znShape.h"
#include "znShell.h"
#include "znVertex.h"
#include "znWorld.h"

namespace {

namespace fs = std::filesystem;
using cmdkit::CommandTest;
using cmdkit::PairOf;

TEST(FileCommandTextTest, DebugStringsNameTheFile) {
    ktMCmdReadModel read;
    read.SetFileName("/a/b.dmd");
    EXPECT_EQ(std::string(read.DebugString()), "ktMCmdReadModel : fileName = /a/b.dmd");
    read.Init();
    EXPECT_EQ(std::string(read.DebugString()), "ktMCmdReadModel : fileName = (null)");
    hmMCmdWriteModel write;
    write.SetFileName("c.kw3");
    EXPECT_EQ(std::string(write.DebugString()), "hmMCmdWriteModel : fileName = c.kw3");
}

int ModelCount() {
    return static_cast<int>(znRingNode::Members(zn_World->OwnedHead()).size());
}

class FileCommandTest : public CommandTest {
  protected:
    void TearDown() override {
        ktFormats() = ktDefaultFormats();
        CommandTest::TearDown();
    }
    static int Save(const std::string& path) {
        hmMCmdWriteModel c;
        c.Init();
        c.SetFileName(path.c_str());
        const int result = c.Execute();
        EXPECT_EQ(c.IsChanged(), 0);
        EXPECT_FALSE(c.GetSelection().has_value());
        return result;
    }
    static int Open(const char* path) {
        ktMCmdReadModel c;
        c.Init();
        c.SetFileName(path);
        const int result = c.Execute();
        EXPECT_FALSE(c.GetSelection().has_value());
        EXPECT_EQ(c.IsChanged(), result == 0 ? 1 : 0);
        return result;
    }
    // Each of the formats saves the current model whole, and neither the question before
    // the save nor its report names a shell.
    void ExpectEveryShellKeptBy(std::initializer_list<const char*> endings) {
        hmMCmdWriteModel write;
        write.Init();
        for (const char* ending : endings) {
            SCOPED_TRACE(ending);
            const std::string path = dir_.File(std::string("all") + ending);
            EXPECT_EQ(hmMCmdWriteModel::ShellsLeftOutBy(path.c_str()), std::vector<znLeftOut>{});
            write.SetFileName(path.c_str());
            EXPECT_EQ(write.Execute(), 0);
            EXPECT_EQ(write.LeftOut(), std::vector<znLeftOut>{});
        }
    }
    // The insert just made is one step: Undo gives back the model before it, as dumped
    // then, and Redo the model as inserted.
    static void ExpectOneStep(const std::string& before) {
        const std::string inserted = topo::DumpModel(*Model());
        EXPECT_EQ(topo::CheckInvariants(*Model()), "");
        EXPECT_EQ(cmdsteps::Undo(), 0);
        EXPECT_EQ(topo::DumpModel(*Model()), before);
        EXPECT_EQ(cmdsteps::Run<miMCmdRedo>(), 0);
        EXPECT_EQ(topo::DumpModel(*Model()), inserted);
    }
    // Open and Insert of path both fail, the command holding reason, told in words, for the
    // box; the model is left as it was.
    static void ExpectRefused(const std::string& path, const std::string& reason) {
        znModel* model = Model();
        const std::string before = topo::DumpModel(*model);
        for (const int insert : {0, 1}) {
            SCOPED_TRACE(path + (insert != 0 ? " inserted" : " opened"));
            ktMCmdReadModel read;
            read.Init();
            read.SetFileName(path.c_str());
            read.SetInsertMode(insert);
            EXPECT_EQ(read.Execute(), 16);
            const std::string& told = read.ReadReport().reason;
            EXPECT_EQ(told, reason);
            EXPECT_TRUE(refusal::InWords(told)) << told;
            EXPECT_EQ(read.ReadReport().shells, -1);
            EXPECT_EQ(Model(), model);
            EXPECT_EQ(topo::DumpModel(*Model()), before);
        }
    }
    // Two rounded cubes, a plain one and the temporary frame.
    static void TwoPairs() {
        RoundedCube();
        RoundedCube(roundtest::Moved(roundtest::Cube(), znVector(4, 0, 0)));
        Build(roundtest::Moved(roundtest::Cube(), znVector(8, 0, 0)));
        znMatrix m;
        m.Element(3, 2) = 2.0;
        SetFrame(m);
    }
    // The temporary frame, set in a step of its own.
    static void SetFrame(const znMatrix& m) {
        znAtDataPtr prototype(new znAtMatrix(ktModelingCommand::kFrameMatrix));
        zn_World->RegisterAttrType(prototype.Get());
        InStep([&] {
            znAtDataPtr frame(new znAtMatrix(ktModelingCommand::kFrameMatrix));
            frame->SetValues(&m, 1);
            Model()->SetAttr(frame.Get(), 0);
        });
    }

    cmdkit::TempDir dir_;
};

TEST_F(FileCommandTest, NewReplacesTheModel) {
    Build(roundtest::Cube());
    hcMCmdInitModel c;
    c.Init();
    EXPECT_EQ(c.Execute(), 0);
    EXPECT_EQ(c.IsChanged(), 1);
    ASSERT_NE(Model(), nullptr);
    EXPECT_NE(Model()->History(), nullptr);
    EXPECT_TRUE(cmdkit::Shells(Model()).empty());
    EXPECT_EQ(ModelCount(), 1);
    EXPECT_EQ(std::string(c.DebugString()),
              "hcMCmdInitModel : scene = 0x" + std::string(2 * sizeof(void*), '0'));
}

TEST_F(FileCommandTest, SaveNativeWritesPolygonShellsAndTakesItsStepBack) {
    TwoPairs();
    // An undone step is still there to redo after the save.
    MarkPair(cmdkit::Shells(Model()).back(), 0, 99);
    zn_World->HistoryOps()->Undo(Model());
    const std::string before = topo::DumpModel(*Model());
    const int nodes = cmdkit::NodeCount(Model()->History());
    const int current = cmdkit::CurrentIndex(Model()->History());
    const znHistoryNode* undone = Model()->History()->Current()->Next();

    const std::string path = dir_.File("two.dmd");
    EXPECT_EQ(Save(path), 0);
    EXPECT_EQ(topo::DumpModel(*Model()), before);
    EXPECT_EQ(cmdkit::NodeCount(Model()->History()), nodes);
    EXPECT_EQ(cmdkit::CurrentIndex(Model()->History()), current);
    EXPECT_EQ(Model()->History()->Current()->Next(), undone);
    EXPECT_FALSE(cmdkit::AnyLinked(Model()));

    znModel* read = zn_World->Euler()->LoadModel(path.c_str(), nullptr, nullptr);
    ASSERT_NE(read, nullptr);
    EXPECT_FALSE(read->GetAttr(ktModelingCommand::kFrameMatrix));
    int marked = 0;
    const std::vector<znShell*> shells = cmdkit::Shells(read);
    EXPECT_EQ(shells.size(), 3u);
    for (znShell* s : shells) {
        EXPECT_EQ(s->SurfaceSet()->ShapeKind(), 0);
        if (PairOf(s) == std::vector<int>{0, -1}) ++marked;
    }
    EXPECT_EQ(marked, 2);
    zn_World->Euler()->DeleteModel(read, nullptr);
}

TEST_F(FileCommandTest, SaveFailuresLeaveTheModelAlone) {
    TwoPairs();
    const std::string before = topo::DumpModel(*Model());
    const int nodes = cmdkit::NodeCount(Model()->History());
    hmMCmdWriteModel unnamed;
    unnamed.Init();
    EXPECT_EQ(unnamed.Execute(), 4);
    EXPECT_EQ(unnamed.GetStatus(), 4);
    EXPECT_EQ(Save(dir_.File("missing/dir/a.dmd")), 62);
    EXPECT_EQ(Save(dir_.File("missing/dir/a.kw3")), 62);
    EXPECT_EQ(Save(dir_.File("missing/dir/a.wrl")), 62);
    EXPECT_EQ(Save(dir_.File("missing/dir/a.kwf")), 62);
    EXPECT_FALSE(fs::exists(dir_.File("missing")));
    EXPECT_EQ(topo::DumpModel(*Model()), before);
    EXPECT_EQ(cmdkit::NodeCount(Model()->History()), nodes);
    EXPECT_EQ(Model()->History()->State(), znHistory::kClosed);
}

// ---- refused saves ---------------------------------------------------------------------

// What the system refuses a save for, each set up in a folder of its own. kNoFileOfThatName
// is a FIFO, a socket or a device under the name, or a link or a chain of links to one.
enum class Refusal {
    kNoFolder,
    kFolderOfThatName,
    kNoFileOfThatName,
    kNoPermission,
    kSizeLimit,
    kDiskFull
};

struct RefusalCase {
    Refusal refusal;
    const char* label;
    const char* why;  // what the reason says after the file
};

void PrintTo(const RefusalCase& c, std::ostream* out) {
    *out << c.label;
}

// What a folder holds: each file's bytes, or what else the entry is ("(folder)", "(fifo)",
// "(link to model-fifo.dmd)").
std::map<std::string, std::string> Holding(const std::string& folder) {
    std::map<std::string, std::string> held;
    for (const std::string& name : testfiles::Entries(folder)) {
        const std::string path = folder + "/" + name;
        const std::string look = notfiles::Look(path);
        held[name] = look == "(file)" ? testfiles::Slurp(path) : look;
    }
    return held;
}

constexpr const char* kOldFile = "the file the save would have replaced\n";

class SaveRefusalTest : public FileCommandTest, public ::testing::WithParamInterface<RefusalCase> {
  protected:
    void TearDown() override {
        if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
        if (!folder_.empty()) ::chmod(folder_.c_str(), 0755);
        FileCommandTest::TearDown();
    }

    // Sets up the folder saves go to and says where they go; an empty text, or why the
    // refusal cannot be arranged here.
    std::string Arrange(Refusal refusal) {
        folder_ = dir_.File("saves");
        if (refusal == Refusal::kNoFolder) {
            // The folder saved into is missing: what must stay as it was is the one above.
            watched_ = dir_.Path();
            return {};
        }
        watched_ = folder_;
        if (::mkdir(folder_.c_str(), 0755) != 0) return std::strerror(errno);
        if (refusal == Refusal::kDiskFull) {
            if (::mount("tmpfs", folder_.c_str(), "tmpfs", 0, "size=64k,mode=0755") != 0)
                return std::string("no small file system can be mounted: ") + std::strerror(errno);
            mounted_ = true;
        }
        return {};
    }

    // The paths of the saves under the ending, with what the refusal needs beside them,
    // and what each path's links end at.
    std::vector<notfiles::Name> Targets(Refusal refusal, const char* ending) {
        if (refusal == Refusal::kNoFileOfThatName)
            return notfiles::Make(folder_, "model", ending);
        const std::string target = Target(refusal, ending);
        return {{"", target, target}};
    }

    // The path of a save under the ending, with what the refusal needs beside it.
    std::string Target(Refusal refusal, const char* ending) {
        const std::string name = std::string("model") + ending;
        if (refusal == Refusal::kNoFolder) return dir_.File("saves/" + name);
        const std::string target = folder_ + "/" + name;
        if (refusal == Refusal::kFolderOfThatName) {
            ::mkdir(target.c_str(), 0755);
            return target;
        }
        ::chmod(folder_.c_str(), 0755);
        // The disk is filled again once the file it keeps is there.
        ::unlink((folder_ + "/filler").c_str());
        testfiles::Spit(target, kOldFile);
        if (refusal == Refusal::kNoPermission) {
            ::chmod(dir_.Path().c_str(), 0755);
            ::chmod(folder_.c_str(), 0555);
        }
        if (refusal == Refusal::kDiskFull) Fill();
        return target;
    }

    // Whether the folder refuses a new file to the save's user.
    bool Refuses() const {
        const filefaults::AsOtherUser user;
        const std::string probe = folder_ + "/probe";
        const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (fd < 0) return true;
        ::close(fd);
        ::unlink(probe.c_str());
        return false;
    }

    std::string watched_;

  private:
    void Fill() const {
        const int fd = ::open((folder_ + "/filler").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (fd < 0) return;
        const std::string block(4096, 'f');
        std::size_t piece = block.size();
        while (piece > 0) {
            if (::write(fd, block.data(), piece) < 0) piece /= 2;
        }
        ::close(fd);
    }

    std::string folder_;
    bool mounted_ = false;
};

// Every save the system refuses says which file and why, in words, through every format's
// writer (the native file, plain VRML97, and the compressed exchange files the threaded
// compressor writes); the file on disk is as it was, no temporary file is left beside it,
// and the model and its history are as before.
TEST_P(SaveRefusalTest, SaysWhyAndLeavesTheFileAsItWas) {
    const RefusalCase& c = GetParam();
    TwoPairs();
    const std::string before = topo::DumpModel(*Model());
    const int nodes = cmdkit::NodeCount(Model()->History());
    const std::string unarranged = Arrange(c.refusal);
    if (!unarranged.empty()) GTEST_SKIP() << unarranged;
    for (const char* ending : {".dmd", ".wrl", ".wrz", ".kwf", ".kw3"}) {
        const std::vector<notfiles::Name> targets = Targets(c.refusal, ending);
        ASSERT_FALSE(targets.empty());
        for (const auto& [what, target, end] : targets) {
            SCOPED_TRACE(std::string(ending) + " " + what);
            if (c.refusal == Refusal::kNoPermission && !Refuses())
                GTEST_SKIP() << "the folder takes new files whatever its permissions";
            const auto held = Holding(watched_);
            const std::string endHeld = notfiles::Look(end);
            hmMCmdWriteModel write;
            write.Init();
            write.SetFileName(target.c_str());
            int status = 0;
            {
                std::optional<filefaults::AsOtherUser> user;
                if (c.refusal == Refusal::kNoPermission) user.emplace();
                std::optional<filefaults::SmallFileLimit> limit;
                if (c.refusal == Refusal::kSizeLimit) limit.emplace(16);
                status = write.Execute();
            }
            EXPECT_EQ(status, 62);
            EXPECT_EQ(write.WriteReason(),
                      "ファイル \"" + target + "\" を書き出せません。" + c.why + "。");
            EXPECT_TRUE(refusal::InWords(write.WriteReason())) << write.WriteReason();
            EXPECT_EQ(Holding(watched_), held);
            // A device outside the folder (/dev/null) too.
            EXPECT_EQ(notfiles::Look(end), endHeld);
            EXPECT_EQ(topo::DumpModel(*Model()), before);
            EXPECT_EQ(cmdkit::NodeCount(Model()->History()), nodes);
            EXPECT_EQ(Model()->History()->State(), znHistory::kClosed);
            // The next save starts with no reason of this one's.
            if (c.refusal == Refusal::kNoFolder) {
                write.SetFileName(dir_.File(std::string("model") + ending).c_str());
                EXPECT_EQ(write.Execute(), 0);
                EXPECT_EQ(write.WriteReason(), "");
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    , SaveRefusalTest,
    ::testing::Values(RefusalCase{Refusal::kNoFolder, "NoSuchFolder", "保存先のフォルダーがありません"},
                      RefusalCase{Refusal::kFolderOfThatName, "AFolderOfThatName",
                                  "同じ名前のフォルダーがあります"},
                      RefusalCase{Refusal::kNoFileOfThatName, "APipeSocketOrDeviceOfThatName",
                                  "同じ名前のデバイスかパイプかソケットがあります"},
                      RefusalCase{Refusal::kNoPermission, "NoPermission",
                                  "そこに書き込む権限がありません"},
                      RefusalCase{Refusal::kSizeLimit, "FileSizeLimit",
                                  "ファイルの大きさの上限に達しました"},
                      RefusalCase{Refusal::kDiskFull, "DiskFull", "ディスクがいっぱいです"}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return info.param.label; });

// A writer's own refusal, with no system error behind it, is told by its kind; a writer
// that runs out of memory is refused like any other, its step for writing taken back (the
// native save takes the rounded partners off for the file). errno left over from before
// the save says nothing about it.
TEST_F(FileCommandTest, AWritersOwnRefusalIsToldByItsKind) {
    TwoPairs();
    const std::string before = topo::DumpModel(*Model());
    const int nodes = cmdkit::NodeCount(Model()->History());
    const struct {
        const char* what;
        std::function<void()> fail;
        const char* why;
    } cases[] = {
        {"geometry the program cannot write", [] { throw znErrNoModule("test", 1); },
         "このプログラムが書き出せない種類の形状がモデルにあります"},
        {"no shape to write", [] { throw znErrInvShell("test", 2); }, "書き出す形状がありません"},
        {"a kernel check", [] { throw znErrInvEdge("test", 3); },
         "モデルをこの形式で書き出せませんでした"},
        {"no memory", [] { throw std::bad_alloc(); }, "書き出すためのメモリーが足りません"},
    };
    for (const char* ending : {".dmd", ".wrl"}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + " " + ending);
            const ktWriteEntry fail = [&](znModel&, const znArray<znShell*>&, const char*,
                                          const ktWriteOptions&) -> std::vector<znLeftOut> {
                errno = ENOSPC;
                c.fail();
                return {};
            };
            ktFormats().native.write = fail;
            ktFormats().vrml97.write = fail;
            const std::string path = dir_.File(std::string("refused") + ending);
            hmMCmdWriteModel write;
            write.Init();
            write.SetFileName(path.c_str());
            EXPECT_EQ(write.Execute(), 62);
            EXPECT_EQ(write.WriteReason(), "ファイル \"" + path + "\" を書き出せません。" + c.why + "。");
            EXPECT_EQ(topo::DumpModel(*Model()), before);
            EXPECT_EQ(cmdkit::NodeCount(Model()->History()), nodes);
            EXPECT_EQ(Model()->History()->State(), znHistory::kClosed);
        }
    }
}

TEST_F(FileCommandTest, SaveOfAModelWithoutHistoryKeepsItsPartners) {
    TwoPairs();
    zn_World->Euler()->DeleteHistory(Model());
    const std::string before = topo::DumpModel(*Model());
    EXPECT_EQ(Save(dir_.File("plain.dmd")), 0);
    EXPECT_EQ(topo::DumpModel(*Model()), before);
    EXPECT_EQ(Model()->History(), nullptr);
}

TEST_F(FileCommandTest, SaveExchangeHandsRoundedShellsWithTheirMaterial) {
    znAtDataPtr prototype(new znAtReal("S$Material"));
    zn_World->RegisterAttrType(prototype.Get());
    znShell* rounded = RoundedCube();
    znShell* marked = Build(roundtest::Moved(roundtest::Cube(), znVector(4, 0, 0)));
    MarkPair(marked, 0, -1);
    znShell* plain = Build(roundtest::Moved(roundtest::Cube(), znVector(8, 0, 0)));
    const double colour[3] = {0.25, 0.5, 0.75};
    InStep([&] {
        znAtDataPtr material(new znAtReal("S$Material"));
        material->SetValues(colour, 3);
        rounded->SetAttr(material.Get(), 0);
    });
    znShell* partner = Model()->FindShell(PairOf(rounded)[1]);
    ASSERT_NE(partner, nullptr);
    const std::string before = topo::DumpModel(*Model());

    std::set<znShell*> written;
    bool materialCarried = false;
    int calls = 0;
    ktFormats().kwf.write = [&](znModel&, const znArray<znShell*>& shells, const char*,
                                const ktWriteOptions& options) -> std::vector<znLeftOut> {
        ++calls;
        EXPECT_EQ(options.plainFlag, 0);
        for (int i = 0; i < shells.Size(); ++i)
            written.insert(shells[i]);
        const znAtDataPtr m = partner->GetAttr("S$Material");
        materialCarried = m && m->Count() == 3 &&
                          static_cast<const double*>(m->Data())[2] == colour[2];
        return {};
    };
    EXPECT_EQ(Save(dir_.File("out.kwf")), 0);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(written, (std::set<znShell*>{partner, marked, plain}));
    EXPECT_TRUE(materialCarried);
    EXPECT_FALSE(partner->GetAttr("S$Material"));
    EXPECT_EQ(topo::DumpModel(*Model()), before);
}

// The partners come with the model opened: no Undo takes them off again.
TEST_F(FileCommandTest, OpenRebuildsThePartnersAsPartOfTheModelRead) {
    TwoPairs();
    const std::string path = dir_.File("two.dmd");
    ASSERT_EQ(Save(path), 0);
    EXPECT_EQ(Open(path.c_str()), 0);
    EXPECT_EQ(ModelCount(), 1);
    ASSERT_NE(Model()->History(), nullptr);
    std::vector<znShell*> shells = cmdkit::Shells(Model());
    EXPECT_EQ(shells.size(), 5u);
    int paired = 0;
    for (znShell* s : shells) {
        const std::vector<int> pair = PairOf(s);
        if (pair.size() == 2 && pair[0] == 0 && pair[1] != -1) {
            ++paired;
            znShell* partner = Model()->FindShell(pair[1]);
            ASSERT_NE(partner, nullptr);
            EXPECT_EQ(PairOf(partner), (std::vector<int>{1, s->Id()}));
        }
    }
    EXPECT_EQ(paired, 2);
    EXPECT_FALSE(cmdkit::AnyLinked(Model()));

    EXPECT_EQ(miMCmdUndo::CanUndo(), 0);
    cmdsteps::Undo();
    EXPECT_EQ(cmdkit::Shells(Model()).size(), 5u);
    EXPECT_EQ(cmdsteps::PairFaults(*Model()), "");
}

// The vertex positions of every shell, sorted, with the shell and face counts: alike for
// a model and the model its file reads back as, whatever ids the read gives.
std::string ShapeOf(const znModel& model) {
    std::vector<std::string> rows;
    int shells = 0, faces = 0;
    for (znShell* s = model.FirstShell(); s != nullptr; s = s->Next()) {
        ++shells;
        for (znVertex* v = s->VertexRing(); v != nullptr; v = v->Next()) {
            char row[96];
            const znVector& p = v->Position();
            std::snprintf(row, sizeof row, "%.9f %.9f %.9f\n", p[0], p[1], p[2]);
            rows.emplace_back(row);
        }
        for (znFace* f = s->FaceRing(); f != nullptr; f = f->Next())
            ++faces;
    }
    std::sort(rows.begin(), rows.end());
    std::string text = std::to_string(shells) + " shells, " + std::to_string(faces) + " faces\n";
    for (const std::string& row : rows)
        text += row;
    return text;
}

// A prism made, rounded and one of its faces divided, saved and opened again: the first
// Undo takes off no more than the last edit. A file as Save writes it holds the model
// alone, and the history starts at the model read with its partner; a file that holds the
// steps that made it undoes them one by one, the division first, and every state on the
// way has its partner as the session that made it had.
TEST_F(FileCommandTest, UndoAfterOpenTakesOffTheFilesStepsOnlyLastFirst) {
    std::vector<std::string> made{ShapeOf(*Model())};
    hcMCmdPrimitive prism;
    ASSERT_EQ(
        cmdsteps::RunWith(prism, std::nullopt, [](hcMCmdPrimitive& c) { c.SetParams(2.0, 4); }),
        0);
    made.push_back(ShapeOf(*Model()));
    znShell* polygon = cmdkit::Shells(Model()).front();
    ASSERT_EQ(cmdsteps::Run<hcMCmdRoundShell>(ktElemList{polygon}), 0);
    ASSERT_EQ(cmdkit::Shells(Model()).size(), 2u);
    made.push_back(ShapeOf(*Model()));
    hcMCmdDivideFace divide;
    ASSERT_EQ(cmdsteps::RunWith(divide, ktElemList{polygon->FaceRing()},
                                [](hcMCmdDivideFace& c) { c.SetMode(2); }),
              0);
    made.push_back(ShapeOf(*Model()));
    ASSERT_NE(made[3], made[2]);

    struct Case {
        const char* name;
        std::string path;
        // The shapes Open and each Undo after it give, from the last edit back.
        std::vector<std::string> undone;
    };
    const Case cases[] = {
        {"as Save writes it", dir_.File("h.dmd"), {made[3]}},
        {"with the steps that made it", dir_.File("steps.dmd"),
         {made[3], made[2], made[1], made[0]}},
    };
    ASSERT_EQ(Save(cases[0].path), 0);
    zn_World->Euler()->SaveModel(Model(), cases[1].path.c_str(), 0, 1, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Open(c.path.c_str()), 0);
        EXPECT_EQ(ShapeOf(*Model()), c.undone[0]);
        for (std::size_t i = 1; i <= c.undone.size(); ++i) {
            SCOPED_TRACE("Undo " + std::to_string(i));
            const bool more = i < c.undone.size();
            EXPECT_EQ(miMCmdUndo::CanUndo(), more ? 1 : 0);
            cmdsteps::Undo();
            EXPECT_EQ(ShapeOf(*Model()), c.undone[more ? i : i - 1]);
            EXPECT_EQ(cmdsteps::PairFaults(*Model()), "");
        }
    }
}

TEST_F(FileCommandTest, InsertReadsIntoTheCurrentModel) {
    RoundedCube();
    const std::string path = dir_.File("one.dmd");
    ASSERT_EQ(Save(path), 0);
    znModel* model = Model();
    ktMCmdReadModel c;
    c.Init();
    c.SetFileName(path.c_str());
    c.SetInsertMode(1);
    EXPECT_EQ(c.Execute(), 0);
    EXPECT_EQ(Model(), model);
    EXPECT_EQ(cmdkit::Shells(Model()).size(), 4u);
    int paired = 0;
    for (znShell* s : cmdkit::Shells(Model())) {
        const std::vector<int> pair = PairOf(s);
        paired += pair.size() == 2 && pair[0] == 0 && Model()->FindShell(pair[1]) != nullptr;
    }
    EXPECT_EQ(paired, 2);
}

// Inserting is one step, taken back by one Undo, and brings the file's shells only: a
// file that carries a temporary frame (as other writers leave one) does not replace the
// model's own.
TEST_F(FileCommandTest, InsertBringsShellsOnlyAndOneUndoTakesItBack) {
    TwoPairs();
    // The file as Save writes it (the partners left out, their shells marked to get new
    // ones), but with the frame.
    InStep([] {
        for (znShell* s : cmdkit::Shells(Model())) {
            const std::vector<int> pair = PairOf(s);
            if (pair.size() == 2 && pair[0] == 1)
                zn_World->SurfaceShapeOps()->KillShell(s->Shape());
        }
        for (znShell* s : cmdkit::Shells(Model())) {
            if (PairOf(s).size() == 2) {
                const std::int32_t awaiting[2] = {0, -1};
                znAtDataPtr value(new znAtInt(ktModelingCommand::kPairShell));
                value->SetValues(awaiting, 2);
                s->SetAttr(value.Get(), 0);
            }
        }
    });
    const std::string path = dir_.File("framed.dmd");
    zn_World->Euler()->SaveModel(Model(), path.c_str(), 0, 1, 0);
    ASSERT_TRUE(fs::exists(path));
    zn_World->HistoryOps()->Undo(Model());
    znMatrix m;
    m.Element(3, 0) = 5.0;
    SetFrame(m);
    const std::string before = topo::DumpModel(*Model());

    ktMCmdReadModel c;
    c.Init();
    c.SetFileName(path.c_str());
    c.SetInsertMode(1);
    ASSERT_EQ(c.Execute(), 0);
    EXPECT_EQ(cmdkit::Shells(Model()).size(), 10u);  // three shells read, two rounded
    const znAtDataPtr frame = Model()->GetAttr(ktModelingCommand::kFrameMatrix);
    ASSERT_TRUE(frame);
    EXPECT_EQ(static_cast<const znMatrix*>(frame->Data())->Element(3, 0), 5.0);
    EXPECT_EQ(cmdsteps::PairFaults(*Model()), "");
    EXPECT_EQ(cmdsteps::Undo(), 0);
    EXPECT_EQ(topo::DumpModel(*Model()), before);
    EXPECT_EQ(cmdsteps::Run<miMCmdRedo>(), 0);
    EXPECT_EQ(cmdsteps::SaveFaults(dir_.File("inserted.dmd")), "");
}

// A VRML97 Insert that sews a bridge and leaves faces without area out is one step too:
// Undo gives the model back as it was, Redo the keyhole with its hole.
TEST_F(FileCommandTest, InsertOfAKeyholeIsOneStep) {
    RoundedCube();
    const std::string before = topo::DumpModel(*Model());
    const std::string path = dir_.File("keyhole.wrl");
    std::ofstream(path, std::ios::binary)
        << "#VRML V2.0 utf8\nShape { geometry IndexedFaceSet { coord Coordinate { point [ "
           "0 0 0, 4 0 0, 4 4 0, 0 4 0, 1 1 0, 1 3 0, 3 3 0, 3 1 0, 4 0 0 ] } "
           "coordIndex [ 0 1 2 3 0 4 5 6 7 4 -1 0 1 8 -1 ] } }\n";
    ktMCmdReadModel c;
    c.Init();
    c.SetFileName(path.c_str());
    c.SetInsertMode(1);
    ASSERT_EQ(c.Execute(), 0);
    EXPECT_EQ(ktReadNotice(c.ReadReport()), "面積がないため除いた面 ×1");
    const auto keyhole = [] {
        int openings = 0, edges = 0;
        for (znShell* s : cmdkit::Shells(Model())) {
            if (s->FaceRing() == nullptr || s->FaceRing()->Next() == nullptr ||
                s->FaceRing()->Next()->Next() == nullptr || s->FaceRing()->Next()->Next()->Next() != nullptr)
                continue;
            for (znFace* f = s->FaceRing(); f != nullptr; f = f->Next())
                openings += f->Surface() == nullptr ? 1 : 0;
            for (znEdge* e = s->EdgeRing(); e != nullptr; e = e->Next())
                ++edges;
        }
        return std::to_string(openings) + " openings, " + std::to_string(edges) + " edges";
    };
    EXPECT_EQ(keyhole(), "2 openings, 9 edges");
    ExpectOneStep(before);
}

// A keyhole whose hole other faces meet (a tube's walls, a pyramid over it) inserts as one
// shell, the hole's corners one vertex each, in one step that Undo and Redo take whole.
TEST_F(FileCommandTest, InsertOfAKeyholeWhoseHoleFacesMeetIsOneShellInOneStep) {
    const struct {
        const char* what;
        const char* points;
        const char* index;
        const char* made;
    } cases[] = {
        {"a tube down from the hole",
         "0 0 0, 4 0 0, 4 4 0, 0 4 0, 1 1 0, 1 3 0, 3 3 0, 3 1 0, 1 1 -2, 1 3 -2, 3 3 -2, 3 1 -2",
         "0 1 2 3 0 4 5 6 7 4 -1 5 4 8 9 -1 6 5 9 10 -1 7 6 10 11 -1 4 7 11 8 -1",
         "1 shells, 12 vertices, 2 openings"},
        {"a pyramid over the hole", "0 0 0, 4 0 0, 4 4 0, 0 4 0, 1 1 0, 1 3 0, 3 3 0, 3 1 0, 2 2 -2",
         "0 1 2 3 0 4 5 6 7 4 -1 5 4 8 -1 6 5 8 -1 7 6 8 -1 4 7 8 -1", "1 shells, 9 vertices, 1 openings"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        hcMCmdInitModel fresh;
        fresh.Init();
        ASSERT_EQ(fresh.Execute(), 0);
        RoundedCube();
        const std::string before = topo::DumpModel(*Model());
        const std::vector<znShell*> cube = cmdkit::Shells(Model());
        const std::string path = dir_.File("keyhole.wrl");
        std::ofstream(path, std::ios::binary)
            << "#VRML V2.0 utf8\nShape { geometry IndexedFaceSet { coord Coordinate { point [ "
            << c.points << " ] } coordIndex [ " << c.index << " ] } }\n";
        ktMCmdReadModel read;
        read.Init();
        read.SetFileName(path.c_str());
        read.SetInsertMode(1);
        ASSERT_EQ(read.Execute(), 0);
        int shells = 0, vertices = 0, openings = 0;
        for (znShell* shell : cmdkit::Shells(Model())) {
            if (std::find(cube.begin(), cube.end(), shell) != cube.end()) continue;
            ++shells;
            for (znVertex* v = shell->VertexRing(); v != nullptr; v = v->Next())
                ++vertices;
            for (znFace* f = shell->FaceRing(); f != nullptr; f = f->Next())
                openings += f->Surface() == nullptr ? 1 : 0;
        }
        EXPECT_EQ(std::to_string(shells) + " shells, " + std::to_string(vertices) +
                      " vertices, " + std::to_string(openings) + " openings",
                  c.made);
        ExpectOneStep(before);
    }
}

TEST_F(FileCommandTest, FailedOpenLeavesTheCurrentModel) {
    TwoPairs();
    const std::string saved = dir_.File("good.dmd");
    ASSERT_EQ(Save(saved), 0);
    std::string bytes;
    {
        std::ifstream in(saved, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    std::ofstream(dir_.File("cut.dmd"), std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    std::ofstream(dir_.File("junk.dmd"), std::ios::binary) << "not a model at all\n";
    std::ofstream(dir_.File("cut.kw3"), std::ios::binary) << "<KWF3><Shell Type=";
    std::ofstream(dir_.File("other.kw3"), std::ios::binary) << "<KWF2/>";

    znModel* model = Model();
    const std::string before = topo::DumpModel(*model);
    EXPECT_EQ(Open(nullptr), 8);
    for (const char* name :
         {"none.dmd", "cut.dmd", "junk.dmd", "none.kw3", "cut.kw3", "other.kw3"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Open(dir_.File(name).c_str()), 16);
        EXPECT_EQ(Model(), model);
        EXPECT_EQ(topo::DumpModel(*Model()), before);
        EXPECT_EQ(ModelCount(), 1);
    }
}

// A native file that cannot be read is refused, by Open and by Insert, with a reason that
// says what is wrong with it and where, as the exchange readers' reasons do; the model is
// left as it was.
TEST_F(FileCommandTest, EveryRefusalOfANativeFileSaysWhatIsWrongInWords) {
    TwoPairs();
    const std::string saved = dir_.File("good.dmd");
    ASSERT_EQ(Save(saved), 0);
    const std::string bytes = testfiles::Slurp(saved);
    ASSERT_GT(bytes.size(), 400u);
    const std::string top = "\"Zentrac Solid Data File: TOP;\"";
    const auto overwritten = [&](std::size_t at, char with) {
        std::string damaged = bytes;
        damaged.replace(at, 64, 64, with);
        return damaged;
    };
    const auto cutAfter = [](std::size_t n, const char* where) {
        return "The file is cut short: it ends after " + std::to_string(n) + " bytes, " + where;
    };
    std::string release = bytes;
    release.replace(release.find("Release 1"), 9, "Release 7");

    const struct {
        const char* name;  // "": not written
        std::string bytes;
        std::string reason;
    } cases[] = {
        {"", "", "The file cannot be opened: it is missing, not readable, or no regular file"},
        {"empty.dmd", "", "The file is empty"},
        {"half.dmd", bytes.substr(0, bytes.size() / 2),
         cutAfter(bytes.size() / 2, "without its end line")},
        {"head.dmd", bytes.substr(0, 64), cutAfter(64, "within its first line")},
        {"top-overwritten.dmd", overwritten(0, '\xFF'),
         "The file is not a model file: it does not begin with " + top},
        {"record-overwritten.dmd", overwritten(76, '\xFF'),
         "The file is damaged at byte 76: the bytes there are no record and no marker line"},
        {"end-overwritten.dmd", overwritten(bytes.size() - 76, '\0'),
         cutAfter(bytes.size(), "without its end line")},
        {"text.dmd", "Shape { geometry Box { } }\n",
         "The file holds text, not a model: it does not begin with " + top},
        {"release.dmd", release,
         "The file is of release 7 of the model file, which this program cannot read"},
    };
    for (const auto& c : cases) {
        const std::string path = dir_.File(*c.name != '\0' ? c.name : "missing.dmd");
        if (*c.name != '\0') testfiles::Spit(path, c.bytes);
        ExpectRefused(path, c.reason);
    }
}

// Files named for an exchange format that hold no scene of it: Open and Insert both fail,
// the model stays as it was, and the command holds the reader's reason for the box.
TEST_F(FileCommandTest, JunkNamedAsAnExchangeFileIsRefusedWithItsReason) {
    TwoPairs();
    const std::string noHeader = "The file does not begin with \"#VRML V2.0 utf8\"";
    const std::string square =
        "Shape { geometry IndexedFaceSet { coord Coordinate { point [ 0 0 0, 1 0 0, 1 1 0 ] } "
        "coordIndex [ 0 1 2 -1 ] } }\n";
    const struct {
        const char* name;
        std::string bytes;
        std::string reason;
    } cases[] = {
        {"image.wrl", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), noHeader},
        {"empty.wrl", "", noHeader},
        {"text.wrl", square, noHeader},
        {"cut.wrl", "#VRML V2.0 utf8\nGroup { children [\n" + square, "'}' is missing for '{' at 2"},
        {"image.kwf", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), noHeader},
        {"scene.kwf", "#VRML V2.0 utf8\n" + square,
         "No shell group marked \"KWF_VERSION_1\" in the file"},
        {"text.wrz", square, noHeader},
        {"image.wrl.gz", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), noHeader},
    };
    znModel* model = Model();
    const std::string before = topo::DumpModel(*model);
    for (const auto& c : cases) {
        const std::string path = dir_.File(c.name);
        std::ofstream(path, std::ios::binary) << c.bytes;
        for (const int insert : {0, 1}) {
            SCOPED_TRACE(std::string(c.name) + (insert != 0 ? " inserted" : " opened"));
            ktMCmdReadModel read;
            read.Init();
            read.SetFileName(path.c_str());
            read.SetInsertMode(insert);
            EXPECT_EQ(read.Execute(), 16);
            EXPECT_EQ(read.ReadReport().reason, c.reason);
            EXPECT_EQ(Model(), model);
            EXPECT_EQ(topo::DumpModel(*Model()), before);
            EXPECT_EQ(ModelCount(), 1);
        }
    }
}

// A refusal of every kind, in every exchange format, reaches the failure box in words:
// what is wrong, with the node or element and its line where the fault lies in one, never
// a kernel class or a source unit and line. Open and Insert give the same reason, and
// either leaves the model as it was.
TEST_F(FileCommandTest, EveryRefusalOfAnExchangeFileSaysWhatIsWrongInWords) {
    Build(roundtest::Cube());
    const std::string wrl = "#VRML V2.0 utf8\n";
    // A triangle's face set over three points, the indices and texture part given.
    const auto faceSet = [](const std::string& index, const std::string& more = "") {
        return "Shape { geometry IndexedFaceSet {\n coord Coordinate { point [ 0 0 0, 1 0 0, "
               "1 1 0 ] }\n coordIndex [ " +
               index + " ]" + more + " } }\n";
    };
    // Groups nested that deep, the face set in the innermost.
    const auto nested = [&](int depth) {
        std::string text = wrl;
        for (int i = 0; i < depth; ++i)
            text += "Group { children [\n";
        text += faceSet("0 1 2 -1");
        for (int i = 0; i < depth; ++i)
            text += "] }\n";
        return text;
    };
    // Each level holds the one below twice: 2^16 groups from a few lines.
    std::string doubling = wrl + "DEF L0 Group { children [ " + faceSet("0 1 2 -1") + " ] }\n";
    for (int i = 1; i <= 16; ++i)
        doubling += "DEF L" + std::to_string(i) + " Group { children [ USE L" +
                    std::to_string(i - 1) + " USE L" + std::to_string(i - 1) + " ] }\n";
    // Each group holds the one before, defined where the import does not look: 20,000
    // deep from text of no nesting.
    std::string chain = wrl + "Switch { choice [\nDEF N0 Group { }\n";
    for (int i = 1; i <= 20000; ++i)
        chain += "DEF N" + std::to_string(i) + " Group { children [ USE N" +
                 std::to_string(i - 1) + " ] }\n";
    chain += "] }\nUSE N20000\n";
    const std::string tooDeep =
        "The scene nests its groups more than 500 deep, each use of a shared group counted";
    // A triangle whose Coordinate holds 30,000 points, used 100 times.
    std::string hundredUses = wrl + "Switch { choice [ DEF S Shape { geometry IndexedFaceSet { "
                                    "coord Coordinate { point [";
    for (int i = 0; i < 30000; ++i)
        hundredUses += " " + std::to_string(i) + " " + std::to_string(i % 2) + " 0,";
    hundredUses += " ] } coordIndex [ 0 1 2 -1 ] } } ] }\nGroup { children [";
    for (int i = 0; i < 100; ++i)
        hundredUses += " USE S";
    hundredUses += " ] }\n";
    // A KWF version 1 shell group of one triangle, the markers given.
    const auto shellGroup = [&](const std::string& points, const std::string& index,
                                const std::string& markers) {
        return wrl +
               "Group { children [\n Group { children [ Shape { geometry IndexedFaceSet {\n"
               "  coord DEF C Coordinate { point [ " +
               points + " ] }\n  coordIndex [ " + index +
               " ] } } ] }\n Switch { whichChoice -1 choice [\n"
               "  Shape { geometry Text { string [ \"KWF_VERSION_1\" \"KWF_GREGORY\" ] } }\n" +
               markers + " ] }\n] }\n";
    };
    const std::string triangle = "0 0 0, 1 0 0, 1 1 0";
    const auto lineMarker = [](const std::string& index) {
        return "  Shape { geometry IndexedLineSet { coord USE C coordIndex [ " + index + " ] } }\n";
    };
    // A KWF3 document of one square shell, the shell's own parts and the root's attributes
    // given.
    const auto kw3 = [](const std::string& parts, const std::string& root = "") {
        return "<?xml version=\"1.0\"?>\n<KWF3" + root +
               ">\n<Shell Type=\"SS_POLYGON\">\n"
               "<XYZ>0 0 0, 1 0 0, 1 1 0, 0 1 0</XYZ>\n" +
               parts + "\n</Shell>\n</KWF3>\n";
    };
    const std::string square = "<Faces><Face ix=\"0 1 2 3\"/></Faces>";
    std::string deepGroups = "<KWF3>\n";
    for (int i = 0; i < 1002; ++i)
        deepGroups += "<Group>\n";
    for (int i = 0; i < 1002; ++i)
        deepGroups += "</Group>\n";
    deepGroups += "</KWF3>\n";
    std::string wide = "<KWF3>\n<Shell";
    for (int i = 0; i < 70; ++i)
        wide += " a" + std::to_string(i) + "=\"\"";
    wide += "/>\n</KWF3>\n";

    struct Case {
        const char* name;
        std::string bytes;
        std::string reason;
    };
    const Case cases[] = {
        // VRML97.
        {"vrml-image.wrl", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16),
         "The file does not begin with \"#VRML V2.0 utf8\""},
        {"vrml-cut.wrl", wrl + "Group { children [\n" + faceSet("0 1 2 -1"),
         "'}' is missing for '{' at 2"},
        {"vrml-words.wrl", wrl + "Foo { }\n", "Unknown Node Identifier \"Foo\" at 2"},
        {"vrml-beyond.wrl", wrl + faceSet("0 1 5 -1"),
         "Field coordIndex of the IndexedFaceSet at line 2: an index is below -1 or past the end "
         "of the list it names"},
        {"vrml-below.wrl", wrl + faceSet("0 1 -2 2 -1"),
         "Field coordIndex of the IndexedFaceSet at line 2: an index is below -1 or past the end "
         "of the list it names"},
        {"vrml-tex-beyond.wrl",
         wrl + faceSet("0 1 2 -1",
                       "\n texCoord TextureCoordinate { point [ 0 0, 1 0, 1 1 ] }\n"
                       " texCoordIndex [ 0 1 9 -1 ]"),
         "Field texCoordIndex of the IndexedFaceSet at line 2: an index is below -1 or past the "
         "end of the list it names"},
        {"vrml-nan.wrl",
         wrl + "Shape { geometry IndexedFaceSet { coord Coordinate {\n point "
               "[ 0 0 0, nan 1 0, 1 1 0 ] } coordIndex [ 0 1 2 -1 ] } }\n",
         "Coordinate point at line 3: \"nan\" is no finite number"},
        {"vrml-side-twice.wrl", wrl + faceSet("0 1 2 0 1 2 -1"),
         "IndexedFaceSet at line 2: a face passes twice along its side from point 0 to point 1"},
        {"vrml-deep.wrl", nested(600), "Nesting too deep at 502"},
        {"vrml-doubling.wrl", doubling,
         "The scene makes more than 20,000 groups or 2,000,000 Shapes, each use of a shared node "
         "counted"},
        {"vrml-chain.wrl", chain, tooDeep},
        {"vrml-hundred-uses.wrl", hundredUses,
         "The scene's Shapes copy more than 2,000,000 points or 8,000,000 index entries beyond "
         "those its text holds, each use of a shared node counted"},
        // KWF version 1.
        {"kwf-plain.kwf", wrl + faceSet("0 1 2 -1"),
         "No shell group marked \"KWF_VERSION_1\" in the file"},
        {"kwf-beyond.kwf", shellGroup(triangle, "0 1 7 -1", ""),
         "Field coordIndex of the IndexedFaceSet at line 3: an index names no point of the shell "
         "group's Coordinate"},
        {"kwf-inf.kwf", shellGroup("0 0 0, 1 0 0, inf 1 0", "0 1 2 -1", ""),
         "Coordinate point at line 4: \"inf\" is no finite number"},
        {"kwf-no-edge.kwf",
         shellGroup("0 0 0, 1 0 0, 1 1 0, 0 1 0", "0 1 2 -1 0 2 3 -1", lineMarker("1 3 -1")),
         "Shape at line 8: the edge marker names two vertices that no edge joins"},
        {"kwf-spline.kwf",
         shellGroup("0 0 0, 1 0 0, 1 1 0, 0 1 0", "0 1 2 -1", lineMarker("0 1 -1 3 -1 3 -1")),
         "Shape at line 8: the edge marker holds a spline edge, which this program cannot make"},
        // KWF version 3.
        {"kw3-cut.kw3", "<?xml version=\"1.0\"?>\n<KWF3>\n<Shell Type=\"SS_",
         "The XML cannot be read at line 3: unexpected end of input"},
        {"kw3-empty.kw3", "", "The XML cannot be read at line 1: invalid document structure"},
        {"kw3-vrml.kw3", wrl + faceSet("0 1 2 -1"),
         "The file holds VRML text, not a KWF3 document (named .wrl, it opens as a VRML97 scene)"},
        {"kw3-other-root.kw3", "<?xml version=\"1.0\"?>\n<KWF2/>\n",
         "KWF2 element at line 2: the document's top element must be KWF3"},
        {"kw3-scale.kw3", kw3(square, " scale=\"0\""),
         "KWF3 element at line 2: the scale is not above 0"},
        {"kw3-scale-nan.kw3", kw3(square, " scale=\"nan\""),
         "KWF3 element at line 2: \"nan\" is not a finite number"},
        {"kw3-flat-group.kw3", "<KWF3>\n<Group scale=\"0 0 0\">\n</Group>\n</KWF3>\n",
         "Group element at line 2: the transform cannot be inverted (a scale of 0 flattens "
         "everything)"},
        {"kw3-short-matrix.kw3", "<KWF3>\n<Group matrix=\"1 0 0, 0 1 0\">\n</Group>\n</KWF3>\n",
         "Group element at line 2: the matrix holds fewer than four rows of numbers"},
        {"kw3-beyond.kw3", kw3("<Faces>\n<Face ix=\"0 1 2 3\"/>\n<Face ix=\"0 2 7\"/>\n</Faces>"),
         "Face element at line 7: index 7 names no point: the shell's XYZ list holds 4"},
        {"kw3-huge-index.kw3", kw3("<Faces>\n<Face ix=\"0 1 99999999999\"/>\n</Faces>"),
         "Face element at line 6: \"99999999999\" is beyond the whole numbers of a file"},
        {"kw3-nan.kw3",
         "<KWF3>\n<Shell Type=\"SS_POLYGON\">\n<XYZ>0 0 0, 1 nan 0, 1 1 0</XYZ>\n"
         "<Faces><Face ix=\"0 1 2\"/></Faces>\n</Shell>\n</KWF3>\n",
         "XYZ element at line 3: \"nan\" is not a finite number"},
        {"kw3-side-twice.kw3", kw3("<Faces><Face ix=\"0 1 2 0 1 3\"/></Faces>"),
         "Shell element at line 3: a face passes twice along its side from point 0 to point 1"},
        {"kw3-no-edge.kw3", kw3(square + "\n<Edges>\n<Edge ix=\"0 2\"/>\n</Edges>"),
         "Edge element at line 7: no edge joins the vertices of points 0 and 2"},
        {"kw3-edge-without-ix.kw3", kw3(square + "\n<Edges>\n<Edge/>\n</Edges>"),
         "Edge element at line 7: it has no ix attribute to name the vertices it joins"},
        {"kw3-no-vertex.kw3", kw3(square + "\n<Vertices>\n<Vtx ix=\"9\"/>\n</Vertices>"),
         "Vtx element at line 7: index 9 names no vertex of the shell's faces"},
        {"kw3-flat-texture.kw3",
         kw3("<Faces>\n<TextureTransform scale=\"0 1\"/>\n<Face ix=\"0 1 2 3\"/>\n</Faces>"),
         "TextureTransform element at line 6: a scale of 0 folds the texture onto a line"},
        {"kw3-deep.kw3", deepGroups, "Group element at line 1001: groups nest more than 1000 deep"},
        {"kw3-loop.kw3", "<KWF3>\n<Group Id=\"a\">\n<Group Ref=\"a\"/>\n</Group>\n</KWF3>\n",
         "Group element at line 3: the Group it refers to holds it, which would close a loop"},
        {"kw3-encoding.kw3", "<?xml version=\"1.0\" encoding=\"x-none\"?>\n<KWF3/>\n",
         "The XML cannot be read at line 1: unable to create converter for 'X-NONE' encoding"},
        {"kw3-bytes.kw3",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<KWF3>\n<Shell Id=\"\x97\xA7\"/>\n</KWF3>\n",
         "The XML cannot be read at line 1: invalid byte '?' at position 1 of a 1-byte sequence"},
        {"kw3-doctype.kw3", "<?xml version=\"1.0\"?>\n<!DOCTYPE KWF3>\n<KWF3/>\n",
         "The document declares a document type at line 2, which no KWF3 document has"},
        {"kw3-wide.kw3", wide, "Element \"Shell\" at line 2: it carries more than 64 attributes"},
    };
    // The file itself, in each format: missing, gzip data cut short, over the size limit.
    // Text that packs small: a long comment.
    const std::string text = wrl + std::string(1000, '#') + "\n" + faceSet("0 1 2 -1");
    const std::string plain = dir_.File("plain.txt");
    std::ofstream(plain, std::ios::binary) << text;
    const std::string packed = dir_.File("packed.gz");
    ASSERT_EQ(znCompressor::CompressFile(plain.c_str(), packed.c_str()), 0);
    const std::string cut = testfiles::Slurp(packed).substr(0, 40);
    const std::string missing =
        "The file cannot be opened: it is missing, not readable, or no regular file";
    const std::string damaged = "The file's gzip data is damaged or cut short";
    const std::string large = "The file is larger than a read can take (64 bytes)";
    const std::string unpacked =
        "The file's gzip data unpacks to more text than a read can take (200 bytes)";
    struct FileCase {
        const char* name;  // "": not written
        std::string bytes;
        std::size_t limit;  // 0: as it is
        std::string reason;
    };
    const FileCase files[] = {
        {"", "", 0, missing},
        {"cut", cut, 0, damaged},
        {"large", std::string(65, ' '), 64, large},
        {"large-packed", testfiles::Slurp(packed), 200, unpacked},
    };

    for (const Case& c : cases) {
        const std::string path = dir_.File(c.name);
        std::ofstream(path, std::ios::binary) << c.bytes;
        ExpectRefused(path, c.reason);
    }
    // The chain packed, as gzip is read whole before the scene is parsed.
    const std::string chainPacked = dir_.File("vrml-chain.wrz");
    ASSERT_EQ(znCompressor::CompressFile(dir_.File("vrml-chain.wrl").c_str(), chainPacked.c_str()),
              0);
    ExpectRefused(chainPacked, tooDeep);
    const std::size_t limit = znFileBytesLimit();
    for (const char* ending : {".wrl", ".wrz", ".kwf", ".kw3"}) {
        for (const FileCase& f : files) {
            const std::string path = dir_.File(std::string("file-") + f.name + ending);
            if (*f.name != '\0') std::ofstream(path, std::ios::binary) << f.bytes;
            if (f.limit != 0) znSetFileBytesLimit(f.limit);
            ExpectRefused(path, f.reason);
            znSetFileBytesLimit(limit);
        }
    }
}

// A failure after the file was read is no fault of the file: the box says so, and no note
// of the read is left to mislead.
TEST_F(FileCommandTest, AFailureAfterTheReadSaysTheFileWasRead) {
    Build(roundtest::Cube());
    const std::string path = dir_.File("part.wrl");
    std::ofstream(path, std::ios::binary)
        << "#VRML V2.0 utf8\nShape { geometry Box { } }\nShape { geometry IndexedFaceSet { "
           "coord Coordinate { point [ 0 0 0, 1 0 0, 1 1 0 ] } coordIndex [ 0 1 2 -1 ] } }\n";
    // The kernel fails once the file is read, as the pairing of the shells read would.
    ktFormats().vrml97.read = [](znModel* model, const char* file, const ktReadOptions& o,
                                 znArray<znShell*>& shells, znReadReport& report) {
        ktDefaultFormats().vrml97.read(model, file, o, shells, report);
        EXPECT_EQ(report.skipped, 1);
        throw znErrInvShell("test", 1);
        return model;
    };
    znModel* model = Model();
    const std::string before = topo::DumpModel(*model);
    ktMCmdReadModel read;
    read.Init();
    read.SetFileName(path.c_str());
    EXPECT_EQ(read.Execute(), 16);
    EXPECT_EQ(read.ReadReport().reason,
              "The file was read, but the model read could not be made ready for editing");
    EXPECT_EQ(ktReadNotice(read.ReadReport()), "");
    EXPECT_EQ(Model(), model);
    EXPECT_EQ(topo::DumpModel(*Model()), before);
}

// A read that stepped over part of the file, or made nothing, says so beside its success.
TEST_F(FileCommandTest, AnOpenTellsWhatItSteppedOver) {
    const std::string square =
        "Shape { geometry IndexedFaceSet { coord Coordinate { point [ 0 0 0, 1 0 0, 1 1 0 ] } "
        "coordIndex [ 0 1 2 -1 ] } }\n";
    const struct {
        const char* body;
        const char* notice;
    } cases[] = {
        {"", "形状なし"},
        {"Shape { geometry Box { } }\n", "読み飛ばしたノード ×1、形状なし"},
        {"Shape { geometry Box { } }\nShape { geometry Cone { } }\nFoo { }\n",
         "読み飛ばしたノード ×3、形状なし"},
        {"Foo { }\n", nullptr},  // nothing the parser made: refused
        // Faces without area: through one point, and along one line.
        {"Shape { geometry IndexedFaceSet { coord Coordinate { point [ 0 0 0, 0 0 0, 0 0 0 ] } "
         "coordIndex [ 0 1 2 -1 0 1 2 -1 ] } }\n",
         "面積がないため除いた面 ×2、形状なし"},
        {"Shape { geometry IndexedFaceSet { coord Coordinate { point [ 0 0 0, 1 0 0, 2 0 0 ] } "
         "coordIndex [ 0 1 2 -1 ] } }\n",
         "面積がないため除いた面 ×1、形状なし"},
    };
    for (const auto& c : cases) {
        for (const bool withSquare : {false, true}) {
            SCOPED_TRACE(std::string(c.body) + (withSquare ? " and a square" : ""));
            const std::string path = dir_.File("part.wrl");
            std::ofstream(path, std::ios::binary)
                << "#VRML V2.0 utf8\n" << c.body << (withSquare ? square : "");
            ktMCmdReadModel read;
            read.Init();
            read.SetFileName(path.c_str());
            if (c.notice == nullptr && !withSquare) {
                EXPECT_EQ(read.Execute(), 16);
                EXPECT_EQ(read.ReadReport().reason, "Unknown Node Identifier \"Foo\" at 2");
                continue;
            }
            ASSERT_EQ(read.Execute(), 0);
            std::string notice = c.notice != nullptr ? c.notice : "読み飛ばしたノード ×1";
            if (withSquare) notice = notice.substr(0, notice.find("、形状なし"));
            if (withSquare && notice == "形状なし") notice.clear();
            EXPECT_EQ(ktReadNotice(read.ReadReport()), notice);
            EXPECT_EQ(read.ReadReport().shells, withSquare ? 1 : 0);
        }
    }
    // A native file tells nothing.
    Build(roundtest::Cube());
    ASSERT_EQ(Save(dir_.File("cube.dmd")), 0);
    ktMCmdReadModel read;
    read.Init();
    read.SetFileName(dir_.File("cube.dmd").c_str());
    ASSERT_EQ(read.Execute(), 0);
    EXPECT_EQ(read.ReadReport().shells, -1);
    EXPECT_EQ(ktReadNotice(read.ReadReport()), "");
    EXPECT_EQ(ktLeftOutText(read.ReadReport()), "");
}

// The note in the window's language: every count the report holds, each even of one, in
// one order apart by "、", and "形状なし" last where the read made no shell; nothing for a
// read with nothing to tell, nor for a native file.
TEST(ReadNotice, CountsEveryPartInTheWindowsLanguage) {
    const auto report = [](int skipped, int shellsSkipped, int faces, int joined, int shells) {
        znReadReport r;
        r.skipped = skipped;
        r.shellsSkipped = shellsSkipped;
        r.facesWithoutArea = faces;
        r.joined = joined;
        r.shells = shells;
        return r;
    };
    const struct {
        znReadReport report;
        const char* notice;
    } cases[] = {
        {report(0, 0, 0, 0, 1), ""},
        {report(0, 0, 0, 0, -1), ""},
        {report(0, 0, 0, 0, 0), "形状なし"},
        {report(1, 0, 0, 0, 2), "読み飛ばしたノード ×1"},
        {report(0, 2, 0, 0, 1), "読み飛ばしたシェル ×2"},
        {report(0, 0, 1, 0, 1), "面積がないため除いた面 ×1"},
        {report(0, 0, 0, 3, 1), "近くの点に統合した点 ×3"},
        {[&] {
             znReadReport r = report(0, 0, 0, 3, 1);
             r.leftExact = 7;
             return r;
         }(),
         "近くの点に統合した点 ×3、位置の一致だけで統合した点 ×7"},
        {report(2, 0, 160, 0, 1), "読み飛ばしたノード ×2、面積がないため除いた面 ×160"},
        {report(0, 0, 5, 0, 0), "面積がないため除いた面 ×5、形状なし"},
        {report(2, 3, 600000, 4, 0),
         "読み飛ばしたノード ×2、読み飛ばしたシェル ×3、面積がないため除いた面 ×600000、"
         "近くの点に統合した点 ×4、形状なし"},
    };
    for (const auto& c : cases) EXPECT_EQ(ktReadNotice(c.report), c.notice);
}

// What a save over a file would lose, named for the prompt before it: what the parser
// stepped over, then what the read takes nothing from in the order of the file, each node
// once however often it is used, and the routes; nothing for a file read whole (a native
// file is, in the test above). Whatever the notice counts as skipped is named.
TEST_F(FileCommandTest, AnOpenNamesWhatASaveOverTheFileWouldLose) {
    const std::string square =
        "Shape { geometry IndexedFaceSet { coord Coordinate { point [ 0 0 0, 1 0 0, 1 1 0 ] } "
        "coordIndex [ 0 1 2 -1 ] } }\n";
    const auto wrl = [](const std::string& body) { return "#VRML V2.0 utf8\n" + body; };
    const std::string unknownShell =
        "<Shell Type=\"SS_NURBS\">\n<XYZ>0 0 0, 1 0 0, 1 1 0</XYZ>\n"
        "<Faces><Face ix=\"0 1 2\"/></Faces>\n</Shell>\n";
    const struct {
        const char* what;
        const char* name;
        std::string text;
        const char* lost;
    } cases[] = {
        {"a square", "square.wrl", wrl(square), ""},
        {"groups, a material and a texture",
         "grouped.wrl",
         wrl("DEF G Group { children [ Transform { translation 1 0 0 children [ Shape { "
             "appearance Appearance { material Material { } texture ImageTexture { url "
             "\"a.png\" } } geometry IndexedFaceSet { coord Coordinate { point [ 0 0 0, 1 0 0, "
             "1 1 0 ] } coordIndex [ 0 1 2 -1 ] } } ] } ] }\n"),
         ""},
        {"an animated scene",
         "animated.wrl",
         wrl("DEF Clock TimeSensor { loop TRUE }\n"
             "DEF Spin Transform { children [ " + square +
             " DEF Near ProximitySensor { size 1 1 1 } ProximitySensor { } ] }\n"
             "Viewpoint { }\nNavigationInfo { }\nScript { url \"run.js\" }\n"
             "DEF Turn OrientationInterpolator { key [ 0 1 ] keyValue [ 0 1 0 0, 0 1 0 3 ] }\n"
             "ROUTE Clock.fraction_changed TO Turn.set_fraction\n"
             "ROUTE Turn.value_changed TO Spin.set_rotation\n"
             "ROUTE Near.isActive TO Clock.set_enabled\n"),
         "TimeSensor、ProximitySensor ×2、Viewpoint、NavigationInfo、Script、"
         "OrientationInterpolator、ROUTE ×3"},
        {"geometry the import does not take, and a node the parser does not know",
         "part.wrl",
         wrl("Shape { geometry Box { } }\nTransform { children Shape { geometry Sphere { } } }\n"
             "Shape { }\nShape { geometry Box { } }\nFoo { }\n" + square),
         "Foo、Box ×2、Sphere、Shape"},
        {"nodes the import does not enter",
         "hidden.wrl",
         wrl("Switch { choice [ " + square + " ] }\nLOD { level [ " + square +
             " ] }\nInline { url \"other.wrl\" }\nTransform { scale 0 0 0 children [ " +
             square + " ] }\n" + square),
         "Switch、LOD、Inline、Transform"},
        {"a light used twice",
         "light.wrl",
         wrl("Group { children [ DEF L DirectionalLight { } " + square +
             " ] }\nGroup { children [ USE L ] }\n"),
         "DirectionalLight"},
        {"a route that names no node", "route.wrl", wrl(square + "ROUTE A.x TO B.y\n"), "ROUTE"},
        {"a PROTO and its uses",
         "proto.wrl",
         wrl("PROTO Spin [ field SFFloat speed 1 ] { Group { } }\n" + square +
             "Spin { speed 2 }\nSpin { }\n"),
         "PROTO、Spin ×3"},
        {"KWF3 shells of a kind the reader does not know",
         "part.kw3",
         "<KWF3>\n" + unknownShell + unknownShell +
             "<Shell Type=\"SS_POLYGON\">\n<XYZ>0 0 0, 1 0 0, 1 1 0</XYZ>\n"
             "<Faces><Face ix=\"0 1 2\"/></Faces>\n</Shell>\n</KWF3>\n",
         "Shell ×2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir_.File(c.name);
        testfiles::Spit(path, c.text);
        ktMCmdReadModel read;
        read.Init();
        read.SetFileName(path.c_str());
        ASSERT_EQ(read.Execute(), 0);
        const znReadReport& report = read.ReadReport();
        EXPECT_EQ(ktLeftOutText(report), c.lost);
        if (report.skipped > 0 || report.shellsSkipped > 0) {
            EXPECT_FALSE(report.leftOut.empty());
        }
    }
}

// The names come from the file: shown in a box, they stay printable and short, and a file
// of very many kinds names the first few and counts the rest together.
TEST(LeftOutTextTest, NamesStayShortPrintableAndFew) {
    znReadReport report;
    report.NoteLeftOut("Bad\x01Name\xe3\x81\x82");
    report.NoteLeftOut(std::string(50, 'N'));
    report.NoteLeftOut("Bad\x01Name\xe3\x81\x82", 2);
    EXPECT_EQ(ktLeftOutText(report),
              "Bad?Name??? ×3、" + std::string(znReadReport::kMaxKindLength, 'N') + "...");
    report = znReadReport();
    for (int i = 0; i < 40; ++i) report.NoteLeftOut("K" + std::to_string(i % 20), 1 + i / 20);
    std::string expected;
    for (int i = 0; i < 16; ++i) expected += "K" + std::to_string(i) + " ×3、";
    EXPECT_EQ(ktLeftOutText(report), expected + "その他 ×12");
}

// A KWF3 Shell the read leaves out, of a kind the reader does not know or of points that
// make no face, is counted in the notice as skipped nodes are, and the report's reason
// names the first.
TEST_F(FileCommandTest, AKwf3ShellLeftOutIsCountedInTheNotice) {
    const std::string square =
        "<Shell Type=\"SS_POLYGON\">\n<XYZ>0 0 0, 1 0 0, 1 1 0, 0 1 0</XYZ>\n"
        "<Faces><Face ix=\"0 1 2 3\"/></Faces>\n</Shell>\n";
    const struct {
        const char* shell;  // on line 2
        const char* why;
    } cases[] = {
        {"<Shell Type=\"SS_NURBS\">\n<XYZ>0 0 0, 1 0 0, 1 1 0</XYZ>\n"
         "<Faces><Face ix=\"0 1 2\"/></Faces>\n</Shell>\n",
         "its Type names no kind of shell this program knows"},
        {"<Shell>\n<XYZ>0 0 0, 1 0 0, 1 1 0</XYZ>\n<Faces><Face ix=\"0 1 2\"/></Faces>\n</Shell>\n",
         "it has no Type to name its kind of shell"},
        {"<Shell Type=\"SS_POLYGON\">\n<XYZ>0 0 0, 1 0 0</XYZ>\n"
         "<Faces><Face ix=\"0 1\"/></Faces>\n</Shell>\n",
         "its XYZ and Face lists make no face"},
    };
    for (const auto& c : cases) {
        for (const bool withSquare : {false, true}) {
            SCOPED_TRACE(std::string(c.shell) + (withSquare ? " and a square" : ""));
            const std::string path = dir_.File("part.kw3");
            testfiles::Spit(
                path, std::string("<KWF3>\n") + c.shell + (withSquare ? square : "") + "</KWF3>\n");
            ktMCmdReadModel read;
            read.Init();
            read.SetFileName(path.c_str());
            ASSERT_EQ(read.Execute(), 0);
            EXPECT_EQ(cmdkit::Shells(Model()).size(), withSquare ? 1u : 0u);
            EXPECT_EQ(ktReadNotice(read.ReadReport()),
                      withSquare ? "読み飛ばしたシェル ×1" : "読み飛ばしたシェル ×1、形状なし");
            EXPECT_EQ(read.ReadReport().reason, std::string("Shell element at line 2: ") + c.why);
        }
    }
    // Every Shell left out counts; the reason names the first.
    const std::string path = dir_.File("two.kw3");
    testfiles::Spit(
        path, std::string("<KWF3>\n") + cases[0].shell + square + cases[1].shell + "</KWF3>\n");
    ktMCmdReadModel read;
    read.Init();
    read.SetFileName(path.c_str());
    ASSERT_EQ(read.Execute(), 0);
    EXPECT_EQ(ktReadNotice(read.ReadReport()), "読み飛ばしたシェル ×2");
    EXPECT_EQ(read.ReadReport().reason, std::string("Shell element at line 2: ") + cases[0].why);
}

// A wire of four sides, and a triangle beside it.
constexpr const char kWire[] =
    "Shape { geometry IndexedLineSet { coord Coordinate { point [ 0 0 0, 1 0 0, 1 1 0, 0 1 0 ] }"
    " coordIndex [ 0 1 2 3 0 -1 ] } }\n";
constexpr const char kTriangle[] =
    "Transform { translation 3 0 0 children Shape { geometry IndexedFaceSet { coord Coordinate {"
    " point [ 0 0 0, 1 0 0, 1 1 0 ] } coordIndex [ 0 1 2 -1 ] } } }\n";

// KWF version 1 holds shells with faces. A model of wires alone would make a file that
// opens as nothing: the save refuses in words, and the file and the folder stay as they
// were. Beside a triangle, the wires are left out and the save's report names them, as
// the question before the save does; a format that holds them names nothing.
TEST_F(FileCommandTest, ASaveNamesTheShellsItsFormatLeavesOutAndRefusesToWriteNone) {
    const std::string wrl = "#VRML V2.0 utf8\n";
    const std::string kwf = dir_.File("panel.kwf");
    using Kinds = std::vector<znLeftOut>;

    testfiles::Spit(dir_.File("wire.wrl"), wrl + kWire);
    ASSERT_EQ(Open(dir_.File("wire.wrl").c_str()), 0);
    ASSERT_EQ(cmdkit::Shells(Model()).size(), 1u);
    testfiles::Spit(kwf, kOldFile);
    const std::vector<std::string> held = testfiles::Entries(dir_.Path());
    const std::string before = topo::DumpModel(*Model());
    EXPECT_EQ(hmMCmdWriteModel::ShellsLeftOutBy(kwf.c_str()), Kinds{});
    hmMCmdWriteModel write;
    write.Init();
    write.SetFileName(kwf.c_str());
    EXPECT_EQ(write.Execute(), 62);
    EXPECT_EQ(write.WriteReason(),
              "ファイル \"" + kwf +
                  "\" を書き出せません。この形式で保存できる形状がモデルにありません: 線 ×1"
                  "（.dmd、.wrl、.kw3 なら保存できます）。");
    EXPECT_TRUE(refusal::InWords(write.WriteReason())) << write.WriteReason();
    EXPECT_EQ(write.LeftOut(), Kinds{});
    EXPECT_EQ(testfiles::Slurp(kwf), kOldFile);
    EXPECT_EQ(testfiles::Entries(dir_.Path()), held);
    EXPECT_EQ(topo::DumpModel(*Model()), before);

    testfiles::Spit(dir_.File("beside.wrl"),
                    wrl + kWire + kTriangle + "Transform { translation 0 3 0 children " + kWire + "}\n");
    ASSERT_EQ(Open(dir_.File("beside.wrl").c_str()), 0);
    ASSERT_EQ(cmdkit::Shells(Model()).size(), 3u);
    const Kinds wires{{znFileKWF::kCurveShell, 2}};
    EXPECT_EQ(hmMCmdWriteModel::ShellsLeftOutBy(kwf.c_str()), wires);
    EXPECT_EQ(ktShellsLeftOutText(wires), "線 ×2（.dmd、.wrl、.kw3 なら保存できます）");
    EXPECT_EQ(write.Execute(), 0);
    EXPECT_EQ(write.WriteReason(), "");
    EXPECT_EQ(write.LeftOut(), wires);
    ASSERT_EQ(Open(kwf.c_str()), 0);
    EXPECT_EQ(cmdkit::Shells(Model()).size(), 1u);

    ASSERT_EQ(Open(dir_.File("beside.wrl").c_str()), 0);
    ExpectEveryShellKeptBy({".wrl", ".kw3", ".dmd"});
}

// KWF version 1 has no placement of its own: a shell whose corners its floats would set on
// one another where the shell stands (a centimetre cube a million out) is left out, named
// as the user knows it with the formats that keep it, as the question before the save
// names it; the formats that keep it name nothing. A model of nothing else is refused.
// VRML97 keeps it under a Transform of its own, but for a model of another scale.
TEST_F(FileCommandTest, ASaveNamesTheShellsTooSmallForTheirDistanceThatItsFormatLeavesOut) {
    const std::string wrl = "#VRML V2.0 utf8\n";
    const std::string farCube =
        "Transform { translation 1e6 0 0 children Shape { geometry IndexedFaceSet { coord "
        "Coordinate { point [ 0 0 0, 0 0 0.01, 0 0.01 0, 0 0.01 0.01, 0.01 0 0, 0.01 0 0.01, "
        "0.01 0.01 0, 0.01 0.01 0.01 ] } coordIndex [ 0 1 3 2 -1 4 6 7 5 -1 0 4 5 1 -1 "
        "2 3 7 6 -1 0 2 6 4 -1 1 5 7 3 -1 ] } } }\n";
    const std::string kwf = dir_.File("far.kwf");
    using Kinds = std::vector<znLeftOut>;
    const Kinds far{{znFileKWF::kFarShell, 1}};

    testfiles::Spit(dir_.File("beside.wrl"), wrl + farCube + kTriangle);
    ASSERT_EQ(Open(dir_.File("beside.wrl").c_str()), 0);
    ASSERT_EQ(cmdkit::Shells(Model()).size(), 2u);
    EXPECT_EQ(hmMCmdWriteModel::ShellsLeftOutBy(kwf.c_str()), far);
    EXPECT_EQ(ktShellsLeftOutText(far), "原点から遠く小さすぎる形状 ×1（.dmd、.wrl、.kw3 なら保存できます）");
    hmMCmdWriteModel write;
    write.Init();
    write.SetFileName(kwf.c_str());
    EXPECT_EQ(write.Execute(), 0);
    EXPECT_EQ(write.LeftOut(), far);
    ASSERT_EQ(Open(kwf.c_str()), 0);
    EXPECT_EQ(cmdkit::Shells(Model()).size(), 1u);

    ASSERT_EQ(Open(dir_.File("beside.wrl").c_str()), 0);
    ExpectEveryShellKeptBy({".wrl", ".kw3", ".dmd"});

    // A model of another scale goes out as placed, as its read scales the positions but
    // not the Transforms: there the .wrl leaves the cube out too.
    ASSERT_EQ(Open(dir_.File("beside.wrl").c_str()), 0);
    Model()->SetScale(2.0);
    const std::string scaled = dir_.File("scaled.wrl");
    EXPECT_EQ(hmMCmdWriteModel::ShellsLeftOutBy(scaled.c_str()), far);
    EXPECT_EQ(ktShellsLeftOutText(far), "原点から遠く小さすぎる形状 ×1（.dmd、.kw3 なら保存できます）");
    write.SetFileName(scaled.c_str());
    EXPECT_EQ(write.Execute(), 0);
    EXPECT_EQ(write.LeftOut(), far);

    testfiles::Spit(dir_.File("alone.wrl"), wrl + farCube);
    ASSERT_EQ(Open(dir_.File("alone.wrl").c_str()), 0);
    testfiles::Spit(kwf, kOldFile);
    write.SetFileName(kwf.c_str());
    EXPECT_EQ(write.Execute(), 62);
    EXPECT_EQ(write.WriteReason(),
              "ファイル \"" + kwf +
                  "\" を書き出せません。この形式で保存できる形状がモデルにありません: "
                  "原点から遠く小さすぎる形状 ×1（.dmd、.wrl、.kw3 なら保存できます）。");
    EXPECT_EQ(testfiles::Slurp(kwf), kOldFile);
}

// A save looks at its shells once: the refusal of a model of nothing the format holds, the
// writer's scene and the report of what it left out share that look, and the writer does
// not look again. A look that leaves out a shell the writer would write shows it: the file
// goes without that shell, and the save names it as the look's classes say.
TEST_F(FileCommandTest, TheWriterTakesTheSavesOneLookAtTheShells) {
    Build(roundtest::Cube());
    Build(roundtest::Moved(roundtest::Cube(), znVector(4, 0, 0)));
    const struct {
        const char* ending;
        ktFormat& row;
    } cases[] = {{".kwf", ktFormats().kwf}, {".wrl", ktFormats().vrml97}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ending);
        const ktLookEntry own = c.row.look;
        int looks = 0;
        c.row.look = [&](const znArray<znShell*>& shells) {
            ++looks;
            ktShellLook look = own(shells);
            EXPECT_EQ(look.classes, (std::vector<int>{0, 0}));
            look.classes.back() = -1;
            look.leftOut = znFileKWF::LeftOut(shells, look.classes);
            return look;
        };
        int leftOut = 0;
        EXPECT_EQ(cmdkit::SaveModel(dir_.File(std::string("looked") + c.ending), nullptr, &leftOut), 0);
        EXPECT_EQ(looks, 1);
        EXPECT_EQ(leftOut, 1);
        c.row.look = own;
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ending);
        ASSERT_EQ(Open(dir_.File(std::string("looked") + c.ending).c_str()), 0);
        EXPECT_EQ(cmdkit::Shells(Model()).size(), 1u);
    }
}

// Two lone points and a wire of two sides, as a KWF3 file holds them.
constexpr const char kPointsAndWire[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<KWF3>\n"
    "<Shell Id=\"_S1\" Type=\"CS_POLYLN\"><XYZ>2 2 2</XYZ><Vertices><Vtx ix=\"0\"/></Vertices></Shell>\n"
    "<Shell Id=\"_S2\" Type=\"CS_POLYLN\"><XYZ>3 3 3</XYZ><Vertices><Vtx ix=\"0\"/></Vertices></Shell>\n"
    "<Shell Id=\"_S3\" Type=\"CS_POLYLN\"><XYZ>0 0 0, 1 0 0, 1 1 0</XYZ>"
    "<Edges><Edge ix=\"0 1\"/><Edge ix=\"1 2\"/></Edges></Shell>\n</KWF3>\n";

// The shells a format leaves out are named as the user knows them, with their counts and
// the formats that keep them, and so is a model of which a format keeps none, in the
// refusal: a curve shell without an edge is points, which neither VRML97 nor KWF version 1
// holds; a wire is lines, which VRML97 holds.
TEST_F(FileCommandTest, TheShellsLeftOutAreNamedAsTheUserKnowsThem) {
    const std::string kw3 = dir_.File("points.kw3");
    testfiles::Spit(kw3, kPointsAndWire);
    ASSERT_EQ(Open(kw3.c_str()), 0);
    ASSERT_EQ(cmdkit::Shells(Model()).size(), 3u);
    using Kinds = std::vector<znLeftOut>;

    const std::string wrl = dir_.File("points.wrl");
    const Kinds points{{znFileKWF::kPointShell, 2}};
    EXPECT_EQ(hmMCmdWriteModel::ShellsLeftOutBy(wrl.c_str()), points);
    EXPECT_EQ(ktShellsLeftOutText(points), "点 ×2（.dmd、.kw3 なら保存できます）");
    EXPECT_EQ(Save(wrl), 0);

    const std::string kwf = dir_.File("points.kwf");
    EXPECT_EQ(hmMCmdWriteModel::ShellsLeftOutBy(kwf.c_str()), Kinds{});
    hmMCmdWriteModel write;
    write.Init();
    write.SetFileName(kwf.c_str());
    EXPECT_EQ(write.Execute(), 62);
    // The kinds in the order of the shells, as the document gives them.
    EXPECT_EQ(write.WriteReason(),
              "ファイル \"" + kwf +
                  "\" を書き出せません。この形式で保存できる形状がモデルにありません: "
                  "点 ×2（.dmd、.kw3 なら保存できます）、線 ×1（.dmd、.wrl、.kw3 なら保存できます）。");
    EXPECT_FALSE(std::filesystem::exists(kwf));

    // A kind no writer names is told as a shape of another kind.
    EXPECT_EQ(ktShellKindWords("a kind not known"), "その他の形状");
}

TEST_F(FileCommandTest, AnEmptyDocumentOpensAsAnEmptyModel) {
    Build(roundtest::Cube());
    const std::string path = dir_.File("empty.kw3");
    std::ofstream(path, std::ios::binary) << "<KWF3/>";
    EXPECT_EQ(Open(path.c_str()), 0);
    EXPECT_TRUE(cmdkit::Shells(Model()).empty());
    EXPECT_NE(Model()->History(), nullptr);
    EXPECT_EQ(Model()->History()->State(), znHistory::kClosed);
    EXPECT_EQ(ModelCount(), 1);
}

// A KWF3 save goes through the exchange writer and leaves the model and its history as
// they were; the file is a gzip member of a KWF3 document.
TEST_F(FileCommandTest, SaveKwf3WritesACompressedDocumentAndTakesItsStepBack) {
    TwoPairs();
    const std::string before = topo::DumpModel(*Model());
    const int nodes = cmdkit::NodeCount(Model()->History());
    const int current = cmdkit::CurrentIndex(Model()->History());
    const std::string path = dir_.File("two.kw3");
    std::ofstream(path, std::ios::binary) << "old";

    EXPECT_EQ(Save(path), 0);
    EXPECT_EQ(topo::DumpModel(*Model()), before);
    EXPECT_EQ(cmdkit::NodeCount(Model()->History()), nodes);
    EXPECT_EQ(cmdkit::CurrentIndex(Model()->History()), current);
    EXPECT_EQ(Model()->History()->State(), znHistory::kClosed);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_.Path()))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"two.kw3"});
    std::string bytes;
    {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0x1F);
    EXPECT_EQ(static_cast<unsigned char>(bytes[1]), 0x8B);
    EXPECT_EQ(Open(path.c_str()), 0);
    EXPECT_EQ(ModelCount(), 1);
}

}  // namespace

namespace {

// A VRML97 height field of n x n squares, two triangles each, as one IndexedFaceSet.
std::string HeightField(int n) {
    std::string text = "#VRML V2.0 utf8\nShape { geometry IndexedFaceSet { coord Coordinate { point [\n";
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i)
            text += std::to_string(i) + " " + std::to_string(j) + " " + std::to_string((i * j) % 3) + ",\n";
    text += "] } coordIndex [\n";
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
            const int a = j * (n + 1) + i;
            for (int k : {a, a + 1, a + n + 2, -1, a, a + n + 2, a + n + 1, -1})
                text += std::to_string(k) + " ";
            text += "\n";
        }
    }
    return text + "] } }\n";
}

class ExchangeOpenTest : public FileCommandTest {
  protected:
    std::string WriteFile(const char* name, const std::string& text) {
        const std::string path = dir_.File(name);
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    static int Insert(const std::string& path) {
        ktMCmdReadModel c;
        c.Init();
        c.SetFileName(path.c_str());
        c.SetInsertMode(1);
        return c.Execute();
    }
    static int FaceCount(const znModel& model) {
        int n = 0;
        for (znShell* s = model.FirstShell(); s != nullptr; s = s->Next())
            for (znFace* f = s->FaceRing(); f != nullptr; f = f->Next())
                n += f->Surface() != nullptr ? 1 : 0;
        return n;
    }
};

// The document starts at the model read: nothing to undo, and no Undo takes the read apart.
TEST_F(ExchangeOpenTest, OpenLeavesNoUndoStep) {
    Build(roundtest::Cube());
    const std::string path = WriteFile("field.wrl", HeightField(6));
    ASSERT_EQ(Open(path.c_str()), 0);
    ASSERT_NE(Model()->History(), nullptr);
    EXPECT_EQ(cmdkit::NodeCount(Model()->History()), 1);
    EXPECT_EQ(cmdkit::Shells(Model()).size(), 1u);
    EXPECT_EQ(FaceCount(*Model()), 72);
    const std::string opened = topo::DumpModel(*Model());
    cmdsteps::Undo();
    EXPECT_EQ(topo::DumpModel(*Model()), opened);
    EXPECT_EQ(topo::CheckStructure(*Model()), "");
}

// A VRML97 file of the mesh as one IndexedFaceSet.
std::string VrmlText(const znPolygon& mesh) {
    std::string text = "#VRML V2.0 utf8\nShape { geometry IndexedFaceSet { coord Coordinate { point [\n";
    char buf[32];
    for (int i = 0; i < mesh.Points().Size(); ++i) {
        for (int k = 0; k < 3; ++k) {
            const auto r = std::to_chars(buf, buf + sizeof buf, mesh.Points()[i][k]);
            text.append(buf, r.ptr);
            text += k < 2 ? " " : ",\n";
        }
    }
    text += "] } coordIndex [\n";
    for (int i = 0; i < mesh.PointRuns().Size(); ++i)
        text += std::to_string(mesh.PointRuns()[i]) + (mesh.PointRuns()[i] < 0 ? "\n" : " ");
    return text + "] } }\n";
}

struct InsertCase {
    const char* name;
    std::string text;
    int faces;
};

InsertCase MeshCase(const char* name, const znPolygon& mesh) {
    int faces = 0;
    for (int i = 0; i < mesh.PointRuns().Size(); ++i)
        faces += mesh.PointRuns()[i] >= 0 && (i == 0 || mesh.PointRuns()[i - 1] < 0) ? 1 : 0;
    return {name, VrmlText(mesh), faces};
}

// One step: Undo gives the model before, Redo the inserted shells, and the model saved with
// its history reads back and replays the same way. Beside a disc, meshes that are no disc
// or sphere, with a vertex of more neighbours than a fan is scanned for: their shells are
// made edge by edge in the order of a spanning tree, which meets the wide fan part made.
// Each case is inserted after the one before was undone, into the element table an undone
// step leaves.
TEST_F(ExchangeOpenTest, InsertIsOneStepThatUndoesAndReplaysExactly) {
    const InsertCase cases[] = {
        {"height field", HeightField(6), 72},
        MeshCase("wide fan, hole at its centre", topo::WideFan(41, 2, 0)),
        MeshCase("wider fan, hole in the band round it", topo::WideFan(100, 3, 100, 50)),
        MeshCase("torus with a fan of 42", topo::Torus(24, 4, 20)),
        MeshCase("torus with a fan of 82", topo::Torus(44, 3, 40)),
    };
    Build(roundtest::Cube());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = WriteFile("inserted.wrl", c.text);
        const std::string before = topo::DumpModel(*Model());
        const int current = cmdkit::CurrentIndex(Model()->History());
        ASSERT_EQ(Insert(path), 0);
        EXPECT_EQ(cmdkit::CurrentIndex(Model()->History()), current + 1);
        EXPECT_EQ(cmdkit::NodeCount(Model()->History()), current + 2);
        EXPECT_EQ(cmdkit::Shells(Model()).size(), 2u);
        EXPECT_EQ(FaceCount(*Model()), 6 + c.faces);
        EXPECT_EQ(topo::CheckStructure(*Model()), "");
        // Far fewer records than a lamina per polygon sewn in (some 96 a triangle).
        EXPECT_LT(Model()->History()->Current()->RecordCount(), 15 * c.faces);
        const std::string after = topo::DumpModel(*Model());

        ASSERT_EQ(cmdsteps::Undo(), 0);
        EXPECT_EQ(topo::DumpModel(*Model()), before);
        ASSERT_EQ(cmdsteps::Run<miMCmdRedo>(), 0);
        EXPECT_EQ(topo::DumpModel(*Model()), after);

        const std::string saved = dir_.File("inserted.dmd");
        zn_World->Euler()->SaveModel(Model(), saved.c_str(), 0, 1, 1);
        ASSERT_TRUE(fs::exists(saved));
        znModel* read = zn_World->Euler()->LoadModel(saved.c_str(), nullptr, nullptr);
        ASSERT_NE(read, nullptr);
        ASSERT_NE(read->History(), nullptr);
        EXPECT_EQ(topo::DumpModel(*read), after);
        znModel* model = Model();
        zn_World->Euler()->SetCurrentModel(read);
        zn_World->HistoryOps()->Undo(read);
        EXPECT_EQ(topo::DumpModel(*read), before);
        zn_World->HistoryOps()->Redo(read);
        EXPECT_EQ(topo::DumpModel(*read), after);
        zn_World->Euler()->SetCurrentModel(model);
        zn_World->Euler()->DeleteModel(read, nullptr);
        ASSERT_EQ(cmdsteps::Undo(), 0);
    }
}

// The centres of the faces' corners, each shell's faces in ring order, each loop from its
// first corner, as "x y z / x y z ...".
std::vector<std::string> FaceWalks(const znModel& model) {
    std::vector<std::string> walks;
    for (znShell* s = model.FirstShell(); s != nullptr; s = s->Next()) {
        std::string walk;
        for (znFace* f = s->FaceRing(); f != nullptr; f = f->Next()) {
            const znHalfEdge* first = f->OuterLoop()->FirstHalfEdge();
            const znHalfEdge* h = first;
            do {
                const znVector& p = h->Vertex()->Position();
                walk += std::to_string(p[0]) + " " + std::to_string(p[1]) + " " +
                        std::to_string(p[2]) + ", ";
                h = h->Next();
            } while (h != first);
            walk += "/ ";
        }
        walks.push_back(walk);
    }
    return walks;
}

// A shell inserted from a KWF3 file runs its faces, each from its first corner, as the
// shell saved did, and keeps that order through Undo and Redo of the Insert: the marks
// that put its rings in the file's order are in the step.
TEST_F(ExchangeOpenTest, AnInsertedShellKeepsTheFilesOrderThroughUndoAndRedo) {
    Build(roundtest::Cube());
    const std::string path = dir_.File("cube.kw3");
    ASSERT_EQ(Save(path), 0);
    const std::vector<std::string> saved = FaceWalks(*Model());
    ASSERT_EQ(saved.size(), 1u);
    ASSERT_EQ(Insert(path), 0);
    const std::string after = topo::DumpModel(*Model());
    std::vector<std::string> walks = FaceWalks(*Model());
    ASSERT_EQ(walks.size(), 2u);
    EXPECT_EQ(std::count(walks.begin(), walks.end(), saved[0]), 2);
    ASSERT_EQ(cmdsteps::Undo(), 0);
    EXPECT_EQ(FaceWalks(*Model()), saved);
    ASSERT_EQ(cmdsteps::Run<miMCmdRedo>(), 0);
    EXPECT_EQ(topo::DumpModel(*Model()), after);
}

TEST_F(ExchangeOpenTest, RefusedFilesChangeNothing) {
    Build(roundtest::Cube());
    const std::string before = topo::DumpModel(*Model());
    const int nodes = cmdkit::NodeCount(Model()->History());
    const std::string bad = WriteFile("bad.wrl",
                                      "#VRML V2.0 utf8\nShape { geometry IndexedFaceSet { coord "
                                      "Coordinate { point [0 0 0, 1 0 0, 0 1 0] } coordIndex [0 1 7] } }\n");
    EXPECT_EQ(Open(bad.c_str()), 16);
    EXPECT_EQ(Insert(bad), 16);
    EXPECT_EQ(topo::DumpModel(*Model()), before);
    EXPECT_EQ(cmdkit::NodeCount(Model()->History()), nodes);
    EXPECT_EQ(ModelCount(), 1);
}

// A gzip VRML97 file opens under the names it goes by, whatever their case as the other
// endings allow; a name of no format is read as a native file and refused as before.
TEST_F(ExchangeOpenTest, GzipVrml97OpensUnderItsNames) {
    const std::string plain = WriteFile("field.txt", HeightField(6));
    const struct {
        const char* name;
        int status;
    } cases[] = {
        {"field.wrl.gz", 0}, {"field.WRL.GZ", 0}, {"field.wrz", 0}, {"field.WRZ", 0},
        {"field.wrl", 0},    {"field.gz", 16},    {"field.Wrz", 16}, {"field.wrl.bz2", 16},
    };
    Build(roundtest::Cube());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir_.File(c.name);
        ASSERT_EQ(znCompressor::CompressFile(plain.c_str(), path.c_str()), 0);
        const int faces = FaceCount(*Model());
        EXPECT_EQ(Open(path.c_str()), c.status);
        EXPECT_EQ(ModelCount(), 1);
        EXPECT_EQ(FaceCount(*Model()), c.status == 0 ? 72 : faces);
        if (c.status != 0) continue;
        // Opened again over itself, and inserted beside itself.
        EXPECT_EQ(Open(path.c_str()), 0);
        EXPECT_EQ(Insert(path), 0);
        EXPECT_EQ(FaceCount(*Model()), 2 * 72);
    }
}

// Saved under a gzip name, a model is the text a ".wrl" name gets, in one gzip member,
// and reads back; the other exchange endings keep their own form.
TEST_F(ExchangeOpenTest, SaveUnderAGzipNameWritesTheCompressedText) {
    Build(roundtest::Cube());
    const std::string text = dir_.File("cube.wrl");
    ASSERT_EQ(Save(text), 0);
    const std::string plainBytes = testfiles::Slurp(text);
    ASSERT_EQ(plainBytes.rfind("#VRML V2.0 utf8", 0), 0u);
    const char* const names[] = {"cube.wrl.gz", "cube.wrz", "cube.WRZ"};
    for (const char* name : names) ASSERT_EQ(Save(dir_.File(name)), 0);

    ASSERT_EQ(Open(text.c_str()), 0);
    const int faces = FaceCount(*Model());
    for (const char* name : names) {
        SCOPED_TRACE(name);
        const std::string path = dir_.File(name);
        EXPECT_EQ(znCompressor::ReadHeader(path.c_str()), 1);
        const std::string inflated = path + ".txt";
        ASSERT_EQ(znCompressor::DecompressFile(path.c_str(), inflated.c_str()), 0);
        EXPECT_EQ(testfiles::Slurp(inflated), plainBytes);
        ASSERT_EQ(Open(path.c_str()), 0);
        EXPECT_EQ(FaceCount(*Model()), faces);
    }
}

// Every compressed save opens again with what it holds, however densely its text packs:
// a material named by megabytes of one letter, and a plain picture embedded as a pixel
// texture, pack some 1,000 to 1, the most deflate makes of anything.
TEST_F(ExchangeOpenTest, CompressedSavesOfDenseTextOpenAgain) {
    znShell* cube = Build(roundtest::Cube());
    const std::string name(std::size_t{6} << 20, 'm');
    const int side = 1024;
    std::string picture = std::to_string(side) + " " + std::to_string(side) + " 3 ";
    picture.append(static_cast<std::size_t>(side) * side * 3, '\x40');
    const znVector grey(0.5, 0.5, 0.5);
    Scene()->SetMaterial(Model(), znMaterial(name.c_str(), 0.2, &grey, &grey, 0.2, &grey, 0.0), 0);
    Scene()->SetTexture(Model(), znTexture("plain", 0, 3, picture.data(),
                                           static_cast<int>(picture.size()), 1.0), 0);
    InStep([&] {
        for (znFace* f = cube->FaceRing(); f != nullptr; f = f->Next()) {
            Scene()->SetMaterialIndex(f, 1);
            Scene()->SetTextureIndex(f, 1, 0);
        }
    });
    // Both VRML97-based formats keep a material's name as a label of at most 255 characters
    // (KWF version 1 with its prefix), and KWF version 1 keeps no picture: its files are
    // never dense, but open all the same.
    const std::string label = name.substr(0, 255);
    const std::string prefixed = "VUR_" + name.substr(0, 251);
    const struct {
        const char* ending;
        const std::string& name;
        bool picture;
    } cases[] = {
        {".kw3", name, true}, {".kwf", prefixed, false}, {".wrl.gz", label, true},
        {".wrz", label, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ending);
        const std::string path = dir_.File(std::string("dense") + c.ending);
        ASSERT_EQ(Save(path), 0);
        EXPECT_EQ(znCompressor::ReadHeader(path.c_str()), 1);
        // Opened into a model of its own, so that the saved one stays to be saved again.
        znArray<znShell*> shells;
        znReadReport report;
        const ktFormat& format = ktFormats().Of(path.c_str());
        znModel* read = Euler().CreateModel(0);
        ASSERT_NE(read, nullptr);
        ASSERT_NO_THROW(format.read(read, path.c_str(), format.readOptions, shells, report))
            << report.reason;
        ASSERT_GE(Scene()->GetMaterialCount(read, nullptr), 1);
        EXPECT_TRUE(Scene()->GetMaterial(read, 1).Name() == c.name);
        ASSERT_EQ(Scene()->GetTextureCount(read, nullptr), c.picture ? 1 : 0);
        if (c.picture) {
            const znTexture texture = Scene()->GetTexture(read, 1);
            const znByteArray& pixels = texture.Pixels();
            EXPECT_TRUE(std::string(reinterpret_cast<const char*>(pixels.Data()),
                                    static_cast<std::size_t>(pixels.Size())) == picture);
        }
        // VRML97 has the faces cut into triangles.
        EXPECT_GE(FaceCount(*read), 6);
        Euler().DeleteModel(read, nullptr);
    }
}

}  // namespace
