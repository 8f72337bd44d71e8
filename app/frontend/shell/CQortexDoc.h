// The single document: it holds no model of its own (the model lives in the kernel world)
// and turns New, Open and Save into command runs, keeping the title, the path, the
// modified flag and the recent files as a desktop document does.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "RecentFiles.h"
#include "Roles.h"

class ktCommand;
class ktModelingCommand;
class ktScene;

// The window title's tail and the name of a document that was never saved.
inline constexpr const char* kAppTitle = "Velmor Modeler";
inline constexpr const char* kUntitled = "無題";

// The dialogs' filters come from the table of formats (ktFormatTable.h).
inline constexpr const char* kDefaultSuffix = "dmd";

struct ktDocumentRoles {
    platform::MessageSink& messages;
    platform::WaitCursor& wait;
    platform::FileDialogs& dialogs;
    platform::RecentFiles& recent;
};

class CQortexDoc {
  public:
    explicit CQortexDoc(ktDocumentRoles roles);
    virtual ~CQortexDoc() = default;
    CQortexDoc(const CQortexDoc&) = delete;
    CQortexDoc& operator=(const CQortexDoc&) = delete;

    // Set by the view when its window exists; never owned here.
    void SetSelectCommand(ktCommand* command) { m_pSelectCommand = command; }
    void SetScene(ktScene* scene) { m_pScene = scene; }
    ktCommand* GetSelectCommand() const { return m_pSelectCommand; }

    // After a successful New or Open: the view resets its selections there.
    void SetModelReplacedHook(std::function<void()> hook) { modelReplaced_ = std::move(hook); }
    // After the title or the modified flag changed.
    void SetTitleChangedHook(std::function<void()> hook) { titleChanged_ = std::move(hook); }
    // After a command asked the scene for a redraw: the view repaints.
    void SetRedrawHook(std::function<void()> hook) { redraw_ = std::move(hook); }
    // Before New, Open, Save, Save As and the save prompt: the view ends what is under way
    // in the model (a drag inside its step), so they read and replace a settled model.
    void SetCommandStartHook(std::function<void()> hook) { commandStart_ = std::move(hook); }
    // The status bar's note of the file read: what an Open stepped over in it; empty after a
    // New and after an Open that stepped over nothing, so that no note outlives its file.
    void SetStatusTextHook(std::function<void(const std::string&)> hook) { statusText_ = std::move(hook); }
    // Once the wait cursor is up and before a file command runs: a read or a write holds the
    // event loop for as long as it takes, so the window brings the cursor and its painting
    // (of what a closed dialog uncovered, say) to the screen first.
    void SetLongCommandHook(std::function<void()> hook) { longCommand_ = std::move(hook); }

    // ---- the document's own steps: command runs ----
    virtual bool OnNewDocument();
    virtual bool OnOpenDocument(const std::string& path);
    virtual bool OnSaveDocument(const std::string& path);

    // ---- the user's commands ----
    // New after the save prompt; false when cancelled or failed.
    bool FileNew();
    // Open of the path after the save prompt: on success the path, the title and the
    // recent files follow it; on failure nothing of the document changes.
    bool OpenDocumentFile(const std::string& path);
    // Save to the document's path; with no path yet, Save As. When the save would lose
    // what the read of the file left out, or leave shells of the model out of the file
    // (curve shells in KWF version 1), the prompt asks first, naming them: Save As (its
    // default, which leaves the file as it is), save over it, or cancel.
    bool FileSave();
    // The save dialog, then Save to the chosen path; on success the title, the path and
    // the recent files follow it, on failure or cancel nothing changes. A chosen format
    // that would leave shells out asks first, as Save does, and so does the document's
    // own file chosen again (by any name) when its read left part of it out; the Save As
    // answer opens the dialog again.
    bool OnFileSaveAs();
    // The prompt before the document is dropped: true when the caller may go on (saved,
    // discarded, or nothing to save), false when the user cancelled or saving failed.
    bool SaveModified();

    const std::string& GetTitle() const { return title_; }
    const std::string& GetPathName() const { return path_; }
    bool IsModified() const { return modified_; }
    // What a save over the document's file would lose from it (ktLeftOutText): set by the
    // Open that read the file, kept through edits, Undo and inserts, which bring none of it
    // back, and emptied once the file no longer holds it, by New, a save over it, and Save
    // As to a file of its own.
    const std::string& LostOnSave() const { return lostOnSave_; }
    void SetModifiedFlag(bool modified);
    // "<title> - Velmor Modeler".
    std::string WindowTitle() const;

  protected:
    // The stop-icon box with the status text of a failed command, and the detail (why it
    // failed) under it when there is one.
    void ReportStatus(int status, const std::string& detail = {});

    ktDocumentRoles roles_;
    ktCommand* m_pSelectCommand = nullptr;
    ktScene* m_pScene = nullptr;

  private:
    // Runs the initialised command under the wait cursor; a failure shows its status
    // text. On success the scene is asked for a redraw of the kind when the command
    // changed the model, or always. detail, when given, is read after the run for the
    // failure box.
    bool RunFileCommand(ktModelingCommand& command, int redrawKind, bool always,
                        const std::string* detail = nullptr);
    // Asks before a save to path that would lose nodes of the file read (lost) or shells
    // its format cannot hold (leftOut), where there are any. Nothing when the save is to go
    // on; otherwise what the save returns: false when cancelled, or the answer of the Save
    // As the user chose instead.
    std::optional<bool> AskBeforeSave(const std::string& path, const std::string& lost,
                                      const std::string& leftOut);
    // Whether path names the document's file, by whatever name: both exist and are one.
    bool IsDocumentFile(const std::string& path) const;
    void SetPathName(const std::string& path);
    void RequestRedraw(int kind);
    void TitleChanged();
    void CommandStart();

    std::string title_ = kUntitled;
    std::string path_;
    bool modified_ = false;
    std::string lostOnSave_;
    std::function<void()> modelReplaced_;
    std::function<void()> titleChanged_;
    std::function<void()> redraw_;
    std::function<void()> commandStart_;
    std::function<void(const std::string&)> statusText_;
    std::function<void()> longCommand_;
};
