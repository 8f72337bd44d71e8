// The entry points of the exchange formats built on VRML97: KWF version 1 (".kwf") and
// plain VRML97 (".wrl"). Readers return the model read into and report the shells they
// made in newShells; writers take the shells to write, all of one model. Every failure
// is a znError. A reader given a report tells it why a read failed, or what a read that
// succeeded stepped over, and how many shells it made.
#pragma once

#include <vector>

#include "znArray.h"
#include "znReadReport.h"

class znModel;
class znShell;
struct znReadReport;

class znFileKWF {
  public:
    static znModel* Read(znModel* model, const char* path, int mode, znArray<znShell*>* newShells,
                         int* plainOut, znReadReport* report = nullptr);
    static znModel* ImportVRML(znModel* model, const char* path, double tolerance, int mergeMode,
                               znArray<znShell*>* newShells, int* plainOut,
                               znReadReport* report = nullptr);
    // The writers leave out the shells their format cannot hold (vlKWFWritesShell,
    // vlExportWritesShell) and refuse, before anything is written, a list of which they
    // would write none (znErrInvShell, its words saying what the format holds). A file
    // written tells leftOut, when given, what it left out, as LeftOut and LeftOutOfVRML
    // would. Each shell is looked at once: classes, when given, holds the class of each
    // shell of the list as Classes (or ClassesOfVRML) gave it to the caller, who looked
    // already; otherwise the writer looks. The refusal, the scene and leftOut share that
    // look. Classes of another list (of another length) are refused (znErrInvResult).
    static void Write(const znArray<znShell*>& shells, const char* path, int plainFlag,
                      std::vector<znLeftOut>* leftOut = nullptr,
                      const std::vector<int>* classes = nullptr);
    static void ExportVRML(const znArray<znShell*>& shells, const char* path, int divisionCount,
                           int normalsMode, int tessType, double tolerance, int plainFlag,
                           int solid, std::vector<znLeftOut>* leftOut = nullptr,
                           const std::vector<int>* classes = nullptr);
    // The kinds the writers name the shells they leave out by: words for programs, which
    // the window puts into the user's.
    static constexpr const char* kCurveShell = "curve shell";
    // A curve shell without an edge: points alone.
    static constexpr const char* kPointShell = "curve shell without edges";
    static constexpr const char* kFacelessShell = "shell without faces";
    static constexpr const char* kLooseShell = "shell with edges beside no face";
    static constexpr const char* kOtherShell = "shell of another kind";
    // A shell so small for its distance from the origin that the file's single-precision
    // numbers would set its corners on one another.
    static constexpr const char* kFarShell = "shell too small for its distance";

    // The shells of the list that Write, or ExportVRML, leaves out, by kind in the order
    // first met with their counts ({kCurveShell, 195}); empty when it writes every one.
    static std::vector<znLeftOut> LeftOut(const znArray<znShell*>& shells);
    static std::vector<znLeftOut> LeftOutOfVRML(const znArray<znShell*>& shells);

    // The look at the shells that a save takes once and hands on: the class of each shell
    // of the list as Write (Classes: vlKWFShellClass) or ExportVRML (ClassesOfVRML:
    // vlExportShellClass) takes it, -1 for one it leaves out; and the shells of the list
    // those classes leave out, by kind, as LeftOut and LeftOutOfVRML name them.
    static std::vector<int> Classes(const znArray<znShell*>& shells);
    static std::vector<int> ClassesOfVRML(const znArray<znShell*>& shells);
    static std::vector<znLeftOut> LeftOut(const znArray<znShell*>& shells,
                                          const std::vector<int>& classes);
};
