// The native model file is not readable or writable yet: every routine refuses, so the
// save and load slots fail cleanly and leave the models as they are.
#include "znModelFile.h"

#include "znError.h"

namespace znModelFile {

namespace {
constexpr const char* kUnit = "znModelFile";
}

}  // namespace znModelFile
