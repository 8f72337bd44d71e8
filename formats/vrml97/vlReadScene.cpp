// The scene of a VRML97-based file, as both readers take it: the header line first, then the
// parser, whose problems become the read's reason and skipped count.
#include <span>
#include <string>
#include <string_view>

#include "VlDiagnostics.h"
#include "VlNumbers.h"
#include "VlPartition.h"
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

bool vlParseScene(VlPartition& partition, std::span<const char> bytes, const char* path,
                  znReadReport* report) {
    if (!vlHasVrmlHeader(bytes)) {
        Refuse(report, "The file does not begin with \"#VRML V2.0 utf8\"");
        return false;
    }
    // The library reads a number no float holds as 0; a model built from that would differ
    // from the file without a word, so the readers refuse it in the fields that make the
    // model: points, normals, texture coordinates, colours and placements.
    const VlFloatWatch watch({"point", "vector", "color", "diffuseColor", "emissiveColor",
                              "specularColor", "translation", "rotation", "scale",
                              "scaleOrientation", "center"});
    const int failed = partition.ReadFile(bytes, path);
    if (const VlFloatWatch::Fault* fault = watch.First()) {
        // Node classes are the VRML names after the library's prefix.
        const std::string_view node = fault->node;
        const std::string_view name = node.starts_with("Vl") ? node.substr(2) : node;
        const std::string reason = std::string(name) + " " + fault->field + " at line " +
                                   std::to_string(fault->line) + ": \"" + fault->text +
                                   "\" is no finite number";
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
        if (report->reason.empty()) report->reason = problem;
    }
    return true;
}
