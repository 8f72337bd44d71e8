// The application: start-up and shutdown of the kernel system, the command line, the
// Open command and the settings it keeps between runs.
#pragma once

#include <string>
#include <vector>

#include "Roles.h"

class CQortexDoc;

// The settings' organisation and application names, and how many recent files are kept.
inline constexpr const char* kSettingsOrganization = "NORVALE University";
inline constexpr const char* kSettingsApplication = "qortex";
inline constexpr std::size_t kRecentFileCount = 4;

class CQortexApp {
  public:
    explicit CQortexApp(platform::MessageSink& messages) : messages_(messages) {}
    virtual ~CQortexApp() = default;
    CQortexApp(const CQortexApp&) = delete;
    CQortexApp& operator=(const CQortexApp&) = delete;

    // Brings the system up from the executable's directory. On failure the status text
    // is shown with the stop icon and false returned: the program must end, and no
    // termination command will run.
    bool StartSystem(const std::string& executablePath);
    // Opens the file the command line names, or starts a new document. A file that cannot
    // be opened has shown its status message; the program goes on with a new document.
    // False only when not even a new document could be made.
    bool ProcessCommandLine(CQortexDoc& doc, const std::vector<std::string>& arguments);
    // Tells the user that pen input is off when no tablet is attached; never fails.
    bool ProbeTablet(platform::TabletProbe& probe);
    // Runs the termination command when the system came up.
    void ExitInstance();
    // The open dialog, then the document's open of the chosen path.
    bool OnFileOpen(CQortexDoc& doc, platform::FileDialogs& dialogs);

    bool SystemUp() const { return m_bSystemUp != 0; }

  protected:
    virtual int RunInitSystem(const std::string& directory);
    virtual int RunTermSystem();

  private:
    platform::MessageSink& messages_;
    int m_bSystemUp = 0;
};
