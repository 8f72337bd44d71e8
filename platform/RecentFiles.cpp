#include "RecentFiles.h"

#include <algorithm>

namespace platform {

RecentFiles::RecentFiles(RecentFileStore& store, std::size_t capacity)
    : store_(store), capacity_(capacity) {
    for (std::string& path : store_.Load()) {
        if (path.empty() || std::find(paths_.begin(), paths_.end(), path) != paths_.end()) continue;
        if (paths_.size() == capacity_) break;
        paths_.push_back(std::move(path));
    }
}

void RecentFiles::Add(const std::string& added) {
    if (added.empty() || capacity_ == 0) return;
    // The path may be one of the entries themselves (a recent file opened again).
    const std::string path = added;
    std::erase(paths_, path);
    paths_.insert(paths_.begin(), path);
    if (paths_.size() > capacity_) paths_.resize(capacity_);
    store_.Store(paths_);
}

void RecentFiles::Remove(std::size_t index) {
    if (index >= paths_.size()) return;
    paths_.erase(paths_.begin() + static_cast<std::ptrdiff_t>(index));
    store_.Store(paths_);
}

}  // namespace platform
