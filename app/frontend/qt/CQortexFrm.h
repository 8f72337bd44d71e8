// The main frame: the File menu and the toolbar toggles, the standard and operation bars,
// the two-pane status bar and the GL view in the middle.
#pragma once

#include <QMainWindow>
#include <map>
#include <vector>

#include "CommandRegistry.h"
#include "KeyState.h"

class CQortexApp;
class CQortexDoc;
class QAction;
class QLabel;
class QMenu;
class QToolBar;
class ktGlWidget;
namespace platform {
class FileDialogs;
class MessageSink;
class RecentFiles;
class WaitCursor;
}  // namespace platform

// Command ids of the menus and bars.
namespace ktCmd {
inline constexpr int FileNew = 57600;
inline constexpr int FileOpen = 57601;
inline constexpr int FileSave = 57603;
inline constexpr int FileSaveAs = 57604;
inline constexpr int FileMru1 = 57616;
inline constexpr int AppExit = 57665;
inline constexpr int ViewToolBar = 59392;
inline constexpr int ViewStatusBar = 59393;
inline constexpr int ViewOperationBar = 32800;
inline constexpr int SelectShell = 32779;
inline constexpr int SelectFace = 32780;
inline constexpr int SelectEdge = 32781;
inline constexpr int SelectVertex = 32782;
inline constexpr int ToolMove = 32815;
inline constexpr int ToolZoom = 32816;
inline constexpr int ToolRotate = 32817;
inline constexpr int ToolLiftFace = 32818;
inline constexpr int CameraRotate = 32771;
inline constexpr int CameraZoom = 32772;
inline constexpr int CameraMove = 32773;
inline constexpr int CameraFit = 32774;
}  // namespace ktCmd

// The status bar's key pane and the size its text is measured by.
inline constexpr const char* kKeyPaneSizeText = "SHIFT ｷｰ";

class CQortexFrm : public QMainWindow {
  public:
    CQortexFrm(CQortexApp& app, CQortexDoc& doc, platform::FileDialogs& dialogs,
               platform::RecentFiles& recent, platform::KeyState& keys,
               platform::MessageSink& messages, platform::WaitCursor& wait);
    ~CQortexFrm() override;

    // The handlers and enable rules of every command id; the view adds its own.
    platform::CommandRegistry& Commands() { return commands_; }
    // Runs the id through the registry and refreshes the command states.
    bool RunCommand(int id);
    // Gives every menu and toolbar action the state its update handler finds.
    void UpdateCommandUi();

    void SetStatusText(const QString& text);
    // The normal (enabled) or dimmed image of one of the four tool buttons.
    void SetToolButtonImage(int id, bool enabled);
    void OnToggleOperationBar();
    // The key pane shows the held constraint key.
    void UpdateKeyPane();

    ktGlWidget* View() { return view_; }
    QToolBar* StandardBar() { return standardBar_; }
    QToolBar* OperationBar() { return operationBar_; }
    QLabel* MessagePane() { return messagePane_; }
    QLabel* KeyPane() { return keyPane_; }
    // The menu action of the id; null when no menu holds it.
    QAction* MenuAction(int id) const;
    // The toolbar action of the id; null when no bar holds it.
    QAction* ToolAction(int id) const;

  protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    QAction* AddMenuCommand(QMenu* menu, int id, const char* label, const QKeySequence& keys = {});
    QToolBar* MakeBar(const char* name, const std::vector<int>& buttons,
                      QPixmap (*image)(int));
    void BuildMenus();
    void BuildStatusBar();
    void RegisterCommands();
    // The operation bar's mode switches and fit, run by the view.
    void RegisterViewCommands();
    void UpdateRecentMenu();
    void UpdateTitle();

    CQortexApp& app_;
    CQortexDoc& doc_;
    platform::FileDialogs& dialogs_;
    platform::RecentFiles& recent_;
    platform::KeyState& keys_;
    platform::CommandRegistry commands_;
    std::map<int, QAction*> menuActions_;
    std::map<int, QAction*> toolActions_;
    std::vector<QAction*> recentActions_;
    QAction* recentPlaceholder_ = nullptr;
    ktGlWidget* view_ = nullptr;
    QToolBar* standardBar_ = nullptr;
    QToolBar* operationBar_ = nullptr;
    QLabel* messagePane_ = nullptr;
    QLabel* keyPane_ = nullptr;
};
