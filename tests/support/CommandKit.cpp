#include "CommandKit.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "RealWorld.h"
#include "ktFileCommands.h"
#include "znAtValues.h"
#include "znBasic.h"
#include "znEuler.h"
#include "znFace.h"
#include "znHalfEdge.h"
#include "znHistory.h"
#include "znHistoryNode.h"
#include "znHstOp.h"
#include "znLoop.h"
#include "znModel.h"
#include "znPoint.h"
#include "znPolygon.h"
#include "znSceneAttrModule.h"
#include "znShape.h"
#include "znShell.h"
#include "znVertex.h"
#include "znWorld.h"

namespace cmdkit {

Mesh PerpendicularQuads() {
    return {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {1, 0, 1}, {0, 0, 1}},
            {{0, 1, 2, 3}, {1, 0, 5, 4}}};
}

Mesh CoplanarStrip() {
    return roundtest::Grid(2, 1);
}

Mesh LShape() {
    return {{{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}},
            {{0, 1, 2, 3, 4, 5}}};
}

Mesh SquareWithSideVertex() {
    return {{{0, 0, 0}, {0.5, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2, 3, 4}}};
}

std::vector<int> PairOf(const znShell* shell) {
    const znAtDataPtr value = shell->GetAttr(ktModelingCommand::kPairShell);
    if (!value) return {};
    const auto* v = static_cast<const std::int32_t*>(value->Data());
    return std::vector<int>(v, v + value->Count());
}

std::vector<znShell*> Shells(const znModel* model) {
    const znArray<znShell*> shells = model->GetShells();
    return std::vector<znShell*>(shells.Data(), shells.Data() + shells.Size());
}

bool AnyLinked(const znModel* model) {
    for (znShell* s : Shells(model)) {
        if (s->GetAttr("S!RndLst")) return true;
    }
    return false;
}

znFace* TopFace(const znShell* shell) {
    znFace* top = nullptr;
    double best = 0.0;
    for (znFace* f = shell->FaceRing(); f != nullptr; f = f->Next()) {
        double height = 0.0;
        const znHalfEdge* first = f->OuterLoop()->FirstHalfEdge();
        const znHalfEdge* h = first;
        do {
            height += h->Vertex()->Position().GetZ();
            h = h->Next();
        } while (h != first);
        if (top == nullptr || height > best) {
            top = f;
            best = height;
        }
    }
    return top;
}

int NodeCount(const znHistory* history) {
    if (history == nullptr) return 0;
    int n = 0;
    for (const znHistoryNode* node = history->First(); node != nullptr; node = node->Next())
        ++n;
    return n;
}

int CurrentIndex(const znHistory* history) {
    if (history == nullptr) return -1;
    int n = 0;
    for (const znHistoryNode* node = history->First(); node != nullptr; node = node->Next()) {
        if (node == history->Current()) return n;
        ++n;
    }
    return -1;
}

namespace {

std::string ChainLayout(const znHistory& history, const znHistoryNode* node) {
    std::string text;
    for (; node != nullptr; node = node->Next()) {
        text += (text.empty() ? "" : " ") + std::string(node == history.Current() ? "*" : "") +
                std::to_string(node->Id()) + ":" + std::to_string(node->RecordCount());
        if (node->Aside() != nullptr)
            text += " (aside " + ChainLayout(history, node->Aside()) + ")";
    }
    return text;
}

}  // namespace

std::string HistoryLayout(const znHistory* history) {
    if (history == nullptr) return "no history";
    return ChainLayout(*history, history->First()) + " | state " +
           std::to_string(history->State()) + (history->IsTemporary() ? " temporary" : "") +
           (history->IsCancellable() ? " cancellable" : "") + " | mark depth " +
           std::to_string(history->MarkDepth());
}

int SaveModel(const std::string& path, std::string* reason, int* leftOut) {
    hmMCmdWriteModel save;
    save.Init();
    save.SetFileName(path.c_str());
    const int status = save.Execute();
    if (reason != nullptr) *reason = save.WriteReason();
    if (leftOut != nullptr) {
        *leftOut = 0;
        for (const znLeftOut& kind : save.LeftOut()) *leftOut += kind.count;
    }
    return status;
}

int OpenModel(const std::string& path, std::string* reason) {
    ktMCmdReadModel open;
    open.Init();
    open.SetFileName(path.c_str());
    const int status = open.Execute();
    if (reason != nullptr) *reason = open.ReadReport().reason;
    return status;
}

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "qortex_cmd_XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

void CommandTest::SetUp() {
    ASSERT_EQ(realworld::Start(), 0);
    ASSERT_NE(znInstallSceneAttrModule(zn_World), nullptr);
    znModel* model = zn_World->Euler()->CreateModel(1);
    ASSERT_NE(model, nullptr);
    zn_World->Euler()->SetCurrentModel(model);
    znAtDataPtr prototype(new znAtInt(ktModelingCommand::kPairShell));
    zn_World->RegisterAttrType(prototype.Get());
}

void CommandTest::TearDown() {
    if (zn_World == nullptr) return;
    try {
        zn_World->Shutdown();
    } catch (...) {
        ADD_FAILURE() << "the world did not shut down";
    }
    znWorld::Release();
}

znModel* CommandTest::Model() {
    return zn_World->CurrentModel();
}

znShell* CommandTest::Build(const Mesh& m) {
    znArray<znPoint*> points;
    const znArray<znSs*> shells =
        zn_World->Basic()->BuildFromPolygonSet(roundtest::PolygonSet(m), 0, &points, Model());
    EXPECT_EQ(shells.Size(), 1);
    // Built outside any step: the history's current node learns the ids handed out, as if
    // the shell had always been there, so undoing later steps keeps them.
    if (znHistory* history = Model()->History())
        znHistory::CountersToTable(*Model(), history->Current()->IdTable());
    return shells.Size() == 1 ? shells[0]->Shell() : nullptr;
}

void CommandTest::InStep(const std::function<void()>& work) {
    zn_World->HistoryOps()->Open(Model(), 0);
    work();
    zn_World->HistoryOps()->Close(Model());
}

void CommandTest::MarkPair(znShell* shell, int role, int partner) {
    InStep([&] {
        const std::int32_t values[2] = {role, partner};
        znAtDataPtr value(new znAtInt(ktModelingCommand::kPairShell));
        value->SetValues(values, 2);
        shell->SetAttr(value.Get(), 0);
    });
}

znShell* CommandTest::RoundedCube(const Mesh& m) {
    znShell* cube = Build(m);
    MarkPair(cube, 0, -1);
    BareCommand command;
    command.Init();
    const ktElemList selection{cube};
    command.SetSelection(&selection);
    command.OpenHistoryStep();
    command.MakePairShells(1);
    command.UnlinkPairShells();
    command.CloseHistoryStep();
    return cube;
}

}  // namespace cmdkit
