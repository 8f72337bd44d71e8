// Platform roles for tests: message boxes that record and answer as told, dialogs that
// hand back a prepared path, recent files kept in memory, a tablet that is or is not
// there.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "KeyState.h"
#include "RecentFiles.h"
#include "Roles.h"

namespace fakeroles {

class Messages : public platform::MessageSink {
  public:
    struct Shown {
        std::string text;
        platform::MessageIcon icon;
        std::string detail;
    };
    void Show(const std::string& text, platform::MessageIcon icon) override { shown.push_back({text, icon, {}}); }
    void ShowDetailed(const std::string& text, const std::string& detail, platform::MessageIcon icon) override {
        shown.push_back({text, icon, detail});
    }
    platform::SaveChoice AskSave(const std::string& name) override {
        asked.push_back(name);
        return answer;
    }
    platform::OverwriteChoice AskOverwrite(const std::string& name, const std::string& lost,
                                           const std::string& leftOut) override {
        askedOverwrite.push_back({name, lost});
        askedLeftOut.push_back(leftOut);
        return overwriteAnswer;
    }
    std::vector<Shown> shown;
    std::vector<std::string> asked;
    platform::SaveChoice answer = platform::SaveChoice::Cancel;
    struct Overwrite {
        std::string name;
        std::string lost;
        bool operator==(const Overwrite&) const = default;
    };
    std::vector<Overwrite> askedOverwrite;
    // The shells each of those questions named as left out of the file, in step with them.
    std::vector<std::string> askedLeftOut;
    // As the real box's default button.
    platform::OverwriteChoice overwriteAnswer = platform::OverwriteChoice::SaveAs;
};

class Wait : public platform::WaitCursor {
  public:
    void Begin() override { ++depth; ++begun; }
    void End() override { --depth; }
    int depth = 0;
    int begun = 0;
};

class Dialogs : public platform::FileDialogs {
  public:
    std::optional<std::string> AskOpenPath(const std::vector<std::string>& filters,
                                           const std::string&) override {
        lastFilters = filters;
        // A real dialog is closed by now; what it left on the screen is the window's to mend.
        if (beforeOpenReturns) beforeOpenReturns();
        return openPath;
    }
    std::optional<std::string> AskSavePath(const std::string& initialName,
                                           const std::vector<std::string>& filters,
                                           const std::string&) override {
        lastInitialName = initialName;
        lastFilters = filters;
        return savePath;
    }
    std::optional<std::string> openPath;
    std::function<void()> beforeOpenReturns;
    std::optional<std::string> savePath;
    std::string lastInitialName;
    std::vector<std::string> lastFilters;
};

class RecentStore : public platform::RecentFileStore {
  public:
    std::vector<std::string> Load() override { return stored; }
    void Store(const std::vector<std::string>& paths) override { stored = paths; }
    std::vector<std::string> stored;
};

class Tablet : public platform::TabletProbe {
  public:
    explicit Tablet(bool present = false) : present_(present) {}
    bool HasTablet() override { return present_; }

  private:
    bool present_;
};

// The roles a document and its view take, all fakes, with held keys set by the test.
struct ViewRoles {
    Messages messages;
    Wait wait;
    Dialogs dialogs;
    RecentStore store;
    platform::RecentFiles recent{store, 4};
    platform::KeyState keys;
};

// The document's roles are a subset of the view's.
using DocumentRoles = ViewRoles;

}  // namespace fakeroles
