#include "ktFileCommands.h"

#include <algorithm>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "znAtData.h"
#include "znError.h"
#include "znEuler.h"
#include "znFileKWF.h"
#include "znHistory.h"
#include "znHistoryNode.h"
#include "znHstOp.h"
#include "znModel.h"
#include "znModuleAccess.h"
#include "znShell.h"
#include "znWorld.h"
#include "znWriteRefusal.h"

namespace {

constexpr const char* kMaterial = "S$Material";

ktElemList AllShells(const znModel& model) {
    const znArray<znShell*> shells = model.GetShells();
    return ktElemList(shells.Data(), shells.Data() + shells.Size());
}

// A native file leaves the rounded partners out only because Open makes them again: they
// belong to the state the file holds, not to a step of their own, which the first Undo
// would take off in place of the file's last edit. Made where the history starts, the
// partners go into the opened state; made after a step the file holds, they join it, so
// that Undo takes that step off whole.
void KeepPairingInTheRead(znModel& model) {
    const znHistory* history = model.History();
    const znHistoryNode* pairing = history->Current();
    if (pairing == history->First()) return;
    if (pairing->Prev() == history->First())
        HistoryOps().Prune(&model, 1, 0);
    else
        HistoryOps().Merge(&model, 1);
}

}  // namespace

// ---- New ---------------------------------------------------------------------------------

const char* hcMCmdInitModel::DebugString() {
    char scene[32];
    std::snprintf(scene, sizeof scene, "0x%0*" PRIxPTR, static_cast<int>(2 * sizeof(void*)),
                  reinterpret_cast<std::uintptr_t>(scene_));
    return SetDebugText(std::string("hcMCmdInitModel : scene = ") + scene);
}

int hcMCmdInitModel::Execute() {
    if (zn_World == nullptr || zn_World->Euler() == nullptr) return status_ = 44;
    return RunGuarded(44, [this] {
        znModel* previous = zn_World->CurrentModel();
        znModel* model = Euler().CreateModel(1);
        if (model == nullptr) return status_ = 44;
        if (previous != nullptr) {
            try {
                Euler().DeleteModel(previous, nullptr);
            } catch (...) {
                Euler().DeleteModel(model, nullptr);
                throw;
            }
        }
        Euler().SetCurrentModel(model);
        changed_ = 1;
        return 0;
    });
}

// ---- file name ---------------------------------------------------------------------------

int ktFileCommand::Init() {
    ktModelingCommand::Init();
    fileName_.reset();
    return 0;
}

const char* ktFileCommand::DebugString() {
    return SetDebugText(std::string(className_) + " : fileName = " +
                        (fileName_ ? *fileName_ : std::string("(null)")));
}

int ktFileCommand::SetFileName(const char* path) {
    if (path != nullptr)
        fileName_ = path;
    else
        fileName_.reset();
    return 0;
}

// ---- Open --------------------------------------------------------------------------------

int ktMCmdReadModel::Init() {
    ktFileCommand::Init();
    insert_ = 0;
    return 0;
}

int ktMCmdReadModel::SetInsertMode(int insert) {
    insert_ = insert;
    return 0;
}

znModel* ktMCmdReadModel::ReadFile(const ktFormat& format, znModel* model,
                                   znArray<znShell*>& shells) {
    znModel* read = format.read(model, fileName_->c_str(), format.readOptions, shells, report_);
    fileRead_ = true;
    return read;
}

void ktMCmdReadModel::PairShells() {
    OpenHistoryStep();
    LinkPairShells();
    MakePairShells(1);
    UnlinkPairShells();
    CloseHistoryStep();
}

int ktMCmdReadModel::Execute() {
    if (!fileName_) return status_ = 8;
    if (zn_World == nullptr || zn_World->Euler() == nullptr) return status_ = 16;
    report_ = znReadReport();
    fileRead_ = false;
    const int status = RunGuarded(16, [this] {
        selection_.reset();
        const ktFormat& format = ktFormats().Of(fileName_->c_str());
        const int result = insert_ != 0 ? Insert(format) : Replace(format);
        selection_.reset();
        if (result != 0) return result;
        changed_ = 1;
        status_ = 0;
        return 0;
    });
    // What failed after the read was not the file's doing: its notes would mislead, and the
    // box still says why the file did not open.
    if (status != 0 && (fileRead_ || report_.shells >= 0)) {
        report_ = znReadReport();
        report_.reason =
            "The file was read, but the model read could not be made ready for editing";
    }
    return status;
}

std::string ktReadNotice(const znReadReport& report) {
    std::string notice;
    // In the window's language, as the save's questions count what they name: what became
    // of what, then its count, even of one ("読み飛ばしたノード ×1").
    const auto count = [&](int n, const char* what) {
        if (n <= 0) return;
        notice += (notice.empty() ? "" : "、") + std::string(what) + " ×" + std::to_string(n);
    };
    count(report.skipped, "読み飛ばしたノード");
    count(report.shellsSkipped, "読み飛ばしたシェル");
    count(report.facesWithoutArea, "面積がないため除いた面");
    count(report.joined, "近くの点に統合した点");
    count(report.leftExact, "位置の一致だけで統合した点");
    if (report.shells == 0) notice += notice.empty() ? "形状なし" : "、形状なし";
    return notice;
}

std::string ktLeftOutText(const znReadReport& report) {
    std::string text;
    for (const znLeftOut& entry : report.leftOut) {
        if (!text.empty()) text += "、";
        text += entry.kind.empty() ? "その他" : entry.kind;
        if (entry.count > 1) text += " ×" + std::to_string(entry.count);
    }
    return text;
}

namespace {

struct ShellKindWords {
    const char* kind;
    const char* words;
};

// The kinds the writers name the shells they leave out by, as the user knows them: a line
// set opened from a file, or drawn, is lines; a curve shell without an edge, points.
constexpr ShellKindWords kShellKindWords[] = {
    {znFileKWF::kCurveShell, "線"},
    {znFileKWF::kPointShell, "点"},
    {znFileKWF::kFacelessShell, "面のない形状"},
    {znFileKWF::kLooseShell, "面に接しない稜線のある形状"},
    {znFileKWF::kOtherShell, "その他の形状"},
    {znFileKWF::kFarShell, "原点から遠く小さすぎる形状"},
};

}  // namespace

std::string ktShellKindWords(const std::string& kind) {
    for (const ShellKindWords& entry : kShellKindWords) {
        if (kind == entry.kind) return entry.words;
    }
    return "その他の形状";
}

std::string ktShellsLeftOutText(const std::vector<znLeftOut>& leftOut, const char* separator) {
    std::string text;
    for (const znLeftOut& entry : leftOut) {
        if (!text.empty()) text += separator;
        text += ktShellKindWords(entry.kind) + " ×" + std::to_string(entry.count);
        const std::vector<std::string> keptBy = hmMCmdWriteModel::FormatsKeeping(entry.kind);
        if (keptBy.empty()) continue;
        text += "（";
        for (std::size_t i = 0; i < keptBy.size(); ++i)
            text += (i > 0 ? "、" : "") + keptBy[i];
        text += " なら保存できます）";
    }
    return text;
}

int ktMCmdReadModel::Replace(const ktFormat& format) {
    // The model read stays apart until it is paired: any failure before deletes it and
    // leaves the old model current.
    znModel* model = nullptr;
    znModel* previous = zn_World->CurrentModel();
    try {
        znArray<znShell*> shells;
        if (format.native) {
            // A native file is read as a model of its own.
            model = ReadFile(format, nullptr, shells);
        } else {
            // Read without a history: the document starts at the model read, so the read
            // is built in one pass and nothing records how.
            model = Euler().CreateModel(0);
            if (model == nullptr) throw std::bad_alloc();
            znModel* read = ReadFile(format, model, shells);
            // A reader that finds nothing to read leaves the empty model as the result.
            if (read != nullptr && read != model) {
                Euler().DeleteModel(model, nullptr);
                model = read;
            }
        }
        if (model->History() == nullptr) Euler().CreateHistory(model);
        Euler().SetCurrentModel(model);
        selection_ = AllShells(*model);
        PairShells();
        // The partners an exchange file's shells get belong to the document as opened: no
        // Undo takes them, or the read, apart. A native file brings its own history.
        if (!format.native) {
            Euler().DeleteHistory(model);
            Euler().CreateHistory(model);
        } else {
            KeepPairingInTheRead(*model);
        }
    } catch (...) {
        if (model != nullptr) {
            if (StepId() != -1) {
                // The step belongs to the model read: take it back there.
                try {
                    zn_World->HistoryOps()->Cancel(model);
                } catch (...) {
                }
                stepId_ = -1;
            }
            Euler().SetCurrentModel(previous);
            Euler().DeleteModel(model, nullptr);
        }
        throw;
    }
    if (previous != nullptr && previous != model) Euler().DeleteModel(previous, nullptr);
    Euler().SetCurrentModel(model);
    return 0;
}

int ktMCmdReadModel::Insert(const ktFormat& format) {
    if (zn_World->CurrentModel() == nullptr) {
        znModel* model = Euler().CreateModel(1);
        if (model == nullptr) throw std::bad_alloc();
        Euler().SetCurrentModel(model);
    }
    znModel* model = zn_World->CurrentModel();
    // The read and the pairing are one step, taken back whole when either fails; a
    // native file brings its shells only, as a paste does.
    return LoadAndPair(
        16,
        [&] {
            if (format.native) {
                ktElemList read = ktReadNativeFile(
                    &report_, [&] { return LoadShellsOnly(model, fileName_->c_str()); });
                fileRead_ = true;
                return read;
            }
            znArray<znShell*> shells;
            ReadFile(format, model, shells);
            return ktElemList(shells.Data(), shells.Data() + shells.Size());
        },
        [&](const ktElemList& read) {
            selection_ = read;
            PairShells();
        });
}

// ---- Save --------------------------------------------------------------------------------

namespace {

// The format's look at the list; nothing for a format that holds every shell.
ktShellLook LookBy(const ktFormat& format, const znArray<znShell*>& list) {
    if (format.native || !format.look) return {};
    return format.look(list);
}

// The shells of the list the format leaves out, by kind; empty for a format that holds
// every shell.
std::vector<znLeftOut> LeftOutBy(const ktFormat& format, const znArray<znShell*>& list) {
    return LookBy(format, list).leftOut;
}

int CountOf(const std::vector<znLeftOut>& leftOut) {
    int count = 0;
    for (const znLeftOut& entry : leftOut)
        count += entry.count;
    return count;
}

}  // namespace

int hmMCmdWriteModel::Execute() {
    reason_.clear();
    leftOut_.clear();
    if (!fileName_) return status_ = 4;
    znModel* model = zn_World != nullptr ? zn_World->CurrentModel() : nullptr;
    if (model == nullptr) return status_ = 11;
    // The one look at the shells this save takes: the refusal below, the writer's scene and
    // the report of what it left out share it.
    const ktFormat& format = ktFormats().Of(fileName_->c_str());
    const znArray<znShell*> list = format.native ? znArray<znShell*>() : ExchangeShells(*model);
    const ktShellLook look = LookBy(format, list);
    // A format that would hold none of the shells is refused before anything is touched,
    // in the words of the question before a save that leaves some out: what the model has,
    // and which formats would keep it.
    if (list.Size() > 0 && CountOf(look.leftOut) == list.Size()) {
        reason_ = znWriteRefusal(*fileName_, "この形式で保存できる形状がモデルにありません: " +
                                                 ktShellsLeftOutText(look.leftOut, "、"));
        changed_ = 0;
        return status_ = 62;
    }
    // The changes made for writing are taken back through the history; a model without
    // one borrows one for the save, or it would lose its partners and frame.
    bool borrowed = false;
    int result = RunGuarded(62, [&] {
        if (model->History() == nullptr) {
            Euler().CreateHistory(model);
            borrowed = true;
        }
        return Write(model, list, look);
    });
    if (borrowed && model->History() != nullptr) {
        try {
            Euler().DeleteHistory(model);
        } catch (...) {
            // The save's outcome stands; the model merely keeps a history.
        }
    }
    changed_ = 0;
    // Nothing the writer said: the model could not be readied for it, or put back after.
    if (result != 0 && reason_.empty())
        reason_ = znWriteRefusal(*fileName_, "書き出すためのモデルの準備ができませんでした");
    if (result != 0) leftOut_.clear();
    return result;
}

znArray<znShell*> hmMCmdWriteModel::ExchangeShells(znModel& model) {
    znArray<znShell*> list;
    const znArray<znShell*> shells = model.GetShells();
    for (int i = 0; i < shells.Size(); ++i) {
        int role = 0, partner = -1;
        if (!ReadPair(shells[i], role, partner) || (role == 0 && partner == -1) || role == 1)
            list.Append(shells[i]);
    }
    return list;
}

std::vector<znLeftOut> hmMCmdWriteModel::ShellsLeftOutBy(const char* path) {
    znModel* model = zn_World != nullptr ? zn_World->CurrentModel() : nullptr;
    if (model == nullptr) return {};
    const znArray<znShell*> list = ExchangeShells(*model);
    std::vector<znLeftOut> leftOut = LeftOutBy(ktFormats().Of(path), list);
    // Nothing written: the save refuses, and says why.
    if (CountOf(leftOut) == list.Size()) return {};
    return leftOut;
}

std::vector<std::string> hmMCmdWriteModel::FormatsKeeping(const std::string& kind) {
    znModel* model = zn_World != nullptr ? zn_World->CurrentModel() : nullptr;
    if (model == nullptr) return {};
    const znArray<znShell*> list = ExchangeShells(*model);
    std::vector<std::string> endings;
    for (const ktFormat* format : ktFormats().Rows()) {
        const std::string ending = ktFormats().SaveAsEnding(*format);
        if (ending.empty()) continue;
        const std::vector<znLeftOut> leftOut = LeftOutBy(*format, list);
        if (std::none_of(leftOut.begin(), leftOut.end(),
                         [&](const znLeftOut& entry) { return entry.kind == kind; }))
            endings.push_back(ending);
    }
    return endings;
}

int hmMCmdWriteModel::Write(znModel* model, const znArray<znShell*>& list,
                            const ktShellLook& look) {
    const char* path = fileName_->c_str();
    const ktNamedFormat named = ktFormats().ForName(path);
    const ktFormat& format = *named.format;
    selection_.reset();
    targets_.reset();
    OpenHistoryStep();
    if (model->GetAttr(kFrameMatrix)) model->RemoveAttr(kFrameMatrix, 0);

    if (!format.native) {
        for (int i = 0; i < list.Size(); ++i) {
            znShell* shell = list[i];
            int role = 0, partner = -1;
            if (!ReadPair(shell, role, partner) || role != 1) continue;
            // The rounded shell stands for its control shell, material included.
            if (znShell* polygon = model->FindShell(partner)) {
                if (const znAtDataPtr material = polygon->GetAttr(kMaterial))
                    shell->SetAttr(material->Clone().Get(), 0);
            }
        }
    } else {
        ktElemList polygons;
        const znArray<znShell*> shells = model->GetShells();
        for (int i = 0; i < shells.Size(); ++i) {
            int role = 0, partner = -1;
            if (!ReadPair(shells[i], role, partner) || role == 0) polygons.push_back(shells[i]);
        }
        selection_ = polygons;
        LinkPairShells();
        RemovePairShells();
        selection_.reset();
        targets_.reset();
    }

    // The writer takes the save's look rather than looking again.
    ktWriteOptions options = named.writeOptions;
    if (format.look) options.classes = &look.classes;
    bool failed = false;
    try {
        znWatchedWrite(&reason_, path,
                       [&] { leftOut_ = format.write(*model, list, path, options); });
    } catch (const znError&) {
        failed = true;
    } catch (const std::bad_alloc&) {
        // As any failed write: the step taken for writing must still be taken back.
        failed = true;
    }
    // The step is cancelled, not closed and undone: closing it would drop the steps the
    // user could redo, and a save must leave the history as it found it. Should the
    // cancel fail, the guard tries once more and at worst keeps the step as one to undo.
    zn_World->HistoryOps()->Cancel(model);
    stepId_ = -1;
    return status_ = failed ? 62 : 0;
}
