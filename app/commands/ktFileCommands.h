// New, Open and Save: the commands that replace, read and write the current model.
//
// The format of a file comes from its name, by the table of formats (ktFormatTable.h).
// Native files hold polygon shells only, rounded ones marked {0, -1} so that opening
// rebuilds their partners; exchange files hold the rounded shells in place of their
// control shells.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ktFormatTable.h"
#include "ktModelingCommand.h"
#include "znArray.h"
#include "znReadReport.h"

class znModel;
class znShell;

// Replaces the current model by an empty one with a history. 0, or 44.
class hcMCmdInitModel : public ktModelingCommand {
  public:
    const char* DebugString() override;
    int Execute() override;
};

// What Open and Save share: the file name, which Init drops, and a debug text naming it.
class ktFileCommand : public ktModelingCommand {
  public:
    int Init() override;
    const char* DebugString() override;
    // Keeps a copy of the path; null drops the name.
    int SetFileName(const char* path);

  protected:
    explicit ktFileCommand(const char* className) : className_(className) {}

    const char* className_;
    std::optional<std::string> fileName_;
};

// Opens a file as the new current model (or, in insert mode, reads its shells, and only
// its shells, into the current one, undone in one step) and gives every shell marked
// {0, -1} its rounded partner. Opened, the partners are part of the model read: Undo has
// nothing to take off, or, where a native file holds the steps that made it, takes its
// last step off first, with the partners made on top of it. 0, 8 without a file name, 16
// when the file cannot be read (the current model is left as it was).
class ktMCmdReadModel : public ktFileCommand {
  public:
    ktMCmdReadModel() : ktFileCommand("ktMCmdReadModel") {}
    int Init() override;
    int Execute() override;
    int SetInsertMode(int insert);
    // What the last Execute's read had to say: why it failed, or, of an exchange file,
    // what it stepped over and the shells it made (shells -1 for a native file); for a
    // failure that came after the read, only a reason that says so.
    const znReadReport& ReadReport() const { return report_; }

  private:
    // Reads an exchange file into model, or a native file as a model of its own (model
    // null); returns the model read into, the shells made going to shells.
    znModel* ReadFile(const ktFormat& format, znModel* model, znArray<znShell*>& shells);
    int Replace(const ktFormat& format);
    int Insert(const ktFormat& format);
    void PairShells();

    int insert_ = 0;
    znReadReport report_;
    // The file was read: a failure from here on is no fault of the file.
    bool fileRead_ = false;
};

// The status-bar line of a read that succeeded, in the window's language: the nodes and
// the shells it stepped over, the faces without area it left out and the points it joined,
// each with its count, and "形状なし" when it made no shell, apart by "、"
// ("読み飛ばしたノード ×2、面積がないため除いた面 ×160"); empty when there is nothing to tell.
std::string ktReadNotice(const znReadReport& report);

// What a save over the file read would lose, for the prompt that asks before it: the
// kinds the read left out, in the order the read met them, each with its count when
// more than one, the kinds past the report's limit last as "その他"
// ("Script、ProximitySensor ×6、ROUTE ×27"); empty when the read took the file whole.
std::string ktLeftOutText(const znReadReport& report);

// A kind of shell a save leaves out (znFileKWF::kCurveShell ...) as the user knows it, in
// the window's language: "線" for a curve shell, "点" for one without an edge.
std::string ktShellKindWords(const std::string& kind);
// The shells of the current model a save leaves out, for the question before it and the
// refusal of a save that would write none: each kind in the user's words with its count,
// and the formats Save As offers that keep every shell of it, the kinds apart by
// separator ("線 ×195（.dmd、.wrl、.kw3 なら保存できます）").
std::string ktShellsLeftOutText(const std::vector<znLeftOut>& leftOut, const char* separator = "\n");

// Writes the current model. Rounded partners and the temporary frame are taken off for a
// native file, rounded shells stand for their control shells in an exchange file; the
// step that does so is taken back afterwards, so the model and its history are as before.
// 0, 4 without a file name, 11 without a current model, 62 when writing fails (the file
// on disk is then as it was). A format that cannot hold some of the shells (curve shells
// in KWF version 1) writes the rest, and the report names what it left out; one that would
// write none refuses, in words that name the shells (ktShellsLeftOutText), before the file
// is touched.
class hmMCmdWriteModel : public ktFileCommand {
  public:
    hmMCmdWriteModel() : ktFileCommand("hmMCmdWriteModel") {}
    int Execute() override;
    // Why the last Execute's save failed, in one line naming the file (znWriteRefusal.h);
    // empty when it succeeded.
    const std::string& WriteReason() const { return reason_; }
    // The shells of the model the last Execute's save left out of its file, by kind with
    // their counts ({znFileKWF::kCurveShell, 195}); empty when it wrote every one or failed.
    const std::vector<znLeftOut>& LeftOut() const { return leftOut_; }

    // The shells of the current model that a save to path would leave out of the file,
    // as LeftOut names them; empty when it would write every one, and also when it would
    // write none, which the save refuses in words. For the question before such a save.
    static std::vector<znLeftOut> ShellsLeftOutBy(const char* path);
    // The name endings of the formats Save As offers that would write every shell of the
    // current model of the kind, in the dialogs' order (".dmd", ".wrl", ".kw3").
    static std::vector<std::string> FormatsKeeping(const std::string& kind);

  private:
    // Writes the list, the shells an exchange file of the model holds (empty for a native
    // file), as the look of the save's format at them gave their classes.
    int Write(znModel* model, const znArray<znShell*>& list, const ktShellLook& look);
    // The shells an exchange file of the model holds: every shell but the rounded
    // partners' control shells, for which the rounded shells stand.
    static znArray<znShell*> ExchangeShells(znModel& model);

    std::string reason_;
    std::vector<znLeftOut> leftOut_;
};
