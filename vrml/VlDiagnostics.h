// The library's diagnostics: a line naming the operation, then indented detail lines.
// Most go to the standard error stream; a few (the class registry's report, the output
// streams' failures) go to the standard output stream. Both pass through one sink, which
// tests replace to see what was reported. Reports from several threads reach it one at a
// time.
#pragma once

#include <functional>
#include <string>
#include <string_view>

enum class VlChannel {
    kError,   // the standard error stream
    kOutput,  // the standard output stream
};

using VlDiagnosticSink = std::function<void(VlChannel, std::string_view)>;

// Installs a sink and returns the one it replaces; an empty sink restores the streams.
VlDiagnosticSink VlSetDiagnosticSink(VlDiagnosticSink sink);

// Passes text to the sink as it is.
void VlReport(VlChannel channel, std::string_view text);

// Formats as printf does (integers, texts, and the fractions the interpolators report)
// and passes the result to the sink; the text has no length limit.
void VlReportf(VlChannel channel, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The text printf would print (integers, texts and fractions), without a length limit.
std::string VlFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
