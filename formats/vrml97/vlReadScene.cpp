// The scene of a VRML97-based file, as both readers take it: the header line first, then the
// parser, whose problems become the read's reason and skipped count.
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "VlDiagnostics.h"
#include "VlNumbers.h"
#include "VlObject.h"
#include "VlPartition.h"
#include "VlText.h"
#include "vlExchange.h"
#include "znError.h"
#include "znReadReport.h"

namespace {

constexpr std::string_view kHeader = "#VRML V2.0 utf8";

void Refuse(znReadReport* report, std::string_view reason) {
    if (report != nullptr && report->reason.empty()) report->reason = reason;
}

}  // namespace

bool vlHasVrmlHeader(std::span<const char> bytes) {
    const std::string_view text(bytes.data(), bytes.size());
    if (text.substr(0, kHeader.size()) != kHeader) return false;
    // The line may go on with a comment after a blank; "utf8" must end a word.
    if (text.size() == kHeader.size()) return true;
    const char next = text[kHeader.size()];
    return next == ' ' || next == '\t' || next == '\r' || next == '\n';
}

bool vlParseScene(VlPartition& partition, std::vector<char>& bytes, const char* path,
                  znReadReport* report, std::initializer_list<const char*> ownFields) {
    if (!vlHasVrmlHeader(bytes)) {
        Refuse(report, "The file does not begin with \"#VRML V2.0 utf8\"");
        return false;
    }
    // The library reads a number no float holds as 0, and an integer it cannot hold ("nan",
    // "1.5", "1e999") as some other integer; a model built from that would differ from the
    // file without a word, so the readers refuse such numbers in the fields that make the
    // model: points, normals, texture coordinates, colours, placements, the numbers of
    // materials and the indices of face and line sets. Fields that no reader takes (a
    // light's intensity, a Box's size, a Switch's choice) change no model and are left
    // alone, so a file that holds such a number still opens.
    std::vector<const char*> fields = {"point",
                                       "vector",
                                       "color",
                                       "diffuseColor",
                                       "emissiveColor",
                                       "specularColor",
                                       "Material.ambientIntensity",
                                       "Material.shininess",
                                       "Material.transparency",
                                       "translation",
                                       "rotation",
                                       "scale",
                                       "scaleOrientation",
                                       "center",
                                       "coordIndex"};
    fields.insert(fields.end(), ownFields);
    const VlNumberWatch watch(std::move(fields));
    const int failed = partition.ReadFile(std::move(bytes), path);
    if (const VlNumberWatch::Fault* fault = watch.First()) {
        const std::string_view name = VlVrmlName(fault->node);
        const char* const what = fault->kind == VlNumberWatch::Kind::kFloat ? "finite number"
                                 : fault->kind == VlNumberWatch::Kind::kInteger
                                     ? "32-bit integer"
                                     : "unsigned 32-bit integer";
        const std::string reason = std::string(name) + " " + fault->field + " at line " +
                                   std::to_string(fault->line) + ": \"" + VlQuoteText(fault->text) +
                                   "\" is no " + what;
        VlReport(VlChannel::kError, "vlParseScene\n");
        VlReportf(VlChannel::kError, "  %s\n", reason.c_str());
        Refuse(report, reason);
        return false;
    }
    const std::string& problem = partition.GetFirstProblem();
    // A text whose every statement was stepped over is no scene, whatever it is.
    if (failed != 0 || (partition.GetNodeCount() == 0 && partition.GetSkippedCount() > 0)) {
        Refuse(report, problem.empty() ? "Nothing in the file could be read" : problem);
        return false;
    }
    if (report != nullptr) {
        report->skipped += partition.GetSkippedCount();
        for (const auto& [kind, count] : partition.GetSkippedKinds())
            report->NoteLeftOut(kind, count);
        if (report->reason.empty()) report->reason = problem;
    }
    return true;
}
