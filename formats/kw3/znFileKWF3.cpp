// The entry points of KWF version 3.
#include "znFileKWF3.h"

#include <cstdint>
#include <exception>
#include <new>
#include <string>

#include "XmlPlatform.h"
#include "znError.h"
#include "znExchangeGuards.h"
#include "znFileBytes.h"
#include "znFileKWF3Read.h"
#include "znFileKWF3Write.h"
#include "znKWF3Document.h"
#include "znModel.h"
#include "znReadRefusal.h"
#include "znReadReport.h"
#include "znShell.h"
#include "znWorld.h"

namespace {

constexpr const char* kUnit = "znFileKWF3";
constexpr int kLineReadNoPath = 110;
constexpr int kLineReadFailure = 120;
constexpr int kLineNoMemory = 130;
constexpr int kLineWriteNoPath = 210;
constexpr int kLineNoShells = 220;
constexpr int kLineMeshMode = 230;
constexpr int kLineWriteFailure = 240;

// Runs a read or a write and hands on only znErrors (and running out of memory): the
// commands above catch nothing else. The XML library stays up until its exception is
// handled here, since its exceptions keep memory of the library's.
template <class Failure, class Work>
auto Translated(int line, Work&& work) -> decltype(work()) {
    const XmlPlatformUse use;
    try {
        return znKWF3::CatchXmlErrors<Failure>(kUnit, line, kLineNoMemory, work);
    } catch (const znError&) {
        throw;
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception&) {
        throw Failure(kUnit, line);
    }
}

// What is wrong when the entry point refused the read.
std::string EntryReason(const znError& error) {
    static constexpr znCheckReason kReasons[] = {
        {kLineReadNoPath, "no file was named"},
        {kLineReadFailure, "the document could not be read"},
    };
    const char* text = znReasonOf(error, kUnit, kReasons);
    return text != nullptr ? text : std::string();
}

}  // namespace

znModel* znFileKWF3::Read(znModel* model, const char* path, int mode,
                          znArray<znShell*>* newShells, int* plainOut, int* doubleOut,
                          znReadReport* report) {
    return znWatchedRead(report, {EntryReason, znFileBytesReason}, [&] {
        if (path == nullptr) throw znErrFileNoOpen(kUnit, kLineReadNoPath);
        znArray<znShell*> made;
        znReadReport notes;
        znModel* read = Translated<znErrFileNoRead>(kLineReadFailure, [&] {
            znFileKWF3Read reader;
            znModel* result = reader.Read(model, path, mode, &made, plainOut, doubleOut);
            notes = reader.Notes();
            return result;
        });
        if (newShells != nullptr) *newShells = made;
        if (report != nullptr) {
            *report = std::move(notes);
            report->shells = made.Size();
        }
        return read;
    });
}

void znFileKWF3::Write(const znArray<znShell*>& shells, const char* path, int plainFlag,
                       int doublePrecision) {
    if (path == nullptr) throw znErrFileNoOpen(kUnit, kLineWriteNoPath);
    znCheckShellsToWrite(shells, kUnit, kLineNoShells, kLineMeshMode);
    Translated<znErrFileNoWrite>(kLineWriteFailure, [&] {
        znFileKWF3Write writer;
        writer.Write(shells, path, plainFlag, doublePrecision);
    });
}
