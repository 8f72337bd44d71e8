#include "CQortexApp.h"

#include <cstdio>

#include "CQortexDoc.h"
#include "ProgramPaths.h"
#include "ktFormatTable.h"
#include "ktStatus.h"
#include "ktSystemCommands.h"

bool CQortexApp::StartSystem(const std::string& executablePath) {
    const int status = RunInitSystem(platform::ProgramDirectoryOf(executablePath));
    if (status != 0) {
        messages_.Show(ktStatusMessage(status), platform::MessageIcon::Stop);
        return false;
    }
    m_bSystemUp = 1;
    return true;
}

int CQortexApp::RunInitSystem(const std::string& directory) {
    ktMCmdInitSystem command;
    command.Init();
    command.SetDirectory(directory.c_str());
    command.Execute();
    return command.GetStatus();
}

int CQortexApp::RunTermSystem() {
    ktMCmdTermSystem command;
    command.Init();
    return command.Execute();
}

void CQortexApp::ExitInstance() {
    if (m_bSystemUp != 0) RunTermSystem();
}

bool CQortexApp::ProcessCommandLine(CQortexDoc& doc, const std::vector<std::string>& arguments) {
    for (const std::string& argument : arguments) {
        if (argument.empty() || argument[0] == '-') continue;
        if (doc.OpenDocumentFile(argument)) return true;
        break;
    }
    return doc.FileNew();
}

bool CQortexApp::ProbeTablet(platform::TabletProbe& probe) {
    const bool present = probe.HasTablet();
    if (!present) std::fprintf(stderr, "qortex: no tablet found; pen input is off.\n");
    return present;
}

bool CQortexApp::OnFileOpen(CQortexDoc& doc, platform::FileDialogs& dialogs) {
    const auto chosen = dialogs.AskOpenPath(platform::QtFilterList(ktFormats().OpenFilter()), kDefaultSuffix);
    if (!chosen || chosen->empty()) return false;
    return doc.OpenDocumentFile(*chosen);
}
