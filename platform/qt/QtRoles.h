// The platform roles over Qt 6 widgets.
#pragma once

#include <QString>
#include <functional>

#include "KeyState.h"
#include "Roles.h"

class QObject;
class QEvent;
class QWidget;

namespace platform {

QString ToQt(const std::string& text);
std::string FromQt(const QString& text);

// Message boxes captioned with the application's name, owned by the main window once
// there is one.
class QtMessageSink : public MessageSink {
  public:
    void SetOwner(QWidget* owner) { owner_ = owner; }
    void Show(const std::string& text, MessageIcon icon) override;
    // The detail as the box's informative text, under its main text.
    void ShowDetailed(const std::string& text, const std::string& detail, MessageIcon icon) override;
    SaveChoice AskSave(const std::string& documentName) override;
    // The warning box with the names under its text; its default button saves under
    // another name, and Escape cancels.
    OverwriteChoice AskOverwrite(const std::string& documentName, const std::string& lost,
                                 const std::string& leftOut) override;

  private:
    QWidget* owner_ = nullptr;
};

class QtWaitCursor : public WaitCursor {
  public:
    void Begin() override;
    void End() override;
};

class QtFileDialogs : public FileDialogs {
  public:
    void SetOwner(QWidget* owner) { owner_ = owner; }
    std::optional<std::string> AskOpenPath(const std::vector<std::string>& filters,
                                           const std::string& defaultSuffix) override;
    std::optional<std::string> AskSavePath(const std::string& initialName,
                                           const std::vector<std::string>& filters,
                                           const std::string& defaultSuffix) override;

  private:
    QWidget* owner_ = nullptr;
};

// The recent files in the user's settings of the organisation and application given.
class QtRecentFileStore : public RecentFileStore {
  public:
    QtRecentFileStore(const char* organization, const char* application);
    std::vector<std::string> Load() override;
    void Store(const std::vector<std::string>& paths) override;

  private:
    QString organization_;
    QString application_;
};

// Any stylus, airbrush or puck among the input devices Qt knows.
class QtTabletProbe : public TabletProbe {
  public:
    bool HasTablet() override;
};

// Feeds the key state from the application's key and mouse events and clears it when
// the application loses the focus; changed runs after every change.
class QtKeyStateFilter {
  public:
    QtKeyStateFilter(KeyState& state, std::function<void()> changed);
    ~QtKeyStateFilter();
    QtKeyStateFilter(const QtKeyStateFilter&) = delete;
    QtKeyStateFilter& operator=(const QtKeyStateFilter&) = delete;
    // True when the event changed the state.
    bool Take(const QEvent* event);

  private:
    KeyState& state_;
    std::function<void()> changed_;
    QObject* filter_ = nullptr;
};

}  // namespace platform
