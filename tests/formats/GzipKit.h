// Files for the exchange-format tests: a folder of the test's own, gzip members written
// and read by zlib's own gzip streams (standing for the other writers and readers of
// these files), and bytes that do not compress. Header only.
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>
#include <zlib.h>

#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "FileBytes.h"

namespace gzipkit {

// A folder under the system's temporary directory, searchable by every user, removed
// with everything in it at the end (also what a case left unwritable).
class TempFolder {
  public:
    TempFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "zn-formats-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
        std::error_code ignored;
        std::filesystem::permissions(path_, std::filesystem::perms(0755), ignored);
    }
    ~TempFolder() {
        namespace fs = std::filesystem;
        std::error_code ignored;
        for (const auto& entry : fs::recursive_directory_iterator(path_, ignored))
            fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }
    std::vector<std::string> Names() const { return testfiles::Entries(path_); }

  private:
    std::string path_;
};

// A gzip member of text as zlib's gzip stream writes it; scratch is a file name it may use.
inline std::string GzipOf(const std::string& text, const std::string& scratch) {
    gzFile out = gzopen(scratch.c_str(), "wb6");
    if (out == nullptr) return {};
    if (!text.empty()) gzwrite(out, text.data(), static_cast<unsigned>(text.size()));
    gzclose(out);
    std::string bytes = testfiles::Slurp(scratch);
    std::error_code ignored;
    std::filesystem::remove(scratch, ignored);
    return bytes;
}

// The text of a file through zlib's gzip stream; nullopt when the stream reports an error.
inline std::optional<std::string> InflatedFile(const std::string& path) {
    gzFile in = gzopen(path.c_str(), "rb");
    if (in == nullptr) return std::nullopt;
    std::string text;
    char buffer[4096];
    int n = 0;
    while ((n = gzread(in, buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<std::size_t>(n));
    const bool ok = n == 0;
    if (gzclose(in) != Z_OK || !ok) return std::nullopt;
    return text;
}

// Bytes that do not compress, the same on every run.
inline std::string RandomBytes(std::size_t n) {
    std::mt19937 random(7);
    std::string bytes(n, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    return bytes;
}

}  // namespace gzipkit
