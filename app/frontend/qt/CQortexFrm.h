// The main frame: the menu bar built from the menu table, the standard and operation bars,
// the status bar (the message pane, the open file's note while it has one, and the key
// pane) and the GL view in the middle.
#pragma once

#include <QMainWindow>
#include <array>
#include <map>
#include <set>
#include <vector>

#include "CommandRegistry.h"
#include "KeyState.h"
#include "ktMenuTable.h"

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


// The status bar's key pane and the size its text is measured by.
inline constexpr const char* kKeyPaneSizeText = "SHIFT ｷｰ";
// The words every status pane is as tall as: kanji, kana of both widths, Latin and digits.
inline constexpr const char* kStatusSizeText = "読み飛ばしたノード ×3 ｷｰ Ag";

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
    // The note of the file just read, in the note pane for as long as the file is open;
    // an empty note hides the pane. The message pane keeps its own text.
    void ShowReadNote(const QString& note);
    // The normal (enabled) or dimmed image of one of the four tool buttons.
    void SetToolButtonImage(int id, bool enabled);
    void OnToggleOperationBar();
    // The application's About command: the About box, modal.
    void OnAppAbout();
    // The key pane shows the held constraint key.
    void UpdateKeyPane();

    ktGlWidget* View() { return view_; }
    QToolBar* StandardBar() { return standardBar_; }
    QToolBar* OperationBar() { return operationBar_; }
    QLabel* MessagePane() { return messagePane_; }
    QLabel* NotePane() { return notePane_; }
    QLabel* KeyPane() { return keyPane_; }
    // The menu action of the id; null when no menu holds it.
    QAction* MenuAction(int id) const;
    // The toolbar action of the id; null when no bar holds it.
    QAction* ToolAction(int id) const;

  protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    QAction* AddMenuCommand(QMenu* menu, int id, const char* label);
    QToolBar* MakeBar(const char* name, const std::vector<int>& buttons,
                      QPixmap (*image)(int));
    void BuildMenus();
    void BuildStatusBar();
    void RegisterCommands();
    // The view's tool dialogs, opened from the menus.
    void RegisterDialogCommands();
    // The four tool buttons dim while their tools are off.
    void UpdateToolButtonImages();
    void UpdateRecentMenu();
    void UpdateTitle();
    // The wait cursor and the window's pending paints brought to the screen before a long
    // file command holds the event loop.
    void ShowBeforeLongCommand();

    CQortexApp& app_;
    CQortexDoc& doc_;
    platform::FileDialogs& dialogs_;
    platform::RecentFiles& recent_;
    platform::KeyState& keys_;
    platform::CommandRegistry commands_;
    std::map<int, QAction*> menuActions_;
    std::map<int, QAction*> toolActions_;
    std::vector<QAction*> recentActions_;
    // Every key of the accelerator table, as text.
    std::set<QString> accelerators_;
    QAction* recentPlaceholder_ = nullptr;
    ktGlWidget* view_ = nullptr;
    QToolBar* standardBar_ = nullptr;
    QToolBar* operationBar_ = nullptr;
    QLabel* messagePane_ = nullptr;
    QLabel* notePane_ = nullptr;
    QLabel* keyPane_ = nullptr;
    // The image state last given to the move, rotate, zoom and lift-face buttons; -1 none.
    std::array<int, 4> toolImageState_ = {-1, -1, -1, -1};
};
