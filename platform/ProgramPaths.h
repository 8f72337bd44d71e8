// Paths the program derives from where it was started.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The directory part of an executable path, cut at the last '/', without the slash;
// empty when the path has no slash.
std::string ProgramDirectoryOf(std::string_view executablePath);

// The name after the last '/'.
std::string FileNameOf(std::string_view path);

// A dialog filter list written as "Text|patterns|Text|patterns||" (patterns separated by
// ';') in Qt's form, one entry a pair: "Text (*.a *.b)". A parenthesised pattern list at
// the end of the text is replaced by the entry's own patterns.
std::vector<std::string> QtFilterList(std::string_view barFilter);

}  // namespace platform
