#include "CQortexDoc.h"

#include <filesystem>

#include "ProgramPaths.h"
#include "ktFileCommands.h"
#include "ktFormatTable.h"
#include "ktModelState.h"
#include "ktScene.h"
#include "ktStatus.h"
#include "znMemory.h"

CQortexDoc::CQortexDoc(ktDocumentRoles roles) : roles_(roles) {}

void CQortexDoc::ReportStatus(int status, const std::string& detail) {
    roles_.messages.ShowDetailed(ktStatusMessage(status), detail, platform::MessageIcon::Stop);
}

void CQortexDoc::RequestRedraw(int kind) {
    if (m_pScene != nullptr) m_pScene->RequestRedraw(1, kind);
    if (redraw_) redraw_();
}

void CQortexDoc::TitleChanged() {
    if (titleChanged_) titleChanged_();
}

void CQortexDoc::CommandStart() {
    if (commandStart_) commandStart_();
}

void CQortexDoc::SetModifiedFlag(bool modified) {
    if (modified_ == modified) return;
    modified_ = modified;
    TitleChanged();
}

std::string CQortexDoc::WindowTitle() const { return title_ + " - " + kAppTitle; }

void CQortexDoc::SetPathName(const std::string& path) {
    path_ = path;
    title_ = platform::FileNameOf(path);
    roles_.recent.Add(path);
    TitleChanged();
}

bool CQortexDoc::RunFileCommand(ktModelingCommand& command, int redrawKind, bool always,
                                const std::string* detail) {
    platform::WaitCursorScope wait(roles_.wait);
    if (longCommand_) longCommand_();
    const int status = command.Execute();
    // A model replaced, or a file written, leaves free heap that the system may have back.
    znReturnFreeHeap();
    if (status != 0) {
        ReportStatus(status, detail != nullptr ? *detail : std::string());
        return false;
    }
    // A read that left the model as it was asks for nothing.
    if (always || command.IsChanged()) RequestRedraw(redrawKind);
    return true;
}

bool CQortexDoc::OnNewDocument() {
    hcMCmdInitModel command;
    command.Init();
    if (!RunFileCommand(command, -1, true)) return false;
    // The note of the file read before belongs to a model that is gone.
    if (statusText_) statusText_(std::string());
    lostOnSave_.clear();
    return true;
}

bool CQortexDoc::OnOpenDocument(const std::string& path) {
    ktMCmdReadModel command;
    command.Init();
    command.SetFileName(path.c_str());
    // The shown model's lists are not needed while the file is read, and a refused read
    // only costs their compiling again.
    if (m_pScene != nullptr) m_pScene->ReleaseModelLists();
    if (!RunFileCommand(command, -1, false, &command.ReadReport().reason)) return false;
    // A file read only in part, or read without a shape, opens with a word on it; any other
    // takes the word of the file before it away.
    if (statusText_) statusText_(ktReadNotice(command.ReadReport()));
    lostOnSave_ = ktLeftOutText(command.ReadReport());
    return true;
}

bool CQortexDoc::OnSaveDocument(const std::string& path) {
    hmMCmdWriteModel command;
    command.Init();
    command.SetFileName(path.c_str());
    // The display settings are the document's too: the file keeps them.
    const ktDisplayTypesScope displayTypes;
    // A refused save, like a refused read, says why under the failure box's message.
    if (!RunFileCommand(command, 1, false, &command.WriteReason())) return false;
    SetModifiedFlag(false);
    return true;
}

bool CQortexDoc::SaveModified() {
    // New and Open come here first; a drag ended here may make the document modified.
    CommandStart();
    if (!modified_) return true;
    switch (roles_.messages.AskSave(path_.empty() ? title_ : path_)) {
        case platform::SaveChoice::Save:
            return FileSave();
        case platform::SaveChoice::Discard:
            return true;
        case platform::SaveChoice::Cancel:
            break;
    }
    return false;
}

bool CQortexDoc::FileNew() {
    if (!SaveModified()) return false;
    if (!OnNewDocument()) return false;
    path_.clear();
    if (m_pScene != nullptr) m_pScene->SetDocumentFolder(std::string());
    title_ = kUntitled;
    modified_ = false;
    TitleChanged();
    if (modelReplaced_) modelReplaced_();
    return true;
}

bool CQortexDoc::OpenDocumentFile(const std::string& path) {
    if (!SaveModified()) return false;
    if (!OnOpenDocument(path)) return false;
    modified_ = false;
    SetPathName(path);
    if (m_pScene != nullptr) m_pScene->SetDocumentFolder(std::filesystem::path(path).parent_path().string());
    if (modelReplaced_) modelReplaced_();
    return true;
}

std::optional<bool> CQortexDoc::AskBeforeSave(const std::string& path, const std::string& lost,
                                              const std::string& leftOut) {
    if (lost.empty() && leftOut.empty()) return std::nullopt;
    switch (roles_.messages.AskOverwrite(path, lost, leftOut)) {
        case platform::OverwriteChoice::SaveAs:
            return OnFileSaveAs();
        case platform::OverwriteChoice::Cancel:
            return false;
        case platform::OverwriteChoice::Overwrite:
            break;
    }
    return std::nullopt;
}

bool CQortexDoc::IsDocumentFile(const std::string& path) const {
    if (path_.empty()) return false;
    // The same file goes by many names (relative, "./", a link, another hard link); a file
    // not there yet is none of them, and equivalent says so by an error.
    std::error_code error;
    return std::filesystem::equivalent(path, path_, error) && !error;
}

bool CQortexDoc::FileSave() {
    CommandStart();
    if (path_.empty()) return OnFileSaveAs();
    const std::string leftOut = ktShellsLeftOutText(hmMCmdWriteModel::ShellsLeftOutBy(path_.c_str()));
    if (const auto answered = AskBeforeSave(path_, lostOnSave_, leftOut)) return *answered;
    if (!OnSaveDocument(path_)) return false;
    lostOnSave_.clear();
    return true;
}

bool CQortexDoc::OnFileSaveAs() {
    CommandStart();
    const auto chosen = roles_.dialogs.AskSavePath(
        title_, platform::QtFilterList(ktFormats().SaveAsFilter()), kDefaultSuffix);
    if (!chosen || chosen->empty()) return false;
    // A format that cannot hold some of the shells asks first, as a save over a file does,
    // and so does the file read, chosen again: it would lose what its read left out as
    // Ctrl+S would. Save As, the default, opens the dialog again for another name or format.
    const std::string leftOut = ktShellsLeftOutText(hmMCmdWriteModel::ShellsLeftOutBy(chosen->c_str()));
    const std::string lost = IsDocumentFile(*chosen) ? lostOnSave_ : std::string();
    if (const auto answered = AskBeforeSave(*chosen, lost, leftOut)) return *answered;
    if (!OnSaveDocument(*chosen)) return false;
    // The file chosen holds what the model holds, whichever file it is.
    lostOnSave_.clear();
    SetPathName(*chosen);
    return true;
}
