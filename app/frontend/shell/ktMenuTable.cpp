#include "ktMenuTable.h"

#include <utility>

#include "CQortexView.h"
#include "CommandRegistry.h"
#include "ktDivideCommands.h"
#include "ktEditCommands.h"
#include "awMCmdQuadrilateral.h"
#include "hlMCmdECollapse.h"
#include "hlMCmdScaleOptimizer.h"
#include "ktFrameCommands.h"
#include "ktRoundCommands.h"
#include "ktTopologyCommands.h"
#include "znWorld.h"

namespace {

constexpr const char* kFile = "ﾌｧｲﾙ(&F)";
constexpr const char* kEdit = "編集(&E)";
constexpr const char* kSelectTarget = "選択対象(&G)";
constexpr const char* kView = "表示(&V)";
constexpr const char* kBars = "ﾂｰﾙ ﾊﾞｰ(&T)";
constexpr const char* kTool = "ﾂｰﾙ(&T)";
constexpr const char* kRoundLevel = "丸め値設定(&S)";
constexpr const char* kDivideFace = "面分割(&D)";
constexpr const char* kSimplify = "Simplify(&S)";
constexpr const char* kRemodel = "Remodel(&R)";
constexpr const char* kLayout = "配置(&L)";
constexpr const char* kSeparation = "Se&paration";
constexpr const char* kTablet = "Ta&blet";
constexpr const char* kHelp = "ﾍﾙﾌﾟ(&H)";

constexpr bool kCheck = true;

using namespace ktCmd;

const ktMenuRow kRows[] = {
    {kFile, nullptr, FileNew, "新規作成(&N)", {"Ctrl+N"}, false},
    {kFile, nullptr, FileOpen, "開く(&O)...", {"Ctrl+O"}, false},
    {kFile, nullptr, FileSave, "上書き保存(&S)", {"Ctrl+S"}, false},
    {kFile, nullptr, FileSaveAs, "名前を付けて保存(&A)...", {}, false},
    {kFile, nullptr, 0, nullptr, {}, false},
    {kFile, nullptr, FileMru1, "最新のﾌｧｲﾙ", {}, false},
    {kFile, nullptr, 0, nullptr, {}, false},
    {kFile, nullptr, AppExit, "ｱﾌﾟﾘｹｰｼｮﾝの終了(&X)", {}, false},

    {kEdit, nullptr, EditUndo, "元に戻す(&U)", {"Ctrl+Z", "Alt+Backspace"}, false},
    {kEdit, nullptr, EditRedo, "やり直し(&R)", {"Ctrl+Y"}, false},
    {kEdit, nullptr, 0, nullptr, {}, false},
    {kEdit, nullptr, EditCut, "切り取り(&T)", {"Ctrl+X", "Shift+Del"}, false},
    {kEdit, nullptr, EditCopy, "ｺﾋﾟｰ(&C)", {"Ctrl+C", "Ctrl+Ins"}, false},
    {kEdit, nullptr, EditPaste, "貼り付け(&P)", {"Ctrl+V", "Shift+Ins"}, false},
    {kEdit, nullptr, EditClear, "削除(&D)", {"Del"}, false},
    {kEdit, nullptr, 0, nullptr, {}, false},
    {kEdit, nullptr, SelectAll, "全て選択(&A)", {"Ctrl+A"}, false},
    {kEdit, kSelectTarget, SelectShell, "ｼｪﾙ(&S)", {"1"}, kCheck},
    {kEdit, kSelectTarget, SelectFace, "面(&F)", {"2"}, kCheck},
    {kEdit, kSelectTarget, SelectEdge, "稜線(&E)", {"3"}, kCheck},
    {kEdit, kSelectTarget, SelectVertex, "頂点(&V)", {"4"}, kCheck},

    {kView, nullptr, Wireframe, "ﾜｲﾔｰﾌﾚｰﾑ(&W)", {}, kCheck},
    {kView, nullptr, Shading, "ｼｪｰﾃﾞｨﾝｸﾞ(&S)", {}, kCheck},
    {kView, nullptr, HiddenLine, "隠線処理(&H)", {}, kCheck},
    {kView, nullptr, SmoothShading, "ｽﾑｰｽｼｪｰﾃﾞｨﾝｸﾞ(&O)", {}, kCheck},
    {kView, nullptr, DisplaySettings, "表示設定(&E)...", {}, false},
    {kView, nullptr, 0, nullptr, {}, false},
    {kView, nullptr, CameraMove, "視点移動(&M)", {}, kCheck},
    {kView, nullptr, CameraRotate, "視点回転(&R)", {}, kCheck},
    {kView, nullptr, CameraZoom, "視点ｽﾞｰﾑ(&Z)", {}, kCheck},
    {kView, nullptr, CameraFit, "視点ﾌｨｯﾄ(&F)", {"Ctrl+F"}, false},
    {kView, nullptr, CameraReset, "視点初期化(&I)", {"Ctrl+I"}, false},
    {kView, nullptr, ViewpointSettings, "視点設定(&V)...", {}, false},
    {kView, nullptr, 0, nullptr, {}, false},
    {kView, kBars, ViewToolBar, "標準(&N)", {}, kCheck},
    {kView, kBars, ViewOperationBar, "操作(&C)", {}, kCheck},
    {kView, nullptr, ViewStatusBar, "ｽﾃｰﾀｽ ﾊﾞｰ(&U)", {}, kCheck},

    {kTool, nullptr, ToolMove, "移動(&M)", {}, kCheck},
    {kTool, nullptr, ToolRotate, "回転(&R)", {}, kCheck},
    {kTool, nullptr, ToolZoom, "ｽﾞｰﾑ(&Z)", {}, kCheck},
    {kTool, nullptr, ToolLiftFace, "面持ち上げ(&L)", {}, kCheck},
    {kTool, nullptr, 0, nullptr, {}, false},
    {kTool, nullptr, Primitive, "基本形状生成(&P)", {}, false},
    {kTool, nullptr, 0, nullptr, {}, false},
    {kTool, kRoundLevel, RoundNone, "丸めない&N)", {}, false},
    {kTool, kRoundLevel, RoundSlight, "やや丸める(&M)", {}, false},
    {kTool, kRoundLevel, RoundFull, "丸める(&O)", {}, false},
    {kTool, nullptr, RoundShell, "丸め(&U)", {}, false},
    {kTool, nullptr, UnroundShell, "丸め解除(&N)", {}, false},
    {kTool, nullptr, 0, nullptr, {}, false},
    {kTool, kDivideFace, DivideCentreVertex, "中心-頂点(&V)", {}, false},
    {kTool, kDivideFace, DivideCentreMidpoint, "中心-中点(&C)", {}, false},
    {kTool, kDivideFace, DivideOffset, "ｵﾌｾｯﾄ(&O)", {}, false},
    {kTool, nullptr, DivideEdge, "稜線分割(&I)...", {}, false},
    {kTool, nullptr, ConnectVertices, "頂点連結(&J)", {"Ctrl+J"}, false},
    {kTool, nullptr, DeleteEdgeOrVertex, "稜線・頂点除去(&E)", {"Ctrl+E"}, false},
    {kTool, nullptr, Corner, "角埋め・角落し(&F)", {"Ctrl+L"}, false},
    {kTool, nullptr, 0, nullptr, {}, false},
    {kTool, nullptr, ScaleOptimisation, "スケールの最適化(&A)", {}, false},

    {kSimplify, nullptr, EdgeCollapse, "EdgeCollapse(&D)", {"Ctrl+D"}, false},
    {kSimplify, nullptr, Reduction, "Reduction(&S)", {"Ctrl+R"}, false},
    {kSimplify, nullptr, SetPrecision, "SetPrecision(&A)", {"Ctrl+P"}, false},
    {kRemodel, nullptr, CharacterInput, "Character Input(&C)", {}, false},
    {kRemodel, nullptr, Remodel, "Remodel(&R)", {}, false},
    {kRemodel, nullptr, Quadrilateral, "Quadrilateral(&Q)", {}, false},
    {kRemodel, nullptr, QuadrilateralBoundary, "不要境域の４角形化(&R)", {}, false},
    {kRemodel, nullptr, ConnectedEdge, "Get Connected Edge", {"C"}, false},

    {kLayout, nullptr, CreateFrame, "一時座標系作成(&C)", {}, false},
    {kLayout, nullptr, DeleteFrame, "一時座標系削除(&D)", {}, false},
    {kLayout, nullptr, 0, nullptr, {}, false},
    {kLayout, nullptr, AlignShell, "位置合わせ(&A)", {}, false},
    {kSeparation, nullptr, SeparateShell, "Separate Shell", {}, false},

    {kTablet, nullptr, TabletPoints, "&1:Get3DPoints", {"T"}, false},
    {kTablet, nullptr, TabletDivLine, "&2:DivLine", {"Alt+T"}, false},
    {kTablet, nullptr, TabletDirectDiv, "&3:DirectDiv", {"Ctrl+Alt+T"}, false},
    {kTablet, nullptr, TabletDivLineMed, "&4:DivLine(MED)", {"Shift+T"}, false},
    {kTablet, nullptr, TabletDirectDivMed, "&5:DirectDiv(MED)", {"Ctrl+Shift+T"}, false},
    {kTablet, nullptr, TabletPolyLine, "GetPolyLine", {"G"}, false},
    {kTablet, nullptr, TabletRectArea, "GetRectArea", {"R"}, false},
    {kTablet, nullptr, TabletUndo, "&UNDO", {"U"}, false},
    {kTablet, nullptr, TabletClear, "&ALL CLEAR", {}, false},
    {kTablet, nullptr, 0, nullptr, {}, false},
    {kTablet, nullptr, TabletDisplay, "DisplayTablet", {"Shift+D"}, kCheck},
    {kTablet, nullptr, TabletSelectRect, "SelectRect", {"Shift+R"}, kCheck},
    {kTablet, nullptr, LeftClick, "LeftClick", {}, kCheck},
    {kTablet, nullptr, 0, nullptr, {}, false},
    {kTablet, nullptr, EdgesSave, "選択稜線の保存", {}, false},
    {kTablet, nullptr, EdgesLoad, "選択稜線の呼び出し", {}, false},
    {kTablet, nullptr, EdgesKeep, "選択稜線の一時保存", {}, false},
    {kTablet, nullptr, EdgesRecall, "一時保存した選択稜線の呼び出し", {}, false},

    {kHelp, nullptr, OperationHelp, "操作説明(&C)...", {}, false},
    {kHelp, nullptr, AppAbout, "ﾊﾞｰｼﾞｮﾝ情報(&A)...", {}, false},
};

// The one row that stays greyed: the quadrilateral pass over the border, which has no
// handler. The dialogs' rows are the frame's.
constexpr int kNotYetBuilt[] = {QuadrilateralBoundary};

using platform::CommandUi;

// Registers the view's handlers, each run watched by the view: whatever a menu item, bar
// button or accelerator changes in the model makes the document modified, be it through
// a command, a stroke tool or a kernel step of the view's own.
class WatchedRegistry {
  public:
    WatchedRegistry(platform::CommandRegistry& registry, CQortexView& view)
        : registry_(registry), view_(view) {}
    void Register(int id, platform::CommandRegistry::Handler handler,
                  platform::CommandRegistry::Updater updater = nullptr) {
        auto watched = [&view = view_, handler = std::move(handler)] { view.RunWatched(handler); };
        registry_.Register(id, std::move(watched), std::move(updater));
    }

  private:
    platform::CommandRegistry& registry_;
    CQortexView& view_;
};

// Hands the command the current selection and runs it through the view.
int RunWithSelection(CQortexView& view, ktModelingCommand& command) {
    const std::optional<ktElemList> list = view.SelectCommand()->GetSelection();
    command.SetSelection(list ? &*list : nullptr);
    return view.RunCommand(&command, 1, 0, 0);
}

template <class Command, class... Args>
void RunEditAndUpdate(CQortexView& view, bool withSelection, Args&... args) {
    Command command(args...);
    command.Init();
    if (withSelection)
        RunWithSelection(view, command);
    else
        view.RunCommand(&command, 1, 0, 0);
    view.UpdateCommandStates();
}

template <class Command>
void RunHistoryMove(CQortexView& view) {
    view.ResetSelection();
    // The strokes may name faces the step takes away.
    view.Tablet().ClearStrokes();
    Command command;
    command.Init();
    view.RunCommand(&command, 1, 0, 0);
}

bool HasModel() { return zn_World != nullptr && zn_World->CurrentModel() != nullptr; }

// Enabled while the state flag is set.
platform::CommandRegistry::Updater EnabledBy(CQortexView& view, int ktCommandStates::*flag) {
    return [&view, flag](CommandUi& ui) { ui.enabled = view.States().*flag != 0; };
}

platform::CommandRegistry::Updater CheckedBy(int* flag) {
    return [flag](CommandUi& ui) { ui.checked = *flag != 0; };
}

void RunFrame(CQortexView& view, int mode) {
    ktMCmdFrame command;
    if (mode == 0) command.SetScene(&view.Scene());
    command.Init();
    if (mode == 0) {
        RunWithSelection(view, command);
    } else {
        command.SetMode(mode);
        view.RunCommand(&command, 1, 0, 0);
    }
    view.Flags().states.deleteFrame = ktMCmdFrame::HasFrame() ? 1 : 0;
}

// Flips a scene option whose sense is the scene's own.
void ToggleSceneOption(CQortexView& view, int option) {
    view.Scene().SetOption(option, view.Scene().GetOption(option) != 0 ? 0 : 1);
}

void RegisterEdit(WatchedRegistry& r, CQortexView& view) {
    r.Register(
        EditUndo, [&view] { RunHistoryMove<miMCmdUndo>(view); },
        [](CommandUi& ui) { ui.enabled = HasModel() && miMCmdUndo::CanUndo() != 0; });
    r.Register(
        EditRedo, [&view] { RunHistoryMove<miMCmdRedo>(view); },
        [](CommandUi& ui) { ui.enabled = HasModel() && miMCmdRedo::CanRedo() != 0; });
    r.Register(EditCut, [&view] { RunEditAndUpdate<miMCmdCut>(view, true); }, EnabledBy(view, &ktCommandStates::cut));
    r.Register(
        EditCopy, [&view] { RunEditAndUpdate<miMCmdCopy>(view, true); }, EnabledBy(view, &ktCommandStates::copy));
    r.Register(
        EditPaste, [&view] { RunEditAndUpdate<miMCmdPaste>(view, false); },
        [](CommandUi& ui) {
            miMCmdPaste probe;
            probe.Init();
            ui.enabled = miMCmdPaste::CanPaste() != 0;
        });
    r.Register(
        EditClear, [&view] { RunEditAndUpdate<miMCmdClear>(view, true); },
        EnabledBy(view, &ktCommandStates::deleteSelection));
    r.Register(SelectAll, [&view] { view.OnSelectAll(); });

    const int selectIds[] = {SelectShell, SelectFace, SelectEdge, SelectVertex};
    const int toolIds[] = {ToolMove, ToolRotate, ToolZoom, ToolLiftFace};
    static constexpr int ktCommandStates::*kToolFlags[] = {&ktCommandStates::move, &ktCommandStates::rotate,
                                                           &ktCommandStates::zoom, &ktCommandStates::liftFace};
    for (int i = 0; i < 4; ++i) {
        const auto mark = static_cast<std::size_t>(i);
        r.Register(selectIds[i], [&view, i] { view.OnSelectMode(CQortexView::kShell + i); },
                   CheckedBy(&view.Flags().modeMarks[mark]));
        r.Register(
            toolIds[i], [&view, i] { view.OnToolMode(CQortexView::kMove + i); },
            [&view, mark, i](CommandUi& ui) {
                ui.enabled = view.States().*kToolFlags[i] != 0;
                ui.checked = view.Flags().modeMarks[4 + mark] != 0;
            });
    }
}

void RegisterDisplay(WatchedRegistry& r, CQortexView& view) {
    ktViewFlags& f = view.Flags();
    r.Register(
        Wireframe,
        [&view, &f] {
            f.wireframe = f.wireframe != 0 ? 0 : 1;
            f.vertexDisplay = f.wireframe;
            view.Invalidate();
        },
        CheckedBy(&f.wireframe));
    r.Register(
        Shading,
        [&view, &f] {
            f.shading = f.shading != 0 ? 0 : 1;
            view.Invalidate();
        },
        CheckedBy(&f.shading));
    r.Register(
        HiddenLine,
        [&view, &f] {
            f.hiddenLine = f.hiddenLine != 0 ? 0 : 1;
            ToggleSceneOption(view, 4);
            view.Invalidate();
        },
        [&f](CommandUi& ui) {
            ui.enabled = f.wireframe != 0;
            ui.checked = f.hiddenLine != 0;
        });
    r.Register(
        SmoothShading,
        [&view, &f] {
            f.smoothShading = f.smoothShading != 0 ? 0 : 1;
            ToggleSceneOption(view, 2);
            view.Invalidate();
        },
        [&f](CommandUi& ui) {
            ui.enabled = f.shading != 0;
            ui.checked = f.smoothShading != 0;
        });

    const int cameraIds[] = {CameraRotate, CameraZoom, CameraMove};
    for (int i = 0; i < 3; ++i) {
        r.Register(cameraIds[i], [&view, i] { view.OnCameraCommand(CQortexView::kCameraRotate + i); },
                   CheckedBy(&f.cameraMarks[static_cast<std::size_t>(i)]));
    }
    r.Register(CameraFit, [&view] { view.OnFitView(); });
    r.Register(CameraReset, [&view] {
        view.Scene().ResetCamera();
        view.Invalidate();
    });
    r.Register(LeftClick, [&f] { f.leftClick = f.leftClick != 0 ? 0 : 1; }, CheckedBy(&f.leftClick));
}

void RegisterTools(WatchedRegistry& r, CQortexView& view) {
    const int levelIds[] = {RoundNone, RoundSlight, RoundFull};
    for (int level = 0; level < 3; ++level) {
        r.Register(
            levelIds[level],
            [&view, level] {
                ktMCmdRoundEdge command;
                command.Init();
                command.SetLevel(level);
                RunWithSelection(view, command);
            },
            EnabledBy(view, &ktCommandStates::roundingLevel));
    }
    r.Register(
        RoundShell,
        [&view] {
            hcMCmdRoundShell command;
            command.Init();
            RunWithSelection(view, command);
        },
        EnabledBy(view, &ktCommandStates::roundShell));
    r.Register(
        UnroundShell,
        [&view] {
            hcMCmdUnRoundShell command;
            command.Init();
            RunWithSelection(view, command);
        },
        EnabledBy(view, &ktCommandStates::unroundShell));
    const int divideIds[] = {DivideCentreVertex, DivideCentreMidpoint, DivideOffset};
    for (int mode = 1; mode <= 3; ++mode) {
        r.Register(
            divideIds[mode - 1],
            [&view, mode] {
                hcMCmdDivideFace command;
                command.Init();
                command.SetMode(mode);
                RunWithSelection(view, command);
            },
            EnabledBy(view, &ktCommandStates::divideFace));
    }
    r.Register(
        ConnectVertices, [&view] { RunEditAndUpdate<miMCmdCreateEdge>(view, true); },
        EnabledBy(view, &ktCommandStates::connectVertices));
    r.Register(
        DeleteEdgeOrVertex,
        [&view] {
            if (view.Mode() == CQortexView::kEdge)
                RunEditAndUpdate<miMCmdDeleteEdge>(view, true);
            else if (view.Mode() == CQortexView::kVertex)
                RunEditAndUpdate<miMCmdDeleteVertex>(view, true);
            else
                view.UpdateCommandStates();
        },
        EnabledBy(view, &ktCommandStates::deleteEdgeOrVertex));
    r.Register(
        Corner, [&view] { RunEditAndUpdate<miMCmdFillEdge>(view, true); }, EnabledBy(view, &ktCommandStates::corner));
    r.Register(
        ScaleOptimisation, [&view] { RunEditAndUpdate<hlMCmdScaleOptimizer>(view, true, view.Messages()); },
        EnabledBy(view, &ktCommandStates::scaleOptimisation));
}

void RegisterRemesh(WatchedRegistry& r, CQortexView& view) {
    r.Register(
        EdgeCollapse, [&view] { RunEditAndUpdate<hlMCmdECollapse>(view, true, view.Messages()); },
        EnabledBy(view, &ktCommandStates::edgeCollapse));
    r.Register(
        Quadrilateral, [&view] { RunEditAndUpdate<awMCmdQuadrilateral>(view, true); },
        EnabledBy(view, &ktCommandStates::quadrilateral));
}

void RegisterLayout(WatchedRegistry& r, CQortexView& view) {
    r.Register(CreateFrame, [&view] { RunFrame(view, 0); }, EnabledBy(view, &ktCommandStates::createFrame));
    r.Register(DeleteFrame, [&view] { RunFrame(view, 1); }, EnabledBy(view, &ktCommandStates::deleteFrame));
    r.Register(
        AlignShell,
        [&view] {
            hcMCmdAlignShell command;
            command.Init();
            RunWithSelection(view, command);
        },
        EnabledBy(view, &ktCommandStates::align));
    r.Register(
        SeparateShell, [&view] { view.OnSeparateShell(); },
        [&view](CommandUi& ui) { ui.enabled = view.Flags().modeMarks[CQortexView::kEdge] != 0; });
}

void RegisterTablet(WatchedRegistry& r, CQortexView& view) {
    ktTabletState& t = view.Tablet();
    const auto edgeMode = [&view] { return view.Mode() == CQortexView::kEdge; };
    const auto samples = [&t, edgeMode](CommandUi& ui) { ui.enabled = !t.samples.empty() && edgeMode(); };
    const auto strokes = [&t, edgeMode](CommandUi& ui) { ui.enabled = !t.strokes.empty() && edgeMode(); };
    const auto stored = [&t](CommandUi& ui) { ui.enabled = !t.lengths.empty(); };
    const auto inEdgeMode = [edgeMode](CommandUi& ui) { ui.enabled = edgeMode(); };
    r.Register(TabletPoints, [&view] { view.OnTabletPoints(); }, [&t](CommandUi& ui) { ui.enabled = !t.samples.empty(); });
    r.Register(TabletDivLine, [&view] { view.OnTabletDivLine(1); }, strokes);
    r.Register(TabletDirectDiv, [&view] { view.OnTabletDirectDiv(); }, samples);
    r.Register(TabletDivLineMed, [&view] { view.OnTabletDivLineMed(); }, strokes);
    r.Register(TabletDirectDivMed, [&view] { view.OnTabletDirectDivMed(); }, samples);
    r.Register(
        TabletPolyLine, [&view] { view.OnTabletPolyLine(); },
        [&t, edgeMode](CommandUi& ui) { ui.enabled = (!t.samples.empty() || !t.strokes.empty()) && edgeMode(); });
    r.Register(TabletRectArea, [&view] { view.OnTabletRectArea(); }, [&t](CommandUi& ui) { ui.enabled = t.rectangleMode != 0; });
    r.Register(TabletUndo, [&view] { view.OnTabletUndo(); }, stored);
    r.Register(TabletClear, [&view] { view.OnTabletClear(); }, stored);
    r.Register(TabletDisplay, [&view] { view.OnTabletDisplay(); }, CheckedBy(&t.displayTablet));
    r.Register(TabletSelectRect, [&view] { view.OnTabletSelectRect(); }, CheckedBy(&t.rectangleMode));
    r.Register(ConnectedEdge, [&view] { view.OnConnectedEdge(); }, inEdgeMode);
    r.Register(EdgesSave, [&view] { view.OnEdgesSave(); }, inEdgeMode);
    r.Register(EdgesLoad, [&view] { view.OnEdgesLoad(); }, inEdgeMode);
    r.Register(EdgesKeep, [&view] { view.OnEdgesKeep(); }, inEdgeMode);
    r.Register(
        EdgesRecall, [&view] { view.OnEdgesRecall(); },
        [&view, edgeMode](CommandUi& ui) { ui.enabled = edgeMode() && !view.KeptEdges().empty(); });
}

}  // namespace

std::span<const ktMenuRow> ktMenuRows() { return kRows; }

void ktRegisterViewCommands(platform::CommandRegistry& registry, CQortexView& view) {
    WatchedRegistry watched(registry, view);
    RegisterEdit(watched, view);
    RegisterDisplay(watched, view);
    RegisterTools(watched, view);
    RegisterRemesh(watched, view);
    RegisterLayout(watched, view);
    RegisterTablet(watched, view);
    for (int id : kNotYetBuilt) registry.Register(id, [] {}, [](CommandUi& ui) { ui.enabled = false; });
}
