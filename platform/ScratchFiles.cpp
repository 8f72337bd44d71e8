#include "ScratchFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <vector>

namespace platform {

namespace {

constexpr char kLockSuffix[] = ".lock";
constexpr std::size_t kLockSuffixLength = sizeof kLockSuffix - 1;
constexpr std::size_t kUniqueLength = 6;
// What a replacement of a file names its temporary file after (SafeFiles.h).
constexpr char kReplacementInfix[] = ".zn";

std::string Joined(const std::string& dir, const std::string& name) {
    return dir.back() == '/' ? dir + name : dir + "/" + name;
}

std::vector<std::string> EntriesOf(const std::string& dir) {
    std::vector<std::string> names;
    DIR* folder = ::opendir(dir.c_str());
    if (folder == nullptr) return names;
    while (const dirent* entry = ::readdir(folder))
        names.emplace_back(entry->d_name);
    ::closedir(folder);
    return names;
}

bool StartsWith(const std::string& text, const std::string& head) {
    return text.compare(0, head.size(), head) == 0;
}

// The unique part of a claim's lock file name under the stem; empty for any other name.
std::string UniquePartOf(const std::string& name, const std::string& stem) {
    if (name.size() != stem.size() + kUniqueLength + kLockSuffixLength || !StartsWith(name, stem) ||
        name.compare(stem.size() + kUniqueLength, kLockSuffixLength, kLockSuffix) != 0)
        return {};
    const std::string unique = name.substr(stem.size(), kUniqueLength);
    for (const char c : unique) {
        if (std::isalnum(static_cast<unsigned char>(c)) == 0) return {};
    }
    return unique;
}

// Opens a regular file for locking without following a link or waiting on a device; -1
// for anything else.
int OpenToLock(const std::string& path, struct stat& st) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Removes the file unless someone holds it locked (a replacement still being written).
void RemoveUnheld(const std::string& path) {
    struct stat st {};
    const int fd = OpenToLock(path, st);
    if (fd < 0) return;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) ::unlink(path.c_str());
    ::close(fd);
}

}  // namespace

std::string TempDirectory() {
    const char* env = std::getenv("TMPDIR");
    if (env != nullptr && *env != '\0') return env;
    return "/tmp";
}

bool EnsurePrivateDirectory(const std::string& dir) {
    if (dir.empty()) return false;
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat st {};
    return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string ScratchDirectory() {
    std::string base;
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg != nullptr && *xdg == '/') {
        base = xdg;
    } else if (const char* home = std::getenv("HOME"); home != nullptr && *home == '/') {
        base = std::string(home) + "/.cache";
        if (!EnsurePrivateDirectory(base)) return {};
    } else {
        return {};
    }
    const std::string dir = base + "/qortex";
    return EnsurePrivateDirectory(dir) ? dir : std::string();
}

std::string CreateUniqueFile(const std::string& dir, const char* prefix) {
    if (dir.empty() || prefix == nullptr) return {};
    std::string pattern = dir;
    if (pattern.back() != '/') pattern += '/';
    pattern += prefix;
    pattern += "XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = ::mkstemp(name.data());
    if (fd < 0) return {};
    ::close(fd);
    return std::string(name.data());
}

void RemoveAbandonedClaims(const std::string& dir, const std::string& stem,
                           const std::string& suffix) {
    if (dir.empty()) return;
    const std::vector<std::string> names = EntriesOf(dir);
    for (const std::string& name : names) {
        const std::string unique = UniquePartOf(name, stem);
        if (unique.empty()) continue;
        const std::string lock = Joined(dir, name);
        struct stat held {};
        const int fd = OpenToLock(lock, held);
        if (fd < 0) continue;
        // The claimant locks its file before it writes its process id: an empty file is
        // one still being claimed. The lock taken here must be on the file the name still
        // names, or another sweep may have removed it and a new claim taken the name.
        struct stat named {};
        if (held.st_size > 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::stat(lock.c_str(), &named) == 0 && named.st_dev == held.st_dev &&
            named.st_ino == held.st_ino) {
            const std::string base = stem + unique + suffix;
            ::unlink(Joined(dir, base).c_str());
            for (const std::string& other : names) {
                if (StartsWith(other, base + kReplacementInfix)) RemoveUnheld(Joined(dir, other));
            }
            ::unlink(lock.c_str());
        }
        ::close(fd);
    }
}

ScratchClaim::~ScratchClaim() {
    GiveUp();
}

bool ScratchClaim::Take(const std::string& dir, const std::string& stem,
                        const std::string& suffix) {
    GiveUp();
    if (dir.empty()) return false;
    RemoveAbandonedClaims(dir, stem, suffix);
    const std::string pattern = Joined(dir, stem + std::string(kUniqueLength, 'X') + kLockSuffix);
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = ::mkostemps(name.data(), static_cast<int>(kLockSuffixLength), O_CLOEXEC);
    if (fd < 0) return false;
    const std::string pid = std::to_string(::getpid()) + "\n";
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 ||
        ::write(fd, pid.data(), pid.size()) != static_cast<ssize_t>(pid.size())) {
        ::unlink(name.data());
        ::close(fd);
        return false;
    }
    lock_ = name.data();
    path_ = lock_.substr(0, lock_.size() - kLockSuffixLength) + suffix;
    fd_ = fd;
    owner_ = ::getpid();
    // The lock file's name is new, so no running process holds this name: whatever is
    // there was left behind.
    ::unlink(path_.c_str());
    return true;
}

void ScratchClaim::GiveUp() {
    if (fd_ < 0) return;
    if (::getpid() == owner_) {
        ::unlink(path_.c_str());
        ::unlink(lock_.c_str());
    }
    // Closing leaves the lock to the claimant where the descriptor was inherited.
    ::close(fd_);
    fd_ = -1;
    owner_ = 0;
    path_.clear();
    lock_.clear();
}

}  // namespace platform
