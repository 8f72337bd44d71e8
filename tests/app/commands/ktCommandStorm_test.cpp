// A storm of random commands run as the view runs them, on a few small shells: prisms,
// selections of every kind (elements of rounded partners included), division, topology
// edits, rounding and rounding levels, frames and alignment, delete, cut, copy and paste,
// undo and redo, save and open. After every command the model is sound, its pairs
// linkable, no step is left open and no pair linked; a command that fails leaves the model
// as it was; a command's step, undone, gives the model from before it back and, redone,
// the model after it; every save succeeds, changes nothing and reads back.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "CommandKit.h"
#include "CommandSteps.h"
#include "Invariants.h"
#include "ModelDump.h"
#include "ScratchHome.h"
#include "ktDivideCommands.h"
#include "ktEditCommands.h"
#include "ktFileCommands.h"
#include "ktFrameCommands.h"
#include "ktPrimitiveCommands.h"
#include "ktRoundCommands.h"
#include "ktSystemCommands.h"
#include "ktTopologyCommands.h"
#include "znEdge.h"
#include "znElHash.h"
#include "znFace.h"
#include "znHalfEdge.h"
#include "znHistory.h"
#include "znLoop.h"
#include "znModel.h"
#include "znShell.h"
#include "znVertex.h"
#include "znWorld.h"

namespace {

// Two storms of a thousand commands, each from a seed of its own, so that the test
// shards run them side by side.
constexpr int kCommands = 1000;
const unsigned kSeeds[] = {20240611u, 7051u};
// Above these the storm takes shells away rather than adding to them: small shells keep
// it quick under the sanitizers.
constexpr int kMaxShells = 5;
constexpr int kMaxFaces = 48;
// The share of the commands whose failure or undo is checked against a dump.
constexpr double kChecked = 0.15;

const int kKinds[] = {ZN_KIND_SHELL, ZN_KIND_FACE, ZN_KIND_EDGE, ZN_KIND_VERTEX};

class CommandStormTest : public cmdkit::CommandTest,
                         public ::testing::WithParamInterface<unsigned> {
  protected:
    void SetUp() override {
        cmdkit::CommandTest::SetUp();
        ktMCmdInitSystem start;
        ASSERT_EQ(cmdsteps::Run(start), 0);
    }

    // ---- random choices ----
    int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    bool Chance(double p) { return std::bernoulli_distribution(p)(rng_); }

    // Every element of the kind in the current model, rounded partners included.
    static ktElemList All(int kind) {
        ktElemList all;
        for (znShell* s : cmdkit::Shells(Model())) {
            if (kind == ZN_KIND_SHELL) all.push_back(s);
            if (kind == ZN_KIND_FACE)
                for (znFace* f = s->FaceRing(); f != nullptr; f = f->Next())
                    all.push_back(f);
            if (kind == ZN_KIND_EDGE)
                for (znEdge* e = s->EdgeRing(); e != nullptr; e = e->Next())
                    all.push_back(e);
            if (kind == ZN_KIND_VERTEX)
                for (znVertex* v = s->VertexRing(); v != nullptr; v = v->Next())
                    all.push_back(v);
        }
        return all;
    }
    static int FaceCount() { return static_cast<int>(All(ZN_KIND_FACE).size()); }

    // One to three elements, mostly of the kind asked for, now and then of another kind,
    // repeated, or a null; or the selection the previous command handed on.
    ktElemList Pick(int kind) {
        if (Chance(0.2)) {
            if (std::optional<ktElemList> handed = Resolve(handedOn_)) return *handed;
        }
        if (Chance(0.2)) kind = kKinds[Below(4)];
        const ktElemList pool = All(kind);
        ktElemList picked;
        if (pool.empty()) return picked;
        const int n = 1 + Below(3);
        for (int i = 0; i < n; ++i)
            picked.push_back(pool[static_cast<std::size_t>(Below(static_cast<int>(pool.size())))]);
        if (Chance(0.05)) picked.push_back(picked.front());
        if (Chance(0.03)) picked.push_back(nullptr);
        return picked;
    }
    // Two corners of one face two steps apart round its outer loop (on a triangle they are
    // neighbours, which joining refuses).
    ktElemList FaceCorners() {
        const ktElemList faces = All(ZN_KIND_FACE);
        if (faces.empty()) return {};
        const auto* face = static_cast<znFace*>(
            faces[static_cast<std::size_t>(Below(static_cast<int>(faces.size())))]);
        const znHalfEdge* h = face->OuterLoop()->FirstHalfEdge();
        for (int k = Below(4); k > 0; --k)
            h = h->Next();
        return {h->Vertex(), h->Next()->Next()->Vertex()};
    }

    // ---- selections kept by id between commands ----
    static std::vector<std::pair<int, int>> Keys(const std::optional<ktElemList>& list) {
        std::vector<std::pair<int, int>> keys;
        if (!list) return keys;
        for (znElem* e : *list)
            if (e != nullptr) keys.emplace_back(e->Type(), e->Id());
        return keys;
    }
    static std::optional<ktElemList> Resolve(const std::vector<std::pair<int, int>>& keys) {
        if (keys.empty() || Model() == nullptr) return std::nullopt;
        ktElemList list;
        for (const auto& [kind, id] : keys) {
            if (znElem* e = Model()->ElementTable()->Find(kind, id)) list.push_back(e);
        }
        if (list.empty()) return std::nullopt;
        return list;
    }

    // ---- the commands ----
    struct Outcome {
        int status = 0;
        // Whether the command is one that is undone and redone as a step of its own.
        bool undoable = true;
        std::optional<ktElemList> handed;
    };

    template <class C, class Settings>
    Outcome Do(const std::optional<ktElemList>& selection, Settings settings) {
        C c;
        Outcome o;
        o.status = cmdsteps::RunWith(c, selection, settings);
        o.handed = c.GetSelection();
        return o;
    }
    template <class C>
    Outcome Do(const std::optional<ktElemList>& selection) {
        return Do<C>(selection, [](C&) {});
    }

    Outcome Prism() {
        const int sides = 3 + Below(3);
        const double size = 1.0 + Below(3);
        return Do<hcMCmdPrimitive>(std::nullopt,
                                   [&](hcMCmdPrimitive& c) { c.SetParams(size, sides); });
    }
    Outcome Save() {
        const std::string before = topo::DumpModel(*Model());
        const int current = cmdkit::CurrentIndex(Model()->History());
        const std::string history = cmdkit::HistoryLayout(Model()->History());
        const std::string path = home_.File("storm.dmd");
        const std::string faults = cmdsteps::SaveFaults(path);
        EXPECT_EQ(faults, "");
        EXPECT_EQ(topo::DumpModel(*Model()), before) << "the save changed the model";
        // It leaves no step of its own and keeps the steps to redo.
        EXPECT_EQ(cmdkit::CurrentIndex(Model()->History()), current) << "the save left a step";
        EXPECT_EQ(cmdkit::HistoryLayout(Model()->History()), history);
        saved_ = faults.empty();
        return {faults.empty() ? 0 : 62, false, std::nullopt};
    }
    Outcome Open(int insert) {
        if (!saved_) return Save();
        const std::string path = home_.File("storm.dmd");
        ktMCmdReadModel c;
        Outcome o;
        o.status = cmdsteps::RunWith(c, std::nullopt, [&](ktMCmdReadModel& r) {
            r.SetFileName(path.c_str());
            r.SetInsertMode(insert);
        });
        o.undoable = insert != 0;
        return o;
    }

    // Runs one random command; its name goes to the log.
    Outcome Next(std::string& name) {
        const int shells = static_cast<int>(cmdkit::Shells(Model()).size());
        const bool crowded = shells >= kMaxShells || FaceCount() >= kMaxFaces;
        const bool empty = shells == 0;
        const std::vector<std::pair<int, std::function<Outcome()>>> menu = {
            {crowded ? 0 : (empty ? 40 : 4),
             [&] {
                 name = "prism";
                 return Prism();
             }},
            {crowded ? 10 : 2,
             [&] {
                 name = "delete";
                 return Do<miMCmdClear>(Pick(ZN_KIND_SHELL));
             }},
            {crowded ? 4 : 2,
             [&] {
                 name = "cut";
                 return Do<miMCmdCut>(Pick(ZN_KIND_SHELL));
             }},
            {3,
             [&] {
                 name = "copy";
                 return Do<miMCmdCopy>(Pick(ZN_KIND_SHELL));
             }},
            {crowded ? 0 : 3,
             [&] {
                 name = "paste";
                 return Do<miMCmdPaste>(std::nullopt);
             }},
            {crowded ? 1 : 6,
             [&] {
                 name = "divide edges";
                 const int n = 2 + Below(2);
                 return Do<miMCmdDivideEdge>(Pick(ZN_KIND_EDGE),
                                             [n](miMCmdDivideEdge& c) { c.SetDivisions(n); });
             }},
            {crowded ? 1 : 5,
             [&] {
                 name = "divide faces";
                 const int mode = Below(4);
                 return Do<hcMCmdDivideFace>(Pick(ZN_KIND_FACE),
                                             [mode](hcMCmdDivideFace& c) { c.SetMode(mode); });
             }},
            {5,
             [&] {
                 name = "join";
                 return Do<miMCmdCreateEdge>(Chance(0.8) ? FaceCorners() : Pick(ZN_KIND_VERTEX));
             }},
            {5,
             [&] {
                 name = "fill";
                 return Do<miMCmdFillEdge>(Pick(Chance(0.7) ? ZN_KIND_EDGE : ZN_KIND_VERTEX));
             }},
            {5,
             [&] {
                 name = "delete edges";
                 return Do<miMCmdDeleteEdge>(Pick(ZN_KIND_EDGE));
             }},
            {4,
             [&] {
                 name = "delete vertices";
                 return Do<miMCmdDeleteVertex>(Pick(ZN_KIND_VERTEX));
             }},
            {crowded ? 1 : 5,
             [&] {
                 name = "round";
                 return Do<hcMCmdRoundShell>(Pick(ZN_KIND_SHELL));
             }},
            {3,
             [&] {
                 name = "unround";
                 return Do<hcMCmdUnRoundShell>(Pick(ZN_KIND_SHELL));
             }},
            {5,
             [&] {
                 name = "rounding level";
                 const int level = Below(3);
                 return Do<ktMCmdRoundEdge>(Pick(kKinds[Below(4)]),
                                            [level](ktMCmdRoundEdge& c) { c.SetLevel(level); });
             }},
            {2,
             [&] {
                 name = "frame";
                 const int mode = Chance(0.8) ? 0 : 1;
                 return Do<ktMCmdFrame>(Pick(kKinds[Below(4)]),
                                        [mode](ktMCmdFrame& c) { c.SetMode(mode); });
             }},
            {2,
             [&] {
                 name = "align";
                 ktElemList one = Pick(kKinds[Below(4)]);
                 // Cut back by erasing: resize(1) would carry a growing path that GCC 12
                 // cannot rule out and reports as a write past a one-element block.
                 if (one.size() > 1 && Chance(0.8)) one.erase(one.begin() + 1, one.end());
                 return Do<hcMCmdAlignShell>(one);
             }},
            {8,
             [&] {
                 name = "undo";
                 Outcome o = Do<miMCmdUndo>(std::nullopt);
                 o.undoable = false;
                 return o;
             }},
            {4,
             [&] {
                 name = "redo";
                 Outcome o = Do<miMCmdRedo>(std::nullopt);
                 o.undoable = false;
                 return o;
             }},
            {2,
             [&] {
                 name = "save";
                 return Save();
             }},
            {1,
             [&] {
                 const int insert = crowded ? 0 : Below(2);
                 name = insert != 0 ? "open, inserting" : "open";
                 return Open(insert);
             }},
        };
        int total = 0;
        for (const auto& entry : menu)
            total += entry.first;
        int roll = Below(total);
        for (const auto& entry : menu) {
            if (roll < entry.first) return entry.second();
            roll -= entry.first;
        }
        return {};
    }

    // What must hold after every command; empty when it does.
    static std::string Faults() {
        std::string faults = topo::CheckInvariants(*Model()) + cmdsteps::PairFaults(*Model());
        if (Model()->History() == nullptr || Model()->History()->State() != znHistory::kClosed)
            faults += "the history is not closed\n";
        if (cmdkit::AnyLinked(Model())) faults += "a pair is left linked\n";
        return faults;
    }

    std::mt19937 rng_{GetParam()};
    scratchhome::ScratchHome home_;
    std::vector<std::pair<int, int>> handedOn_;
    bool saved_ = false;
};

TEST_P(CommandStormTest, RandomCommandsKeepTheModelSoundUndoableAndSaveable) {
    std::deque<std::string> log;
    for (int i = 0; i < kCommands; ++i) {
        // Some of the commands are checked against the model from before them, which
        // a dump takes: dumping before every command would double the storm's time.
        const bool checked = Chance(kChecked);
        const std::string before = checked ? topo::DumpModel(*Model()) : std::string();
        const znModel* model = Model();
        const int nodes = cmdkit::NodeCount(Model()->History());
        const int current = cmdkit::CurrentIndex(Model()->History());
        std::string name;
        const Outcome o = Next(name);
        log.push_back(std::to_string(i) + " " + name + " -> " + std::to_string(o.status));
        if (log.size() > 12) log.pop_front();
        std::string trail;
        for (const std::string& line : log)
            trail += line + "\n";
        SCOPED_TRACE(trail);

        ASSERT_NE(Model(), nullptr);
        ASSERT_EQ(Faults(), "");
        // Kept by id: the undo and redo below bring the elements back as new objects.
        handedOn_ = o.status == 0 ? Keys(o.handed) : std::vector<std::pair<int, int>>();
        if (!checked || !o.undoable || Model() != model) continue;
        const bool stepped = cmdkit::NodeCount(Model()->History()) != nodes ||
                             cmdkit::CurrentIndex(Model()->History()) != current;
        if (o.status != 0) {
            ASSERT_EQ(topo::DumpModel(*Model()), before) << "a failed command changed the model";
            ASSERT_FALSE(stepped) << "a failed command left a step";
            continue;
        }
        if (!stepped) continue;
        const std::string after = topo::DumpModel(*Model());
        ASSERT_EQ(cmdsteps::Undo(), 0);
        ASSERT_EQ(topo::DumpModel(*Model()), before) << "undo did not give the model back";
        ASSERT_EQ(cmdsteps::Run<miMCmdRedo>(), 0);
        ASSERT_EQ(topo::DumpModel(*Model()), after) << "redo did not give the command's model";
        ASSERT_EQ(Faults(), "");
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, CommandStormTest, ::testing::ValuesIn(kSeeds));

}  // namespace
