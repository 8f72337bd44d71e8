// KWF version 1 is not built yet: its reader and writer refuse before they touch a model
// or a file.
#include "VlPartition.h"
#include "vlExchange.h"
#include "znError.h"

namespace {

constexpr const char* kKWF = "znFileKWF";

}  // namespace

znModel* vlReadKWFFile(znModel*, std::span<const char>, const char*, int) {
    throw znErrNoModule(kKWF, 1);
}

std::unique_ptr<VlPartition> vlWriteKWFFile(const znArray<znShell*>&) {
    throw znErrNoModule(kKWF, 3);
}
