// The modeler put together: the platform roles over Qt, the application, the document
// and the main frame. Tests hand in their own roles in place of the Qt ones.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "CQortexApp.h"
#include "CQortexDoc.h"
#include "CQortexFrm.h"
#include "KeyState.h"
#include "QtRoles.h"
#include "RecentFiles.h"

struct ktModelerRoles {
    platform::MessageSink* messages = nullptr;
    platform::FileDialogs* dialogs = nullptr;
    platform::RecentFileStore* recentStore = nullptr;
    platform::TabletProbe* tablet = nullptr;
};

class ktModeler {
  public:
    // A QApplication must exist. Roles left null are the Qt ones.
    explicit ktModeler(ktModelerRoles roles = {});
    ~ktModeler();
    ktModeler(const ktModeler&) = delete;
    ktModeler& operator=(const ktModeler&) = delete;

    // Start-up: the system, the tablet probe, the command line, the window shown. 0 when
    // the modeler runs; otherwise the program's exit code.
    int Start(const std::string& executablePath, const std::vector<std::string>& arguments);
    // Shutdown; the termination command runs only when the system came up.
    void Stop();

    CQortexApp& App() { return app_; }
    CQortexDoc& Doc() { return doc_; }
    CQortexFrm& Frame() { return *frame_; }
    platform::RecentFiles& Recent() { return recent_; }
    platform::KeyState& Keys() { return keys_; }

  private:
    platform::QtMessageSink qtMessages_;
    platform::QtWaitCursor wait_;
    platform::QtFileDialogs qtDialogs_;
    platform::QtRecentFileStore qtStore_;
    platform::QtTabletProbe qtTablet_;
    platform::MessageSink& messages_;
    platform::FileDialogs& dialogs_;
    platform::TabletProbe& tablet_;
    platform::RecentFiles recent_;
    platform::KeyState keys_;
    CQortexApp app_;
    CQortexDoc doc_;
    std::unique_ptr<CQortexFrm> frame_;
    std::unique_ptr<platform::QtKeyStateFilter> keyFilter_;
    bool stopped_ = false;
};
