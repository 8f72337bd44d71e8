// Whether the reason of a refused read is told in words for its user: something is said,
// and neither a kernel error class ("znErrInvMatrix") nor a source unit with the line of a
// check (" at znMatrix 868") is part of it. Lines of the file ("at line 12") are words.
#pragma once

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace refusal {

inline ::testing::AssertionResult InWords(const std::string& reason) {
    // A unit name is one word with a capital after its first letter.
    static const std::regex unitAndLine(R"( at [A-Za-z]+[A-Z][A-Za-z0-9]* [0-9]+)");
    if (reason.empty()) return ::testing::AssertionFailure() << "no reason";
    if (reason.find("znErr") != std::string::npos || std::regex_search(reason, unitAndLine))
        return ::testing::AssertionFailure() << "a code, not words: " << reason;
    return ::testing::AssertionSuccess();
}

}  // namespace refusal
