#include "ktFormatTable.h"

#include <cstring>
#include <utility>

#include "znEps.h"
#include "znEuler.h"
#include "znFileKWF.h"
#include "znFileKWF3.h"
#include "znModuleAccess.h"

namespace {

constexpr const char* kAllFiles = "すべてのﾌｧｲﾙ (*.*)|*.*||";

// The name ends in ending as the table writes it, or in its upper-case form.
bool EndsIn(const char* name, std::size_t length, const char* ending) {
    const std::size_t size = std::strlen(ending);
    if (length <= size) return false;
    const char* tail = name + length - size;
    if (std::strcmp(tail, ending) == 0) return true;
    for (std::size_t i = 0; i < size; ++i) {
        const char c = ending[i];
        if (tail[i] != (c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c)) return false;
    }
    return true;
}

std::string AllEndings(const ktFormat& format) {
    std::string patterns;
    for (const ktEnding& e : format.endings) {
        if (!patterns.empty()) patterns += ';';
        patterns += std::string("*") + e.text;
    }
    return patterns;
}

znModel* ReadNative(znModel*, const char* path, const ktReadOptions&, znArray<znShell*>&,
                    znReadReport& report) {
    return ktReadNativeFile(&report, [path] { return Euler().LoadModel(path, nullptr, nullptr); });
}

std::vector<znLeftOut> WriteNative(znModel& model, const znArray<znShell*>&, const char* path,
                                   const ktWriteOptions& o) {
    Euler().SaveModel(&model, path, o.text, o.option, o.history);
    return {};
}

znModel* ReadVrml97(znModel* model, const char* path, const ktReadOptions& o,
                    znArray<znShell*>& shells, znReadReport& report) {
    return znFileKWF::ImportVRML(model, path, znEps::Current().AngleTol(), o.mergeMode, &shells,
                                 nullptr, &report);
}

std::vector<znLeftOut> WriteVrml97(znModel&, const znArray<znShell*>& shells, const char* path,
                                   const ktWriteOptions& o) {
    std::vector<znLeftOut> leftOut;
    znFileKWF::ExportVRML(shells, path, o.divisionCount, o.normalsMode, o.tessType, o.tolerance,
                          o.plainFlag, o.solid, &leftOut, o.classes);
    return leftOut;
}

// The look of a format that may leave shells out, from the classes its writer takes.
ktShellLook LookOf(const znArray<znShell*>& shells, std::vector<int> classes) {
    ktShellLook look{std::move(classes), {}};
    look.leftOut = znFileKWF::LeftOut(shells, look.classes);
    return look;
}

ktShellLook LookVrml97(const znArray<znShell*>& shells) {
    return LookOf(shells, znFileKWF::ClassesOfVRML(shells));
}

znModel* ReadKwf(znModel* model, const char* path, const ktReadOptions& o,
                 znArray<znShell*>& shells, znReadReport& report) {
    return znFileKWF::Read(model, path, o.mode, &shells, nullptr, &report);
}

std::vector<znLeftOut> WriteKwf(znModel&, const znArray<znShell*>& shells, const char* path,
                                const ktWriteOptions& o) {
    std::vector<znLeftOut> leftOut;
    znFileKWF::Write(shells, path, o.plainFlag, &leftOut, o.classes);
    return leftOut;
}

ktShellLook LookKwf(const znArray<znShell*>& shells) {
    return LookOf(shells, znFileKWF::Classes(shells));
}

znModel* ReadKw3(znModel* model, const char* path, const ktReadOptions& o,
                 znArray<znShell*>& shells, znReadReport& report) {
    return znFileKWF3::Read(model, path, o.mode, &shells, nullptr, nullptr, &report);
}

std::vector<znLeftOut> WriteKw3(znModel&, const znArray<znShell*>& shells, const char* path,
                                const ktWriteOptions& o) {
    znFileKWF3::Write(shells, path, o.plainFlag, o.doublePrecision);
    return {};
}

}  // namespace

ktNamedFormat ktFormatTable::ForName(const char* name) const {
    if (name != nullptr) {
        const std::size_t length = std::strlen(name);
        for (const ktFormat* format : Rows()) {
            for (const ktEnding& ending : format->endings) {
                if (!EndsIn(name, length, ending.text)) continue;
                ktWriteOptions options = format->writeOptions;
                if (ending.gzip) options.plainFlag = 0;
                return {format, options};
            }
        }
    }
    return {&native, native.writeOptions};
}

std::string ktFormatTable::OpenFilter() const {
    std::string filter;
    for (const ktFormat* format : Rows()) {
        for (const ktDialogFilter& f : format->filters)
            filter += std::string(f.label) + '|' +
                      (f.patterns != nullptr ? std::string(f.patterns) : AllEndings(*format)) + '|';
    }
    return filter + kAllFiles;
}

namespace {

// The patterns of a Save As entry of the row.
std::string SaveAsPatterns(const ktFormat& format, const ktDialogFilter& filter) {
    return filter.patterns != nullptr ? std::string(filter.patterns)
                                      : std::string("*") + format.endings.front().text;
}

}  // namespace

std::string ktFormatTable::SaveAsEnding(const ktFormat& format) const {
    for (const ktDialogFilter& f : format.filters) {
        if (!f.saveAs) continue;
        const std::string patterns = SaveAsPatterns(format, f);
        return patterns.substr(1, patterns.find(';') - 1);
    }
    return {};
}

std::string ktFormatTable::SaveAsFilter() const {
    std::string filter;
    for (const ktFormat* format : Rows()) {
        for (const ktDialogFilter& f : format->filters) {
            if (f.saveAs) filter += std::string(f.label) + '|' + SaveAsPatterns(*format, f) + '|';
        }
    }
    return filter + kAllFiles;
}

ktFormatTable ktDefaultFormats() {
    ktFormatTable table;
    // Every name that no other row claims; the dialogs offer the model and renderer names.
    table.native = {
        .name = "native",
        .native = true,
        .endings = {},
        .filters = {{"ﾓﾃﾞﾗｰ&ﾚﾝﾀﾞﾗｰ ﾌｧｲﾙ (*.dmd;*.drd)", "*.dmd;*.drd", false},
                    {"ﾓﾃﾞﾗｰ ﾌｧｲﾙ (*.dmd)", "*.dmd", true},
                    {"ﾚﾝﾀﾞﾗｰ ﾌｧｲﾙ (*.drd)", "*.drd", false}},
        .readOptions = {},
        .writeOptions = {.text = 0, .option = 1, .history = 0},
        .read = ReadNative,
        .write = WriteNative,
        .look = {},
    };
    // ".wrl.gz" and ".wrz" are the names VRML97 files go by as one gzip member; the reader
    // tells the forms apart by their first bytes, and Save writes the form the name asks for.
    table.vrml97 = {
        .name = "VRML97",
        .native = false,
        .endings = {{".wrl", false}, {".wrl.gz", true}, {".wrz", true}},
        .filters = {{"VRML ﾌｧｲﾙ (*.wrl)", nullptr, true}},
        .readOptions = {.mode = 0, .mergeMode = 0},
        .writeOptions = {.plainFlag = 1,
                         .divisionCount = 4,
                         .normalsMode = 2,
                         .tessType = 1,
                         .tolerance = 0.0,
                         .solid = 1},
        .read = ReadVrml97,
        .write = WriteVrml97,
        .look = LookVrml97,
    };
    table.kwf = {
        .name = "KWF version 1",
        .native = false,
        .endings = {{".kwf", false}},
        .filters = {{"KWF ﾌｧｲﾙ (*.kwf)", nullptr, true}},
        .readOptions = {.mode = 0},
        .writeOptions = {.plainFlag = 0},
        .read = ReadKwf,
        .write = WriteKwf,
        // Shells with faces only: curve shells have no place in the format.
        .look = LookKwf,
    };
    table.kw3 = {
        .name = "KWF version 3",
        .native = false,
        .endings = {{".kw3", false}},
        .filters = {{"KW3 ﾌｧｲﾙ (*.kw3)", nullptr, true}},
        .readOptions = {.mode = 0},
        // Save As keeps the model's coordinates: single precision where its six digits give
        // back every position, else the whole document in double precision.
        .writeOptions = {.plainFlag = 0, .doublePrecision = znFileKWF3::kPositionsExact},
        .read = ReadKw3,
        .write = WriteKw3,
        .look = {},
    };
    return table;
}

ktFormatTable& ktFormats() {
    static ktFormatTable table = ktDefaultFormats();
    return table;
}
