// Whether the reason of a refused read is told in words for its user: something is said,
// and neither a kernel error class ("znErrInvMatrix") nor a source unit with the line of a
// check (" at znMatrix 868") is part of it. Lines of the file ("at line 12") are words.
// Free of the test framework, so that the fuzz targets ask it too.
#pragma once

#include <regex>
#include <string>

namespace refusal {

inline bool InWords(const std::string& reason) {
    // A unit name is one word with a capital after its first letter.
    static const std::regex unitAndLine(R"( at [A-Za-z]+[A-Z][A-Za-z0-9]* [0-9]+)");
    return !reason.empty() && reason.find("znErr") == std::string::npos &&
           !std::regex_search(reason, unitAndLine);
}

}  // namespace refusal
