// A folder of its own under the system's temporary directory that is also the user's
// scratch folder while it lives: start-up deletes a copy buffer left there, and a test
// must not touch the real one. Header only.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>

namespace scratchhome {

class ScratchHome {
  public:
    ScratchHome() {
        std::string pattern = (std::filesystem::temp_directory_path() / "qortex_ui_XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
        if (const char* cache = getenv("XDG_CACHE_HOME")) saved_ = cache;
        setenv("XDG_CACHE_HOME", path_.c_str(), 1);
    }
    ~ScratchHome() {
        if (saved_)
            setenv("XDG_CACHE_HOME", saved_->c_str(), 1);
        else
            unsetenv("XDG_CACHE_HOME");
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    ScratchHome(const ScratchHome&) = delete;
    ScratchHome& operator=(const ScratchHome&) = delete;
    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
    std::optional<std::string> saved_;
};

}  // namespace scratchhome
