// The file formats the file commands know, one row each: the name endings that choose it,
// its entries in the Open and Save As dialogs, how it is read and written and the options
// it is written with. Open, Insert, Save and the dialogs ask the table; tests swap a row's
// read or write entry for a recorder or a fault, and put the table back afterwards.
//
// A name chooses a row by its ending, written either in lower case or in upper case as
// the table has it (".wrl" or ".WRL", never ".Wrl"), with at least one character before
// the ending; every other name is a native model file.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "znArray.h"
#include "znModelFile.h"
#include "znReadRefusal.h"
#include "znReadReport.h"

class znModel;
class znShell;

// What every reader is told besides the file.
struct ktReadOptions {
    // The exchange readers' read mode; 0 makes new shells of what is read.
    int mode = 0;
    // VRML97: how face shells are merged within the current angle tolerance (0 merges,
    // 2 keeps them apart).
    int mergeMode = 0;
};

// What the writers are told, named as each writer names its parameters; a writer reads
// only the fields it has.
struct ktWriteOptions {
    // Native model files: 0 binary, the save option, and 1 to keep the history.
    int text = 0;
    int option = 0;
    int history = 0;
    // Exchange files: 1 plain text, 0 one gzip member around the text.
    int plainFlag = 0;
    // KWF version 3: the precision, one of znFileKWF3's (0 single, 1 double, 2 single
    // where that keeps every position exactly, else double).
    int doublePrecision = 0;
    // VRML97: the tessellation of the rounded surfaces and the normals written with it.
    int divisionCount = 0;
    int normalsMode = 0;
    int tessType = 0;
    double tolerance = 0.0;
    int solid = 0;
    // Exchange files that may leave shells out: the class of each shell of the list as the
    // row's look gave it for this save (ktShellLook), so that the writer does not look
    // again; null, and the writer looks itself.
    const std::vector<int>* classes = nullptr;
};

// Reads path into model, or (model null, a native file) as a model of its own; returns the
// model read into, null when the file held nothing to read. The shells made go to shells;
// an exchange reader tells report why it failed or what it stepped over, and how many
// shells it made; the native reader only why it failed. Failures are znErrors.
using ktReadEntry = std::function<znModel*(znModel* model, const char* path,
                                           const ktReadOptions& options,
                                           znArray<znShell*>& shells, znReadReport& report)>;
// Writes model to path: a native file the whole model, an exchange file the shells (all
// of model); returns the shells of the list it left out, by kind with their counts, as the
// row's look tells them (empty for the native file). Failures are znErrors.
using ktWriteEntry =
    std::function<std::vector<znLeftOut>(znModel& model, const znArray<znShell*>& shells,
                                         const char* path, const ktWriteOptions& options)>;

// One look at the shells of a list (all of one model) for a format that may leave some out
// of the file: the class of each as the format's writer takes it, -1 for one it leaves out
// (its writer takes these as ktWriteOptions::classes), and those it leaves out, by kind
// with their counts; empty when it writes every one.
struct ktShellLook {
    std::vector<int> classes;
    std::vector<znLeftOut> leftOut;
};
using ktLookEntry = std::function<ktShellLook(const znArray<znShell*>& shells)>;

// Runs read, a read of a native model file, and when the file is refused gives report
// the reason in words, as the exchange readers give theirs. Shells stays -1.
template <class Read>
auto ktReadNativeFile(znReadReport* report, Read&& read) -> decltype(read()) {
    return znWatchedRead(report, {znModelFile::RefusalReason}, std::forward<Read>(read));
}

// A name ending of a format; gzip marks the ending of the format's text in one gzip member.
struct ktEnding {
    const char* text;
    bool gzip = false;
};

// One entry of a dialog's filter list: its text, and its patterns, or null for the row's
// own endings. Open lists every entry of every row; Save As those marked saveAs, with the
// first of the row's endings for null patterns.
struct ktDialogFilter {
    const char* label;
    const char* patterns = nullptr;
    bool saveAs = true;
};

struct ktFormat {
    const char* name;
    // A native file holds the whole model, history included, with polygon shells only;
    // an exchange file holds the shells, the rounded ones in place of their control shells.
    bool native = false;
    std::vector<ktEnding> endings;
    std::vector<ktDialogFilter> filters;
    ktReadOptions readOptions;
    ktWriteOptions writeOptions;
    ktReadEntry read;
    ktWriteEntry write;
    // Null for a format that holds every shell.
    ktLookEntry look;
};

// The row a name chose, and the options it is written with under that name.
struct ktNamedFormat {
    const ktFormat* format;
    ktWriteOptions writeOptions;
};

struct ktFormatTable {
    ktFormat native;
    ktFormat vrml97;
    ktFormat kwf;
    ktFormat kw3;

    // In the dialogs' order.
    std::array<const ktFormat*, 4> Rows() const { return {&native, &vrml97, &kwf, &kw3}; }
    ktNamedFormat ForName(const char* name) const;
    const ktFormat& Of(const char* name) const { return *ForName(name).format; }
    // The ending Save As gives a file of the row (".dmd", ".wrl"); empty for a row the
    // dialog does not offer.
    std::string SaveAsEnding(const ktFormat& format) const;
    // The dialogs' filters as '|'-separated pairs ending in "||".
    std::string OpenFilter() const;
    std::string SaveAsFilter() const;
};

// The table the commands and the dialogs use.
ktFormatTable& ktFormats();
// The table as the formats provide it.
ktFormatTable ktDefaultFormats();
