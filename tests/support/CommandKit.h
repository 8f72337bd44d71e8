// Fixtures for the command tests: a world as start-up builds it (level-0 modules and the
// scene-attribute module), a current model with a history, polygon shells built from
// corner lists, rounded pairs, and a temporary directory.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "RoundFixture.h"
#include "ktModelingCommand.h"

class znFace;
class znHistory;
class znModel;
class znShell;

namespace cmdkit {

using roundtest::Mesh;

// Two unit quads at right angles sharing the edge on the x axis.
Mesh PerpendicularQuads();
// Two unit quads side by side in z = 0.
Mesh CoplanarStrip();
// One L-shaped face of six corners in z = 0.
Mesh LShape();
// A unit square with a fifth corner in the middle of its first side.
Mesh SquareWithSideVertex();

// The "S$PairShell" of the shell; empty when it has none.
std::vector<int> PairOf(const znShell* shell);
// The shells of the model in ring order.
std::vector<znShell*> Shells(const znModel* model);
// Whether any shell of the model carries a round link.
bool AnyLinked(const znModel* model);

// The face of the shell whose corners stand highest (the greatest sum of their heights),
// wherever the shell has been moved; null for a shell without faces.
znFace* TopFace(const znShell* shell);

// The history's nodes from its first one, and the position of the current node among
// them (-1 without a history).
int NodeCount(const znHistory* history);
int CurrentIndex(const znHistory* history);
// The history's steps as a line of text: each node's number and record count from the
// first on, the current one marked, with any chain set aside on a node; then the state,
// the flags and how many marks are live. Equal before and after anything that must leave
// the history as it was. The node and mark counters are left out: they may move on, since
// numbers are never handed out twice.
std::string HistoryLayout(const znHistory* history);

// Save (as Save As names the file) and Open of the current model through the commands, as
// the window runs them: the status, and the write's or the read's reason when asked for
// (empty when there is nothing to tell), and the number of shells the save named as left
// out of its file.
int SaveModel(const std::string& path, std::string* reason = nullptr, int* leftOut = nullptr);
int OpenModel(const std::string& path, std::string* reason = nullptr);

// A directory of its own under the system's temporary directory, removed with its files.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

// A modeling command whose bracket operations and guard the tests drive directly.
class BareCommand : public ktModelingCommand {
  public:
    using ktModelingCommand::RunGuarded;
};

class CommandTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // The world's current model.
    static znModel* Model();
    // Builds the mesh into a shell of the current model, unrecorded.
    static znShell* Build(const Mesh& m);
    // Runs the work inside one closed history step of the current model.
    static void InStep(const std::function<void()>& work);
    // Sets the shell's "S$PairShell" in a step of its own.
    static void MarkPair(znShell* shell, int role, int partner);
    // A cube marked {0, -1} that a bracket then gives its rounded partner, in one step;
    // returns the polygon shell.
    static znShell* RoundedCube(const roundtest::Mesh& m = roundtest::Cube());
};

}  // namespace cmdkit
