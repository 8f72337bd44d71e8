// The services the front end asks of the window system, each a small interface named for
// its role, so that the document, the application and the view run headless in tests.
// The Qt implementations live in platform/qt.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform {

enum class MessageIcon { Stop, Warning, Information };
enum class SaveChoice { Save, Discard, Cancel };
enum class OverwriteChoice { SaveAs, Overwrite, Cancel };

// Message boxes: the only way the front end talks to the user in words.
class MessageSink {
  public:
    virtual ~MessageSink() = default;
    virtual void Show(const std::string& text, MessageIcon icon) = 0;
    // The box with a detail under its text: what the failure was, say. An empty detail
    // shows the text alone; a sink with no place for one shows it under the text.
    virtual void ShowDetailed(const std::string& text, const std::string& detail, MessageIcon icon) {
        Show(detail.empty() ? text : text + "\n\n" + detail, icon);
    }
    // Asks whether the changes to the named document are to be saved.
    virtual SaveChoice AskSave(const std::string& documentName) = 0;
    // Asks before a save to the named file that would lose from it what lost names (what
    // the read of the file left out), or leave out of it the shells of the model leftOut
    // names (which its format cannot hold), or both; either may be empty: save under
    // another name (the default, which leaves the file as it is), save over it, or cancel.
    virtual OverwriteChoice AskOverwrite(const std::string& documentName, const std::string& lost,
                                         const std::string& leftOut) = 0;
};

// The busy cursor around a command run. Calls nest.
class WaitCursor {
  public:
    virtual ~WaitCursor() = default;
    virtual void Begin() = 0;
    virtual void End() = 0;
};

// Ends the wait cursor on every path out of a scope.
class WaitCursorScope {
  public:
    explicit WaitCursorScope(WaitCursor& cursor) : cursor_(cursor) { cursor_.Begin(); }
    ~WaitCursorScope() { cursor_.End(); }
    WaitCursorScope(const WaitCursorScope&) = delete;
    WaitCursorScope& operator=(const WaitCursorScope&) = delete;

  private:
    WaitCursor& cursor_;
};

// Open and save dialogs. Filters are in Qt form ("Text (*.a *.b)"); nothing chosen gives
// no path.
class FileDialogs {
  public:
    virtual ~FileDialogs() = default;
    virtual std::optional<std::string> AskOpenPath(const std::vector<std::string>& filters,
                                                   const std::string& defaultSuffix) = 0;
    virtual std::optional<std::string> AskSavePath(const std::string& initialName,
                                                   const std::vector<std::string>& filters,
                                                   const std::string& defaultSuffix) = 0;
};

// Where the recently used file list persists between runs.
class RecentFileStore {
  public:
    virtual ~RecentFileStore() = default;
    virtual std::vector<std::string> Load() = 0;
    virtual void Store(const std::vector<std::string>& paths) = 0;
};

// Whether a pen tablet is attached. No tablet is no error.
class TabletProbe {
  public:
    virtual ~TabletProbe() = default;
    virtual bool HasTablet() = 0;
};

// One pen report: x and y normalised to the whole desktop as 0 to 10000 with y upwards,
// pressure 0 (lifted) to 1023, and the receiving window's client rectangle in screen
// device pixels at the time of the report.
struct TabletPacket {
    int x = 0;
    int y = 0;
    int pressure = 0;
    int windowLeft = 0;
    int windowTop = 0;
    int windowWidth = 0;
    int windowHeight = 0;
};

// Where pen reports come from. Without a pen nothing is ever delivered. The window system
// target feeds it from its tablet events; tests deliver packets themselves.
class TabletInput {
  public:
    using Listener = std::function<void(const TabletPacket&)>;
    virtual ~TabletInput() = default;
    // One listener at a time; an empty one stops the reports.
    void Listen(Listener listener) { listener_ = std::move(listener); }
    void Deliver(const TabletPacket& packet) {
        if (listener_) listener_(packet);
    }

  private:
    Listener listener_;
};

}  // namespace platform
