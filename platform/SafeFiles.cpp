#include "SafeFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>

#include "FileErrors.h"

namespace platform {

namespace {

std::atomic<bool> g_unnamedTemporaries{true};

// Links are followed as far as the system itself would follow them.
constexpr int kMaxLinkHops = 40;
constexpr int kNameTries = 100;
constexpr const char kTempInfix[] = ".zn";
constexpr std::size_t kTempSuffixLength = sizeof kTempInfix - 1 + 6;
constexpr char kNameAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr unsigned kAlphabetSize = sizeof kNameAlphabet - 1;

// Restores errno when a clean-up on a failure path would overwrite the cause.
class ErrnoKeeper {
  public:
    ErrnoKeeper() : saved_(errno) {}
    ~ErrnoKeeper() { errno = saved_; }
    ErrnoKeeper(const ErrnoKeeper&) = delete;
    ErrnoKeeper& operator=(const ErrnoKeeper&) = delete;

  private:
    int saved_;
};

void CloseKeepingErrno(int fd) {
    if (fd < 0) return;
    const ErrnoKeeper keep;
    ::close(fd);
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The text of a symbolic link; empty when it cannot be read.
std::string ReadLink(const std::string& path) {
    std::string text(256, '\0');
    for (;;) {
        const ssize_t n = ::readlink(path.c_str(), text.data(), text.size());
        if (n < 0) return {};
        if (static_cast<std::size_t>(n) < text.size()) {
            text.resize(static_cast<std::size_t>(n));
            return text;
        }
        text.resize(text.size() * 2);
    }
}

// The file that path names once the symbolic links of its last component are followed;
// the folders on the way are left to the system. The file need not exist (a link may
// name a file still to be made). Empty, with errno set, for a loop or an unreadable link.
std::string FollowLinks(std::string path) {
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
        const std::string link = ReadLink(path);
        if (link.empty()) return {};
        if (link.front() == '/') {
            path = link;
        } else {
            const std::string folder = FolderOf(path);
            path = folder == "." ? link : folder == "/" ? "/" + link : folder + "/" + link;
        }
    }
    errno = ELOOP;
    return {};
}

// A fresh name "<base>.znXXXXXX". Names come from the system's random source, so that
// processes forked from one another do not walk the same sequence.
std::string TempName(const std::string& base) {
    unsigned char raw[kTempSuffixLength - (sizeof kTempInfix - 1)];
    if (::getrandom(raw, sizeof raw, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof raw)) {
        static std::atomic<std::uint64_t> counter{0};
        std::uint64_t x = static_cast<std::uint64_t>(
                              std::chrono::steady_clock::now().time_since_epoch().count()) ^
                          (static_cast<std::uint64_t>(::getpid()) << 32) ^
                          (++counter * 0x9E3779B97F4A7C15ull);
        for (unsigned char& byte : raw) {
            x ^= x >> 29;
            x *= 0xBF58476D1CE4E5B9ull;
            byte = static_cast<unsigned char>(x >> 56);
        }
    }
    std::string name = base + kTempInfix;
    for (unsigned char byte : raw)
        name += kNameAlphabet[byte % kAlphabetSize];
    return name;
}

bool IsTempNameOf(const char* name, const std::string& base) {
    const std::size_t n = std::strlen(name);
    if (n != base.size() + kTempSuffixLength) return false;
    if (base.compare(0, base.size(), name, base.size()) != 0) return false;
    const char* tail = name + base.size();
    if (std::strncmp(tail, kTempInfix, sizeof kTempInfix - 1) != 0) return false;
    for (const char* p = tail + sizeof kTempInfix - 1; *p != '\0'; ++p) {
        if (std::strchr(kNameAlphabet, *p) == nullptr) return false;
    }
    return true;
}

std::string ProcPath(int fd) {
    return "/proc/self/fd/" + std::to_string(fd);
}

// Whether the entry st describes can be replaced by a file; false, with errno set, when
// it cannot. A rename would take the place of a folder's name only to be refused, and
// would take that of a device, a FIFO or a socket without a word: the device node would
// be gone and a file of the model in its place (a link to /dev/full, saved over as root).
// Such a name is refused as the system refuses to open a FIFO or a socket it cannot
// write to (ENXIO).
bool Replaceable(const struct stat& st) {
    if (S_ISDIR(st.st_mode)) {
        errno = EISDIR;
        return false;
    }
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) || S_ISFIFO(st.st_mode) ||
        S_ISSOCK(st.st_mode)) {
        errno = ENXIO;
        return false;
    }
    return true;
}

}  // namespace

void SetUnnamedTemporaries(bool allowed) {
    g_unnamedTemporaries = allowed;
}

ReplacementFile::~ReplacementFile() {
    const ErrnoKeeper keep;
    if (!tempName_.empty()) ::unlinkat(dir_, tempName_.c_str(), 0);
    if (fd_ >= 0) ::close(fd_);
    if (dir_ >= 0) ::close(dir_);
}

bool ReplacementFile::Open(const char* target) {
    if (OpenTemporary(target)) return true;
    NoteFileError(errno);
    return false;
}

bool ReplacementFile::OpenTemporary(const char* target) {
    if (fd_ >= 0 || target == nullptr || *target == '\0') {
        errno = EINVAL;
        return false;
    }
    target_ = FollowLinks(target);
    if (target_.empty()) return false;
    base_ = NameOf(target_);
    if (base_.empty() || base_ == "." || base_ == "..") {
        errno = EISDIR;
        return false;
    }
    if (base_.size() + kTempSuffixLength > NAME_MAX) {
        errno = ENAMETOOLONG;
        return false;
    }
    dir_ = ::open(FolderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir_ < 0) return false;

    struct stat old {};
    const bool exists = ::fstatat(dir_, base_.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0;
    if (exists && !Replaceable(old)) return false;
    const bool replaces = exists && S_ISREG(old.st_mode);
    // A new file is made as any new file would be (the process's umask, the folder's
    // default permissions); one that replaces a file stays private until it has that
    // file's permissions.
    const int mode = replaces ? 0600 : 0666;
    // The temporary file comes locked: the lock tells the clean-up of other saves that it
    // is in use, and goes away with the process, however that ends.
    if (!((g_unnamedTemporaries && OpenUnnamed(mode)) || OpenNamed(mode))) return false;
    if (replaces) {
        // The group too, where the owner may give it; the permissions are set afterwards
        // because a change of group may clear some of them.
        [[maybe_unused]] const int grouped = ::fchown(fd_, static_cast<uid_t>(-1), old.st_gid);
        if (::fchmod(fd_, old.st_mode & 07777) != 0) return false;
    }
    return true;
}

bool ReplacementFile::OpenUnnamed(int mode) {
#ifdef O_TMPFILE
    const int fd = ::openat(dir_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    if (fd < 0) return false;
    // The complete file gets its name through /proc; without it the named path is surer
    // than linking by descriptor, which needs a privilege.
    if (::access(ProcPath(fd).c_str(), F_OK) != 0) {
        ::close(fd);
        return false;
    }
    // Nobody else can reach a file without a name: the lock is there before the name.
    ::flock(fd, LOCK_EX | LOCK_NB);
    fd_ = fd;
    return true;
#else
    (void)mode;
    return false;
#endif
}

bool ReplacementFile::OpenNamed(int mode) {
    for (int attempt = 0; attempt < kNameTries; ++attempt) {
        std::string name = TempName(base_);
        const int fd = ::openat(dir_, name.c_str(),
                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd < 0) {
            if (errno != EEXIST) return false;
            continue;
        }
        // Between making the name and locking it, the clean-up of another save may take
        // the file for a leftover: it then holds the lock, or has already removed the
        // name. Such a file would never reach the target, so take a fresh name.
        if (!LockedWhileNamed(fd)) {
            CloseKeepingErrno(fd);
            continue;
        }
        fd_ = fd;
        tempName_ = std::move(name);
        return true;
    }
    return false;
}

// A file system without these locks leaves the file unlocked, as it leaves every other
// save's; only another holder of the lock, or a lost name, is a reason to start again.
bool ReplacementFile::LockedWhileNamed(int fd) {
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) return false;
    struct stat st {};
    return ::fstat(fd, &st) == 0 && st.st_nlink > 0;
}

// Gives the complete unnamed file a temporary name: a name cannot be linked over an
// existing file, so the file reaches the target by a rename like a named one.
bool ReplacementFile::LinkUnnamed() {
    const std::string proc = ProcPath(fd_);
    for (int attempt = 0; attempt < kNameTries; ++attempt) {
        std::string name = TempName(base_);
        if (::linkat(AT_FDCWD, proc.c_str(), dir_, name.c_str(), AT_SYMLINK_FOLLOW) != 0 &&
            (errno == EEXIST || ::linkat(fd_, "", dir_, name.c_str(), AT_EMPTY_PATH) != 0)) {
            if (errno == EEXIST) continue;
            return false;
        }
        tempName_ = std::move(name);
        return true;
    }
    return false;
}

bool ReplacementFile::Commit() {
    if (Replace()) return true;
    NoteFileError(errno);
    return false;
}

bool ReplacementFile::Replace() {
    if (fd_ < 0 || committed_) {
        errno = EBADF;
        return false;
    }
    if (::fsync(fd_) != 0) return false;
    // Looked at again: what took the target's name while the file was written is not
    // replaced either.
    struct stat now {};
    if (::fstatat(dir_, base_.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && !Replaceable(now))
        return false;
    if (tempName_.empty() && !LinkUnnamed()) return false;
    if (::renameat(dir_, tempName_.c_str(), dir_, base_.c_str()) != 0) return false;
    tempName_.clear();
    committed_ = true;
    // The rename lives in the folder: flushed, it survives a power cut. File systems that
    // cannot flush a folder say so with EINVAL.
    const bool synced = ::fsync(dir_) == 0 || errno == EINVAL;
    RemoveLeftovers();
    return synced;
}

// Temporary files of this target that no save holds any more: those of saves that were
// killed, or that a power cut interrupted after the file got its temporary name.
void ReplacementFile::RemoveLeftovers() const {
    const ErrnoKeeper keep;
    const int scan = ::openat(dir_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (scan < 0) return;
    DIR* folder = ::fdopendir(scan);
    if (folder == nullptr) {
        ::close(scan);
        return;
    }
    std::vector<std::string> found;
    while (const dirent* entry = ::readdir(folder)) {
        if (IsTempNameOf(entry->d_name, base_)) found.emplace_back(entry->d_name);
    }
    ::closedir(folder);
    for (const std::string& name : found) {
        const int fd = ::openat(dir_, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlinkat(dir_, name.c_str(), 0);
        ::close(fd);
    }
}

InputFile::~InputFile() {
    if (fd_ >= 0) CloseKeepingErrno(fd_);
}

bool InputFile::Open(const char* path) {
    if (fd_ >= 0 || path == nullptr) {
        errno = EINVAL;
        return false;
    }
    // Checked before opening too, so that no device is opened at all (opening one may do
    // something); checked again on what was opened, which is what is read.
    struct stat st {};
    if (::stat(path, &st) != 0) return false;
    if (!S_ISREG(st.st_mode)) {
        errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        return false;
    }
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    if (::fstat(fd, &st) != 0) {
        CloseKeepingErrno(fd);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        errno = EINVAL;
        return false;
    }
    fd_ = fd;
    size_ = static_cast<std::uint64_t>(st.st_size);
    return true;
}

bool InputFile::ReadAll(std::vector<char>& bytes) {
    return ReadHead(static_cast<std::size_t>(size_), bytes);
}

bool InputFile::ReadHead(std::size_t max, std::vector<char>& bytes) {
    if (fd_ < 0) {
        errno = EBADF;
        return false;
    }
    bytes.resize(static_cast<std::size_t>(std::min<std::uint64_t>(size_, max)));
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n =
            ::pread(fd_, bytes.data() + got, bytes.size() - got, static_cast<off_t>(got));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
    return true;
}

bool WriteAll(int fd, const char* bytes, std::size_t n) {
    while (n > 0) {
        const ssize_t put = ::write(fd, bytes, n);
        if (put < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (put == 0) {
            // Only a device says nothing was written without saying why.
            errno = EIO;
            return false;
        }
        bytes += put;
        n -= static_cast<std::size_t>(put);
    }
    return true;
}

void StartWriteBack(int fd, std::uint64_t offset, std::uint64_t length) {
#ifdef __linux__
    const ErrnoKeeper keep;
    ::sync_file_range(fd, static_cast<off_t>(offset), static_cast<off_t>(length),
                      SYNC_FILE_RANGE_WRITE);
#else
    (void)fd;
    (void)offset;
    (void)length;
#endif
}

}  // namespace platform
