// Files that are replaced whole and read whole.
//
// A replacement is written under a temporary name in the target's own folder and renamed
// over the target only when it is complete and on the device, so the target always holds
// the old content or the new one, never a mix, and a save that is interrupted never
// leaves the target damaged. Where the system allows it the temporary file has no name
// at all until it is complete, so a save that is killed leaves nothing behind; elsewhere
// it has a name "<target>.znXXXXXX", and such a leftover is removed by the next
// successful save of that target.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// New content for one file. Nothing reaches the target before Commit succeeds; an
// uncommitted replacement takes its temporary file away when it is destroyed.
class ReplacementFile {
  public:
    ReplacementFile() = default;
    ~ReplacementFile();
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    // Follows symbolic links from target to the file they name (which may not exist yet),
    // opens that file's folder and creates the temporary file there. The temporary file
    // gets the permissions of the file it will replace, or those of an ordinary new file.
    // False, with errno set and noted (FileErrors.h), when the folder cannot take a new
    // file; (EISDIR) when a folder has the target's name: no rename could replace it, and
    // a save should not write its whole file to learn that; and (ENXIO) when a device, a
    // FIFO or a socket has it: a rename would put a file in its place. Nothing is made
    // in either case.
    bool Open(const char* target);

    // The temporary file, open for writing.
    int Descriptor() const { return fd_; }

    // The file that Commit replaces: the target after its symbolic links.
    const std::string& Target() const { return target_; }

    // Puts everything written through Descriptor on the device, renames the temporary
    // file over the target and puts the folder on the device too. False, with errno set
    // and noted, when that fails, and (as Open) when a folder, a device, a FIFO or a
    // socket has taken the target's name meanwhile; the target is untouched unless only
    // the final flush of the folder failed.
    bool Commit();

  private:
    bool OpenTemporary(const char* target);
    bool Replace();
    bool OpenUnnamed(int mode);
    bool OpenNamed(int mode);
    static bool LockedWhileNamed(int fd);
    bool LinkUnnamed();
    void RemoveLeftovers() const;

    std::string target_;
    std::string base_;      // the target's name inside its folder
    std::string tempName_;  // the temporary file's name in the folder; empty while unnamed
    int dir_ = -1;
    int fd_ = -1;
    bool committed_ = false;
};

// Writes all n bytes to fd, through interrupted and partial writes. False, with errno set,
// when the system refuses them (EIO where a device takes nothing without saying why).
bool WriteAll(int fd, const char* bytes, std::size_t n);

// Asks the system to start putting length bytes of fd from offset, already written, on
// the device now rather than at the next flush, so that a save's final flush has less to
// wait for. Only a hint: where the system cannot, nothing happens.
void StartWriteBack(int fd, std::uint64_t offset, std::uint64_t length);

// Whether replacements may use unnamed temporary files where the system has them (on by
// default). Off, they take the path of systems without them; tests use it to reach that
// path on any system.
void SetUnnamedTemporaries(bool allowed);

// A regular file opened for reading whole, no further than the size it had when it was
// opened: a file that keeps growing meanwhile is read to that size and no more.
class InputFile {
  public:
    InputFile() = default;
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // Opens path when it names a regular file (after symbolic links). Devices, FIFOs,
    // sockets and folders are refused without waiting on them: false, with errno set.
    bool Open(const char* path);

    // The size the file had when it was opened.
    std::uint64_t Size() const { return size_; }

    // Reads the file from its start, at most Size() bytes (fewer when it has shrunk since).
    // False, with errno set, on a read error. The buffer is allocated before reading.
    bool ReadAll(std::vector<char>& bytes);

    // Reads the first bytes of the file, at most max of them and no further than Size():
    // a probe of a file's head takes only what it looks at, however large the file is.
    // False, with errno set, on a read error.
    bool ReadHead(std::size_t max, std::vector<char>& bytes);

  private:
    int fd_ = -1;
    std::uint64_t size_ = 0;
};

}  // namespace platform
