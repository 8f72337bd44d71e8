// The recently used files: newest first, a file opened again moves to the top, at most
// a fixed number of entries; every change goes to the store at once.
#pragma once

#include <string>
#include <vector>

#include "Roles.h"

namespace platform {

class RecentFiles {
  public:
    RecentFiles(RecentFileStore& store, std::size_t capacity);
    void Add(const std::string& added);
    void Remove(std::size_t index);
    const std::vector<std::string>& Paths() const { return paths_; }
    std::size_t Capacity() const { return capacity_; }

  private:
    RecentFileStore& store_;
    std::size_t capacity_;
    std::vector<std::string> paths_;
};

}  // namespace platform
