#include "VlDiagnostics.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>
#include <utility>

namespace {

VlDiagnosticSink& Sink() {
    static VlDiagnosticSink sink;
    return sink;
}

// Writers make parts of a long text on several threads, and any of them may report: one
// report at a time reaches the sink. A sink may report in turn.
std::recursive_mutex& SinkLock() {
    static std::recursive_mutex lock;
    return lock;
}

}  // namespace

VlDiagnosticSink VlSetDiagnosticSink(VlDiagnosticSink sink) {
    const std::lock_guard<std::recursive_mutex> hold(SinkLock());
    return std::exchange(Sink(), std::move(sink));
}

void VlReport(VlChannel channel, std::string_view text) {
    const std::lock_guard<std::recursive_mutex> hold(SinkLock());
    if (Sink()) {
        Sink()(channel, text);
        return;
    }
    std::FILE* stream = channel == VlChannel::kOutput ? stdout : stderr;
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fflush(stream);
}

namespace {

std::string FormatList(const char* format, std::va_list args) {
    std::va_list again;
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, format, args);
    std::string text;
    if (length > 0) {
        text.resize(static_cast<std::size_t>(length));
        std::vsnprintf(text.data(), text.size() + 1, format, again);
    }
    va_end(again);
    return text;
}

}  // namespace

void VlReportf(VlChannel channel, const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    const std::string text = FormatList(format, args);
    va_end(args);
    VlReport(channel, text);
}

std::string VlFormat(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    std::string text = FormatList(format, args);
    va_end(args);
    return text;
}
