#include "znFileBytes.h"

#include <atomic>
#include <new>

#include "SafeFiles.h"
#include "znCompressor.h"
#include "znError.h"
#include "znReadRefusal.h"

namespace {

constexpr const char* kUnit = "znFileBytes";
constexpr int kLineNoOpen = 20;
constexpr int kLineFileOverLimit = 30;
constexpr int kLineNoBuffer = 40;
constexpr int kLineNoRead = 50;
constexpr int kLineCorrupt = 60;
constexpr int kLineTextOverLimit = 70;
constexpr int kLineNoTextBuffer = 80;

// A bomb is bounded by the text held, not by how densely it packs: deflate packs long runs
// of one byte about 1,000 to 1, and the writers' own files come close wherever their text
// repeats (a long name, a plain picture), so any ratio below deflate's own ceiling would
// refuse files that Save wrote. The largest honest save, the .wrz of a 1,000 x 1,000
// height field, is about 860 MB of text.
constexpr std::size_t kDefaultLimit = std::size_t{1} << 30;

std::atomic<std::size_t> g_limit{kDefaultLimit};

}  // namespace

std::string znFileBytesReason(const znError& error) {
    static constexpr znCheckReason kReasons[] = {
        {kLineNoOpen, "the file cannot be opened: it is missing, not readable, or no regular file"},
        {kLineFileOverLimit, "the file is larger than a read can take"},
        {kLineNoBuffer, "there is not enough memory to hold the file"},
        {kLineNoRead, "the file cannot be read"},
        {kLineCorrupt, "the file's gzip data is damaged or cut short"},
        {kLineTextOverLimit, "the file's gzip data unpacks to more text than a read can take"},
        {kLineNoTextBuffer, "there is not enough memory to unpack the file's gzip data"},
    };
    const char* text = znReasonOf(error, kUnit, kReasons);
    if (text == nullptr) return {};
    std::string reason = text;
    // A size limit is told with its size.
    if (error.Line() == kLineFileOverLimit || error.Line() == kLineTextOverLimit) {
        const std::size_t limit = g_limit.load();
        reason += limit >= (std::size_t{1} << 20) ? " (" + std::to_string(limit >> 20) + " MB)"
                                                   : " (" + std::to_string(limit) + " bytes)";
    }
    return reason;
}

std::size_t znFileBytesLimit() {
    return g_limit.load();
}

void znSetFileBytesLimit(std::size_t bytes) {
    g_limit.store(bytes);
}

std::vector<char> znReadFileBytes(const char* path, int* plainOut) {
    const std::size_t limit = g_limit.load();
    platform::InputFile in;
    if (path == nullptr || !in.Open(path)) throw znErrFileNoOpen(kUnit, kLineNoOpen);
    if (in.Size() > limit) throw znErrFileNoRead(kUnit, kLineFileOverLimit);
    std::vector<char> bytes;
    bool read = false;
    try {
        read = in.ReadAll(bytes);
    } catch (const std::bad_alloc&) {
        throw znErrNoMemory(kUnit, kLineNoBuffer);
    }
    if (!read) throw znErrFileNoRead(kUnit, kLineNoRead);
    if (!znCompressor::IsGzip(bytes.data(), bytes.size())) {
        if (plainOut != nullptr) *plainOut = 1;
        return bytes;
    }
    std::vector<char> text;
    switch (znCompressor::Inflate(bytes.data(), bytes.size(), limit, text)) {
        case znCompressor::Inflated::kDone: break;
        case znCompressor::Inflated::kCorrupt: throw znErrFileNoRead(kUnit, kLineCorrupt);
        case znCompressor::Inflated::kOverLimit: throw znErrFileNoRead(kUnit, kLineTextOverLimit);
        case znCompressor::Inflated::kNoMemory: throw znErrNoMemory(kUnit, kLineNoTextBuffer);
    }
    if (plainOut != nullptr) *plainOut = 0;
    return text;
}
