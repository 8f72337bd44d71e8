// The entry points of KWF version 1 and VRML97.
#include "znFileKWF.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <vector>

#include "SafeFiles.h"
#include "VlPartition.h"
#include "VlStream.h"
#include "vlExchange.h"
#include "znCompressor.h"
#include "znCurrentModelScope.h"
#include "znError.h"
#include "znExchangeGuards.h"
#include "znFace.h"
#include "znFileBytes.h"
#include "znModel.h"
#include "znReadReport.h"
#include "znReadRefusal.h"
#include "znShape.h"
#include "znShell.h"
#include "znWorld.h"

namespace {

constexpr const char* kUnit = "znFileKWF";
constexpr int kLineReadNoPath = 110;
constexpr int kLineNoScene = 120;
constexpr int kLineWriteNoPath = 210;
constexpr int kLineNoShells = 220;
constexpr int kLineMeshMode = 230;
constexpr int kLineNoText = 240;
constexpr int kLineNoWrite = 250;
constexpr int kLineNoCommit = 260;
constexpr int kLineNothingToWrite = 270;
constexpr int kLineClassesOfAnotherList = 280;

// What a shell is, by the kinds a save that leaves it out names it by.
const char* KindOf(znShell* shell) {
    const znShapeElem* shape = shell->Shape();
    if (shape != nullptr && shape->Type() == ZN_KIND_CS)
        return shell->EdgeRing() != nullptr ? znFileKWF::kCurveShell : znFileKWF::kPointShell;
    if (shape == nullptr || shape->Type() != ZN_KIND_SS) return znFileKWF::kOtherShell;
    for (const znFace* face = shell->FaceRing(); face != nullptr; face = face->Next()) {
        if (face->Surface() == nullptr) continue;
        // A shell the kernel can classify was left out for where it stands.
        const znSs* ss = shell->SurfaceSet();
        return ss != nullptr && ss->ClassifyBoundary(nullptr) >= 0 ? znFileKWF::kFarShell
                                                                   : znFileKWF::kLooseShell;
    }
    return znFileKWF::kFacelessShell;
}

// The class of each shell of the list as the writer takes it, -1 for one it leaves out:
// worked out once per save, for the refusal, the scene and what the save names.
template <class Classify>
std::vector<int> ClassesBy(const znArray<znShell*>& shells, Classify&& classify) {
    std::vector<int> classes(static_cast<std::size_t>(shells.Size()));
    for (int i = 0; i < shells.Size(); ++i)
        classes[static_cast<std::size_t>(i)] = classify(shells[i]);
    return classes;
}

// The shells of the list whose class is -1, by kind.
std::vector<znLeftOut> ShellsLeftOut(const znArray<znShell*>& shells,
                                     const std::vector<int>& classes) {
    std::vector<znLeftOut> left;
    for (int i = 0; i < shells.Size(); ++i) {
        if (classes[static_cast<std::size_t>(i)] >= 0) continue;
        const char* kind = KindOf(shells[i]);
        auto entry = std::find_if(left.begin(), left.end(),
                                  [&](const znLeftOut& e) { return e.kind == kind; });
        if (entry == left.end()) entry = left.insert(left.end(), znLeftOut{kind, 0});
        entry->count += 1;
    }
    return left;
}

// A save that would write no shell is refused before anything is written: its file would
// open as nothing, or not at all. holds says what the format holds, and that the model has
// none of it; which shells the model has, and where they can go, the window tells.
void RefuseNothingToWrite(const std::vector<int>& classes, const char* holds) {
    if (std::any_of(classes.begin(), classes.end(), [](int c) { return c >= 0; })) return;
    znRefuse<znErrInvShell>(kUnit, kLineNothingToWrite, holds);
}

// What is wrong when the entry point, the file or a reader's own check refused the read.
std::string EntryReason(const znError& error) {
    static constexpr znCheckReason kReasons[] = {
        {kLineReadNoPath, "no file was named"},
        {kLineNoScene, "nothing in the file is a scene"},
    };
    const char* text = znReasonOf(error, kUnit, kReasons);
    return text != nullptr ? text : std::string();
}

std::string KWFReason(const znError& error) {
    const char* text = vlReadKWFReason(error);
    return text != nullptr ? text : std::string();
}

std::string VRMLReason(const znError& error) {
    const char* text = vlImportVRMLReason(error);
    return text != nullptr ? text : std::string();
}

// Reads the file whole (plain or gzip, a regular file under the size limit) and runs the
// reader over its bytes; newShells gets the shells of the model read whose ids pass the
// target's counter, and only when the read succeeds. The report starts empty: a failure
// leaves its reason there, a success what was stepped over and the shells made.
template <class Reader>
znModel* ReadWith(znModel* model, const char* path, znArray<znShell*>* newShells, int* plainOut,
                  znReadReport* report, Reader&& reader) {
    znReadReport notes;
    const znRefusalWatch watch;
    const auto refuse = [&](std::string reason) {
        if (report == nullptr) return;
        notes.reason = std::move(reason);
        notes.shells = -1;
        *report = notes;
    };
    try {
        if (path == nullptr) throw znErrFileNoOpen(kUnit, kLineReadNoPath);
        int plain = 1;
        const int counter = model != nullptr ? model->IdCounter(ZN_KIND_SHELL) : 0;
        znModel* read = nullptr;
        {
            std::vector<char> bytes = znReadFileBytes(path, &plain);
            read = reader(bytes, &notes);
        }
        if (read == nullptr) {
            // The reader said why the text is no scene of its format.
            znNoteRefusal(notes.reason);
            throw znErrInvFormat(kUnit, kLineNoScene);
        }
        znArray<znShell*> made;
        for (znShell* s = read->FirstShell(); s != nullptr; s = s->Next()) {
            if (s->Id() > counter) made.Append(s);
        }
        notes.shells = made.Size();
        if (newShells != nullptr) *newShells = made;
        if (plainOut != nullptr) *plainOut = plain;
        if (report != nullptr) *report = notes;
        return read;
    } catch (const znError& error) {
        refuse(watch.Reason(error, {EntryReason, znFileBytesReason, KWFReason, VRMLReason}));
        throw;
    } catch (const std::bad_alloc&) {
        refuse(watch.ReasonNoMemory());
        throw;
    }
}

// A list of which the writer would write no shell is refused first, and the folder must
// take the new file before the scene is built; the file is replaced only once every byte
// is written, so a failed save keeps the old one. The shells left out go to leftOut once
// the file is in place. given holds the classes the caller worked out, or is null.
template <class Classify, class Builder>
void WriteWith(const znArray<znShell*>& shells, const char* path, bool compress,
               Classify&& classify, const std::vector<int>* given, const char* holds,
               std::vector<znLeftOut>* leftOut, Builder&& build) {
    znCheckShellsToWrite(shells, kUnit, kLineNoShells, kLineMeshMode);
    if (given != nullptr && given->size() != static_cast<std::size_t>(shells.Size()))
        throw znErrInvResult(kUnit, kLineClassesOfAnotherList);
    std::vector<int> worked;
    if (given == nullptr) worked = ClassesBy(shells, classify);
    const std::vector<int>& classes = given != nullptr ? *given : worked;
    RefuseNothingToWrite(classes, holds);
    platform::ReplacementFile out;
    if (path == nullptr || !out.Open(path)) throw znErrFileNoOpen(kUnit, kLineWriteNoPath);
    std::unique_ptr<VlPartition> scene;
    {
        const znCurrentModelScope current(*zn_World, shells[0]->Model(),
                                      znCurrentModelScope::kThroughEuler);
        scene = build(classes);
    }
    // Written as for the user's path, against which urls are made relative, and into the
    // file piece by piece: the text of a large mesh is many times the size of its model.
    znCompressor::Writer writer(out.Descriptor(), compress);
    bool writeFailed = false;
    VlFileOutStream stream;
    stream.OpenSink(path, [&](std::string_view text) {
        writeFailed = !writer.Put(text.data(), text.size());
        return !writeFailed;
    });
    const int written = scene->WriteVrml(stream);
    const int closed = stream.Close();
    if (writeFailed) throw znErrFileNoWrite(kUnit, kLineNoWrite);
    // No system error: a node of the scene refused to be written (a graph too deep).
    if ((closed | written) != 0)
        znRefuse<znErrFileNoWrite>(kUnit, kLineNoText, "シーンの一部をテキストにできませんでした");
    if (!writer.Finish()) throw znErrFileNoWrite(kUnit, kLineNoWrite);
    if (!out.Commit()) throw znErrFileNoWrite(kUnit, kLineNoCommit);
    if (leftOut != nullptr) *leftOut = ShellsLeftOut(shells, classes);
}

// The export options of one call, the previous ones back afterwards.
class ExportOptionsScope {
  public:
    ExportOptionsScope(int solid, int tessType, double tolerance)
        : solid_(vlGetExportSolid()),
          tessType_(vlGetExportTessType()),
          tolerance_(vlGetExportTolerance()) {
        vlSetExportSolid(solid);
        vlSetExportTessType(tessType);
        vlSetExportTolerance(tolerance);
    }
    ~ExportOptionsScope() {
        vlSetExportSolid(solid_);
        vlSetExportTessType(tessType_);
        vlSetExportTolerance(tolerance_);
    }
    ExportOptionsScope(const ExportOptionsScope&) = delete;
    ExportOptionsScope& operator=(const ExportOptionsScope&) = delete;

  private:
    int solid_;
    int tessType_;
    double tolerance_;
};

}  // namespace

znModel* znFileKWF::Read(znModel* model, const char* path, int mode,
                         znArray<znShell*>* newShells, int* plainOut, znReadReport* report) {
    return ReadWith(model, path, newShells, plainOut, report,
                    [&](std::vector<char>& bytes, znReadReport* notes) {
                        return vlReadKWFFile(model, bytes, path, mode, notes);
                    });
}

znModel* znFileKWF::ImportVRML(znModel* model, const char* path, double tolerance,
                               int mergeMode, znArray<znShell*>* newShells, int* plainOut,
                               znReadReport* report) {
    return ReadWith(model, path, newShells, plainOut, report,
                    [&](std::vector<char>& bytes, znReadReport* notes) {
                        return vlImportVRMLFile(model, bytes, path, tolerance, mergeMode, notes);
                    });
}

void znFileKWF::Write(const znArray<znShell*>& shells, const char* path, int plainFlag,
                      std::vector<znLeftOut>* leftOut, const std::vector<int>* classes) {
    WriteWith(shells, path, plainFlag == 0, vlKWFShellClass, classes,
              "KWF 形式に保存できるのは面のある形状だけで、モデルにはありません", leftOut,
              [&](const std::vector<int>& classes) { return vlWriteKWFFile(shells, classes); });
}

void znFileKWF::ExportVRML(const znArray<znShell*>& shells, const char* path, int divisionCount,
                           int normalsMode, int tessType, double tolerance, int plainFlag,
                           int solid, std::vector<znLeftOut>* leftOut,
                           const std::vector<int>* classes) {
    const ExportOptionsScope options(solid, tessType, tolerance);
    WriteWith(shells, path, plainFlag == 0, vlExportShellClass, classes,
              "VRML 形式に保存できるのは面か稜線のある形状だけで、モデルにはありません", leftOut,
              [&](const std::vector<int>& classes) {
                  return vlExportVRMLFile(shells, divisionCount, normalsMode == 2 ? 1 : 0, classes);
              });
}

std::vector<znLeftOut> znFileKWF::LeftOut(const znArray<znShell*>& shells) {
    return ShellsLeftOut(shells, Classes(shells));
}

std::vector<znLeftOut> znFileKWF::LeftOutOfVRML(const znArray<znShell*>& shells) {
    return ShellsLeftOut(shells, ClassesOfVRML(shells));
}

std::vector<int> znFileKWF::Classes(const znArray<znShell*>& shells) {
    return ClassesBy(shells, vlKWFShellClass);
}

std::vector<int> znFileKWF::ClassesOfVRML(const znArray<znShell*>& shells) {
    return ClassesBy(shells, vlExportShellClass);
}

std::vector<znLeftOut> znFileKWF::LeftOut(const znArray<znShell*>& shells,
                                          const std::vector<int>& classes) {
    if (classes.size() != static_cast<std::size_t>(shells.Size()))
        throw znErrInvResult(kUnit, kLineClassesOfAnotherList);
    return ShellsLeftOut(shells, classes);
}
