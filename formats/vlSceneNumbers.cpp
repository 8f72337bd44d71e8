#include "vlSceneNumbers.h"

#include <string_view>

#include "VlDiagnostics.h"
#include "VlNumbers.h"
#include "VlPartition.h"
#include "znError.h"

int vlReadSceneNumbers(VlPartition& partition, std::span<const char> bytes, const char* path,
                       const char* unit, int line) {
    // Coordinate and TextureCoordinate points, Normal vectors, Color and Material colours,
    // and the fields of a Transform.
    const VlFloatWatch watch({"point", "vector", "color", "diffuseColor", "emissiveColor",
                              "specularColor", "translation", "rotation", "scale",
                              "scaleOrientation", "center"});
    const int read = partition.ReadFile(bytes, path);
    if (const VlFloatWatch::Fault* fault = watch.First()) {
        // Node classes are the VRML names after the library's prefix.
        const std::string_view node = fault->node;
        const std::string_view name = node.starts_with("Vl") ? node.substr(2) : node;
        VlReport(VlChannel::kError, "vlReadSceneNumbers\n");
        VlReportf(VlChannel::kError, "  %.*s %s at line %d: \"%s\" is no finite number\n",
                  static_cast<int>(name.size()), name.data(), fault->field.c_str(), fault->line,
                  fault->text.c_str());
        throw znErrInvFormat(unit, line);
    }
    return read;
}
