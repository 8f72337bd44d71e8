// How a save puts the model file in place: through symbolic links (the link stays, the
// file it names is replaced and keeps its permissions), and when the saving process is
// killed part way (the old file stays whole and loadable, and the folder holds nothing
// else, at once where temporary files can be unnamed, after the next save elsewhere).
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "CubeFixture.h"
#include "EulerSteps.h"
#include "FileBytes.h"
#include "ModelDump.h"
#include "RealWorld.h"
#include "SafeFiles.h"
#include "znBasic.h"
#include "znError.h"
#include "znModel.h"
#include "znModelFile.h"
#include "znWorld.h"

namespace {

const std::string kTopMarker = "Zentrac Solid Data File: TOP;";

using testfiles::Entries;
using testfiles::Slurp;
using testfiles::Spit;

void RemoveTree(const std::string& path) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) return;
    if (S_ISDIR(st.st_mode)) {
        for (const std::string& n : Entries(path))
            RemoveTree(path + "/" + n);
        rmdir(path.c_str());
    } else {
        unlink(path.c_str());
    }
}

mode_t ModeOf(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

std::string LinkText(const std::string& path) {
    char buf[4096];
    const ssize_t n = readlink(path.c_str(), buf, sizeof buf);
    return n < 0 ? std::string() : std::string(buf, static_cast<std::size_t>(n));
}

// Where the save in a child process has got to: the write position of the child's
// temporary file in the folder, or -1 while it has none open.
long long TempFilePosition(pid_t child, const std::string& folder) {
    const std::string fds = "/proc/" + std::to_string(child) + "/fd";
    long long pos = -1;
    for (const std::string& fd : Entries(fds)) {
        if (LinkText(fds + "/" + fd).rfind(folder + "/", 0) != 0) continue;
        std::ifstream info("/proc/" + std::to_string(child) + "/fdinfo/" + fd);
        std::string key;
        long long value = 0;
        while (info >> key >> value) {
            if (key == "pos:") pos = std::max(pos, value);
        }
    }
    return pos;
}

// Restores the switch of the unnamed path however a test ends.
class UnnamedTemporaries {
  public:
    explicit UnnamedTemporaries(bool allowed) { platform::SetUnnamedTemporaries(allowed); }
    ~UnnamedTemporaries() { platform::SetUnnamedTemporaries(true); }
};

class ModelFileReplaceTest : public RealWorldTest {
  protected:
    void SetUp() override {
        RealWorldTest::SetUp();
        char tmpl[] = "/tmp/znreplaceXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        oldMask_ = umask(022);
    }
    void TearDown() override {
        while (!children_.empty())
            End(children_.back());
        umask(oldMask_);
        RemoveTree(dir_);
        RealWorldTest::TearDown();
    }

    std::string Path(const std::string& name) const { return dir_ + "/" + name; }

    void ExpectLoadsAs(const std::string& path, const std::string& dump) {
        znModel* read = nullptr;
        try {
            read = znModelFile::ReadModelFile(path.c_str(), nullptr, nullptr);
        } catch (const znError& e) {
            FAIL() << (e.Name() ? e.Name() : "?") << " " << e.File() << " " << e.Line();
        }
        EXPECT_EQ(topo::DumpModel(*read), dump);
        zn_World->Basic()->DeleteModel(read);
    }

    // A model whose save takes long enough to be caught part way: a grid shell of many
    // thousand faces.
    void BuildLargeModel() {
        const topo::Lamina lamina = topo::MakeLamina(model_, 100);
        for (int i = 0; i < 40; ++i)
            topo::Extrude(lamina.made);
    }

    // Saves the model as text in a child process, which ends with 0 when the save
    // succeeded.
    pid_t StartSave(const std::string& path) {
        const pid_t child = fork();
        if (child == 0) {
            int status = 0;
            try {
                znModelFile::WriteModelFile(model_, path.c_str(), 1, 1, 0);
            } catch (...) {
                status = 1;
            }
            _exit(status);
        }
        if (child > 0) children_.push_back(child);
        return child;
    }

    // Signals the child once its temporary file in the folder holds at least the given
    // number of bytes (0: once it is open) and waits until the signal took effect; a child
    // that ends first is not signalled. Returns the child's status.
    int SignalWhenWritten(pid_t child, const std::string& folder, long long bytes, int signal) {
        int status = 0;
        for (;;) {
            if (TempFilePosition(child, folder) >= bytes) {
                kill(child, signal);
                waitpid(child, &status, WUNTRACED);
                break;
            }
            if (waitpid(child, &status, WNOHANG) == child) break;
            usleep(100);
        }
        if (!WIFSTOPPED(status)) Forget(child);
        return status;
    }

    // A save in a child process that the signal caught with its temporary file open,
    // before it replaced the target; 0 when every try got through first (as one may while
    // this process waits for a processor). A save is held (stopped) only once it has
    // written: until its temporary file is locked, the clean-up of another save may take
    // the file for a leftover, and the held save starts again under a new name.
    pid_t CatchSave(const std::string& target, int signal) {
        const std::string old = Slurp(target);
        const std::string folder = target.substr(0, target.rfind('/'));
        const long long written = signal == SIGSTOP ? 1 : 0;
        for (int attempt = 0; attempt < 5; ++attempt) {
            const pid_t child = StartSave(target);
            const int status = SignalWhenWritten(child, folder, written, signal);
            const bool caught = WIFSIGNALED(status) || WIFSTOPPED(status);
            if (caught && Slurp(target) == old) return child;
            if (WIFSTOPPED(status)) End(child);
            Spit(target, old);
        }
        return 0;
    }

    // Kills a save once its temporary file holds at least the given number of bytes.
    // A kill that lands between the naming of the complete file and its taking the
    // target's place leaves the named file, whole, for the next save to clear away (the
    // test of leftovers shows that); such a try is wiped and made again. False when a
    // named file is not the complete text (a save that named its file before it was
    // written), or when every try landed between naming and replacing.
    bool KillPartWay(const std::string& target, long long bytes, const std::string& complete) {
        const std::string folder = target.substr(0, target.rfind('/'));
        const std::string name = target.substr(target.rfind('/') + 1);
        for (int attempt = 0; attempt < 5; ++attempt) {
            SignalWhenWritten(StartSave(target), folder, bytes, SIGKILL);
            bool named = false;
            for (const std::string& entry : Entries(folder)) {
                if (entry == name) continue;
                if (Slurp(folder + "/" + entry) != complete) return false;
                named = true;
                unlink((folder + "/" + entry).c_str());
            }
            if (!named) return true;
        }
        return false;
    }

    void End(pid_t child) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        Forget(child);
    }

    void Forget(pid_t child) {
        children_.erase(std::remove(children_.begin(), children_.end(), child), children_.end());
    }

    std::string dir_;
    mode_t oldMask_ = 0;
    std::vector<pid_t> children_;  // started and not yet waited for
};

TEST_F(ModelFileReplaceTest, SaveThroughASymbolicLinkReplacesTheFileItNames) {
    topo::BuildCube(model_);
    const std::string dump = topo::DumpModel(*model_);
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> links;  // link, what it holds
        std::string file;  // the file the links end at, relative to the case folder
        bool exists;
    };
    const Case cases[] = {
        {"beside", {{"cube.dmd", "real.dmd"}}, "real.dmd", true},
        {"in a subfolder", {{"cube.dmd", "sub/real.dmd"}}, "sub/real.dmd", true},
        {"through a chain",
         {{"cube.dmd", "sub/mid.dmd"}, {"sub/mid.dmd", "../real.dmd"}},
         "real.dmd",
         true},
        {"absolute", {{"cube.dmd", "@/sub/real.dmd"}}, "sub/real.dmd", true},
        {"dangling", {{"cube.dmd", "sub/new.dmd"}}, "sub/new.dmd", false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string folder = Path("case" + std::to_string(n++));
        ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
        ASSERT_EQ(mkdir((folder + "/sub").c_str(), 0700), 0);
        const std::string file = folder + "/" + c.file;
        if (c.exists) {
            Spit(file, "old");
            ASSERT_EQ(chmod(file.c_str(), 0640), 0);
        }
        std::vector<std::pair<std::string, std::string>> links;
        for (auto [link, text] : c.links) {
            if (text[0] == '@') text = folder + text.substr(1);
            links.emplace_back(folder + "/" + link, text);
            ASSERT_EQ(symlink(text.c_str(), links.back().first.c_str()), 0);
        }
        const std::vector<std::string> top = Entries(folder);
        const std::vector<std::string> sub = Entries(folder + "/sub");

        const std::string link = folder + "/cube.dmd";
        znModelFile::WriteModelFile(model_, link.c_str(), 1, 1, 0);
        for (const auto& [path, text] : links)
            EXPECT_EQ(LinkText(path), text) << path;
        EXPECT_EQ(Slurp(file).substr(0, kTopMarker.size()), kTopMarker);
        EXPECT_EQ(ModeOf(file), c.exists ? 0640u : 0644u);
        ExpectLoadsAs(link, dump);
        // Nothing beside: the file the dangling link names is the one new entry.
        std::vector<std::string> expectSub = sub;
        if (!c.exists) expectSub.push_back("new.dmd");
        EXPECT_EQ(Entries(folder), top);
        EXPECT_EQ(Entries(folder + "/sub"), expectSub);
    }

    // A loop of links names no file: refused as a file that cannot be opened.
    const std::string loop = Path("loop.dmd");
    ASSERT_EQ(symlink("loop.dmd", loop.c_str()), 0);
    try {
        znModelFile::WriteModelFile(model_, loop.c_str(), 0, 1, 0);
        ADD_FAILURE() << "no error";
    } catch (const znErrFileNoOpen& e) {
        EXPECT_EQ(e.Line(), 1748);
    }
    EXPECT_EQ(LinkText(loop), "loop.dmd");
}

TEST_F(ModelFileReplaceTest, KilledSavesLeaveTheOldFileWholeAndNothingElse) {
    const int probe = open(dir_.c_str(), O_TMPFILE | O_WRONLY, 0600);
    if (probe < 0) GTEST_SKIP() << "this file system has no unnamed temporary files";
    close(probe);

    BuildLargeModel();
    const std::string dump = topo::DumpModel(*model_);
    const std::string folder = Path("saves");
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    const std::string target = folder + "/model.dmd";
    // The old file is binary; the saves that are killed write text, so that a save that
    // got through shows.
    znModelFile::WriteModelFile(model_, target.c_str(), 0, 1, 0);
    const std::string old = Slurp(target);
    const std::string reference = Path("reference.dmd");
    znModelFile::WriteModelFile(model_, reference.c_str(), 1, 1, 0);
    const std::string text = Slurp(reference);
    ASSERT_NE(text, old);

    ExpectLoadsAs(target, dump);
    // A save killed with its temporary file open...
    ASSERT_GT(CatchSave(target, SIGKILL), 0);
    EXPECT_EQ(Entries(folder), std::vector<std::string>{"model.dmd"});
    EXPECT_EQ(Slurp(target), old);
    // ...and saves killed part way through writing, from the first bytes to three quarters.
    const auto size = static_cast<long long>(text.size());
    for (const long long stage : {1LL, size / 4, size / 2, size * 3 / 4}) {
        SCOPED_TRACE(stage);
        ASSERT_TRUE(KillPartWay(target, stage, text));
        EXPECT_EQ(Entries(folder), std::vector<std::string>{"model.dmd"});
        // Only a save that got through before the signal may have replaced the old file.
        const std::string now = Slurp(target);
        EXPECT_TRUE(now == old || now == text);
    }
    ExpectLoadsAs(target, dump);
}

TEST_F(ModelFileReplaceTest, LeftoverOfAKilledSaveGoesWithTheNextSaveUnlessASaveHoldsIt) {
    BuildLargeModel();
    const std::string dump = topo::DumpModel(*model_);
    const std::string target = Path("model.dmd");
    znModelFile::WriteModelFile(model_, target.c_str(), 0, 1, 0);
    const std::string old = Slurp(target);
    const auto leftovers = [&] {
        std::vector<std::string> names = Entries(dir_);
        names.erase(std::remove(names.begin(), names.end(), "model.dmd"), names.end());
        return names;
    };

    pid_t stopped = 0;
    {
        const UnnamedTemporaries named(false);
        // A save still under way, held still, and one that was killed.
        stopped = CatchSave(target, SIGSTOP);
        ASSERT_GT(stopped, 0);
        ASSERT_GT(CatchSave(target, SIGKILL), 0);
    }
    const std::vector<std::string> both = leftovers();
    ASSERT_EQ(both.size(), 2u);
    for (const std::string& n : both) {
        EXPECT_EQ(n.rfind("model.dmd.zn", 0), 0u) << n;
        EXPECT_EQ(n.size(), std::string("model.dmd.znXXXXXX").size()) << n;
    }
    EXPECT_EQ(Slurp(target), old);

    // The next save removes the killed save's file and leaves the held one alone.
    znModelFile::WriteModelFile(model_, target.c_str(), 0, 1, 0);
    const std::vector<std::string> held = leftovers();
    ASSERT_EQ(held.size(), 1u);
    EXPECT_NE(std::find(both.begin(), both.end(), held[0]), both.end());

    End(stopped);
    znModelFile::WriteModelFile(model_, target.c_str(), 1, 1, 0);
    EXPECT_EQ(Entries(dir_), std::vector<std::string>{"model.dmd"});
    ExpectLoadsAs(target, dump);
}

}  // namespace
