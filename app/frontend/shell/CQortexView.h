// The one view of the document: the scene, the eleven persistent commands the mouse
// drives, the selection mode and the execute routine every menu command runs through.
// Plain C++: the window, the frame, message boxes, the wait cursor and the held keys are
// reached through roles, so tests drive the view without a window.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>

#include "KeyState.h"
#include "Roles.h"
#include "ktModelingCommand.h"
#include "ktScene.h"
#include "ktSelectCommand.h"
#include "ktTablet.h"
#include "ktViewCommand.h"

class CQortexDoc;
class GlSurface;

// What the view asks of the window it lives in.
class ktViewWindow {
  public:
    virtual ~ktViewWindow() = default;
    // The frame's message pane.
    virtual void SetStatusText(const char* text) = 0;
    // Paint again soon.
    virtual void Invalidate() = 0;
    // The check marks or the command states changed: menus and bars look again.
    virtual void CommandStatesChanged() {}
};

struct ktViewRoles {
    platform::MessageSink& messages;
    platform::WaitCursor& wait;
    platform::KeyState& keys;
    ktViewWindow& window;
};

// The commands whose enable state follows the selection; all 0 until first computed.
struct ktCommandStates {
    int move = 0;
    int rotate = 0;
    int zoom = 0;
    int liftFace = 0;
    int divideFace = 0;
    int roundShell = 0;
    int unroundShell = 0;
    int deleteSelection = 0;
    int cut = 0;
    int copy = 0;
    int divideEdge = 0;
    int connectVertices = 0;
    int corner = 0;
    int createFrame = 0;
    int deleteFrame = 0;
    int align = 0;
    int deleteEdgeOrVertex = 0;
    int roundingLevel = 0;
    int edgeCollapse = 0;
    int reduction = 0;
    int scaleOptimisation = 0;
    int setPrecision = 0;
    int remodel = 0;
    int characterInput = 0;
    int quadrilateral = 0;
    bool operator==(const ktCommandStates&) const = default;
};

// The flags the menus show, kept with the view since there is one view per process.
struct ktViewFlags {
    int wireframe = 1;
    int shading = 1;
    int vertexDisplay = 1;
    int hiddenLine = 1;
    int smoothShading = 0;
    // By mode: shell, face, edge, vertex selection, then the move, rotate, zoom and
    // lift-face tools. At most one is set.
    std::array<int, 8> modeMarks = {1, 0, 0, 0, 0, 0, 0, 0};
    // Rotate, zoom, move.
    std::array<int, 3> cameraMarks = {1, 0, 0};
    // Left clicks reach the view only while this is on.
    int leftClick = 1;
    ktCommandStates states;
};

class CQortexView {
  public:
    // Modes: 0 to 3 shell, face, edge and vertex selection; 4 to 7 the move, rotate, zoom
    // and lift-face tools.
    enum Mode { kShell, kFace, kEdge, kVertex, kMove, kRotate, kZoom, kLiftFace };
    enum Camera { kCameraRotate, kCameraZoom, kCameraMove };

    // The eleven persistent commands. Selection and camera slots left null get the
    // standard commands; tool slots left null stay empty, and their modes do nothing.
    struct Commands {
        std::unique_ptr<ktViewCommand> rotateView, moveView, zoomView;
        std::unique_ptr<ktSelectCommand> faceSelect, edgeSelect, vertexSelect, shellSelect;
        std::unique_ptr<ktModelingCommand> moveTool, rotateTool, zoomTool, liftFaceTool;
    };

    // Hands the scene and the shell selection to the document.
    CQortexView(CQortexDoc& doc, ktViewRoles roles, Commands commands = {});
    ~CQortexView();
    CQortexView(const CQortexView&) = delete;
    CQortexView& operator=(const CQortexView&) = delete;

    // ---- the window's life ----
    // The surface's context exists: the scene draws on it from now on.
    void OnCreate(GlSurface* surface);
    // The context is about to go and is current: the scene lets go of its GL objects.
    // Does nothing when there is nothing to release.
    void OnDestroy();
    // Client size in device pixels.
    void OnSize(int width, int height);
    void OnDraw();

    // ---- the mouse, in device pixels of the client area, y downwards ----
    void OnLButtonDown(int x, int y);
    void OnLButtonUp(int x, int y);
    void OnRButtonDown(int x, int y);
    void OnRButtonUp(int x, int y);
    void OnMouseMove(int x, int y, bool leftDown, bool rightDown);

    // ---- commands ----
    // Runs the command (Execute with the flag, else the release of its drag at x, y) under
    // the wait cursor. A failure shows its status text and changes nothing else; success
    // makes the command's result the selection, asks for a redraw and marks the document
    // modified. Returns the command's result; 2 when it threw. A command to execute ends a
    // running tool drag first.
    int RunCommand(ktModelingCommand* command, int execute, int x, int y);
    // Runs an action of the user's that may reach the model (a menu command, a key, a
    // dialog's button): when the model changed in it, the document is modified, whatever
    // did the change. An action that only selects leaves the document as it was.
    void RunWatched(const std::function<void()>& action);
    // Whatever arrives while a tool drag holds the model inside its step (a command, a
    // mode change, a new press, the loss of the pointer) ends the drag first, by the
    // tool's cancel: what the drag did stays as one closed step, selected, redrawn and
    // marking the document modified, as a release would leave it. The release that may
    // still come clicks nothing. Does nothing while no tool drag runs.
    void EndToolDrag();
    void ResetSelection();
    void UpdateCommandStates();
    void OnSelectMode(int mode);
    void OnToolMode(int mode);
    void OnCameraCommand(int camera);
    void OnFitView();

    // ---- menu and key handlers of their own (CQortexViewMenus.cpp) ----
    // Windows-style key codes: letters and digits are their upper-case characters.
    static constexpr int kKeyShift = 0x10;
    static constexpr int kKeySpace = 0x20;
    // The hidden functions unlock after this sequence, typed in a row.
    static constexpr const char* kUnlockKeys = "MIBELO";
    static constexpr int kUnlocked = 7;
    void OnSelectAll();
    // Cuts the shells apart along the selected edges, in edge selection only.
    void OnSeparateShell();
    void OnKeyDown(int key);
    int UnlockProgress() const { return m_nUnlockProgress; }
    // Moves and scales the shells together so that their box fits a cube of the size,
    // centred on the z axis and standing on z = 0. One undo step.
    void FitShellsToBox(const ktElemList* shells, double size);
    // Adds mirror images of the shells about the plane of the temporary frame (or of the
    // world) whose normal is the axis of the key 'X', 'Y' or 'Z'. One undo step.
    void MirrorShells(const ktElemList* shells, int key);
    // Closes the current model's open history step, if there is one.
    static void CloseOpenStep();
    void Invalidate() { roles_.window.Invalidate(); }
    // Where the view's message boxes go; the commands it runs report there too.
    platform::MessageSink& Messages() { return roles_.messages; }
    ktSelectCommand* ShellSelectCommand() const { return commands_.shellSelect.get(); }

    // ---- the pen and the stroke tools (CQortexViewTablet.cpp) ----
    // Pen reports from the input reach the view from now on.
    void AttachTablet(platform::TabletInput& input);
    void OnTabletPacket(const platform::TabletPacket& packet);
    ktTabletState& Tablet() { return tablet_; }
    const std::vector<int>& KeptEdges() const { return m_keptEdges; }
    void OnTabletPoints();
    // Divide 1 pulls the mesh onto the strokes, 0 only selects the path.
    void OnTabletDivLine(int divide);
    void OnTabletDirectDiv();
    void OnTabletDivLineMed();
    void OnTabletDirectDivMed();
    void OnTabletPolyLine();
    void OnTabletRectArea();
    void OnTabletUndo();
    void OnTabletClear();
    void OnTabletDisplay();
    void OnTabletSelectRect();
    void OnConnectedEdge();
    void OnEdgesSave();
    void OnEdgesLoad();
    void OnEdgesKeep();
    void OnEdgesRecall();

    ktScene& Scene() { return scene_; }
    int Mode() const { return m_nMode; }
    int DragFlags() const { return m_nDragFlags; }
    ktViewFlags& Flags() { return flags_; }
    const ktCommandStates& States() const { return flags_.states; }
    ktSelectCommand* SelectCommand() const { return m_pSelectCommand; }
    ktViewCommand* ViewCommand() const { return m_pViewCommand; }
    ktModelingCommand* Tool() const { return m_pTool; }
    ktSelectCommand* SelectCommandOf(int mode) const;
    ktModelingCommand* ToolOf(int mode) const;

  private:
    // How a command is run: its Execute, the release of its drag, the cancel of its drag.
    enum class Call { kExecute, kRelease, kCancel };
    // The execute routine behind RunCommand, for each way a command ends, watched.
    int Run(ktModelingCommand* command, Call call, int x, int y);
    int RunCommandObject(ktModelingCommand* command, Call call, int x, int y);
    // The tool's drag ends by its release at x, y or by its cancel.
    void FinishToolDrag(Call call, int x, int y);
    // Constraint flags from the held keys: the first held of X, Y, Z, Shift wins.
    int ConstraintFlags();
    void ShowStatus(const ktCommand* command);
    // The status text of the command that takes the left button in this mode.
    void ShowModeStatus();
    void SetModeMark(int mode);
    // After New or Open no selection may name an element of the model that went.
    void ModelReplaced();
    // Runs a kernel edit that no command object guards inside a step of its own; a kernel
    // failure takes the step back and is reported.
    void RunKernelStep(const std::function<void()>& work);
    // The stroke marks over the frame: the 3D strokes, the samples, the pen, the rectangle.
    void DrawTabletMarks();
    // The list becomes the edge selection; the tool's failure is shown instead.
    void TakeEdgeResult(int status, const ktModelingCommand& command, const ktElemList& result);

    CQortexDoc& doc_;
    ktViewRoles roles_;
    ktScene scene_;
    ktViewFlags flags_;
    int m_nDragFlags = 0;
    std::unique_ptr<ktAxesDrawable> m_pAxesDrawable;
    std::unique_ptr<ktGridDrawable> m_pGridDrawable;
    Commands commands_;
    ktSelectCommand* m_pSelectCommand = nullptr;
    ktViewCommand* m_pViewCommand = nullptr;
    ktModelingCommand* m_pTool = nullptr;
    int m_nMode = kShell;
    // The command that took the left press, until its release or the end of its drag.
    ktCommand* m_pLeftPress = nullptr;
    std::optional<ktElemList> m_pTempList;
    signed char m_nUnlockProgress = 0;
    ktTabletState tablet_;
    // Edge ids: the edges may go before they are recalled.
    std::vector<int> m_keptEdges;
};
