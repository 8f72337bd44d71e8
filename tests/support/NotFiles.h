// Names that a save must refuse because no regular file lies under them: a FIFO, a socket
// and a device, each named directly, through a link and through a chain of links. A rename
// over such a name would put a file where the pipe or the device was. Header only, so
// that tests of the platform layer use it without the kernel.
//
// The device is the null device. A test that may write in /dev (root, as in CI) gets a
// node of its own in the folder, so that a save that fails to refuse replaces that node
// and never the system's; any other test links to /dev/null itself, which it cannot harm.
#pragma once

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

namespace notfiles {

// What a name is (not following a last link): its kind, the device it stands for and, for
// a link, its text. Two looks alike are the same entry, untouched.
inline std::string Look(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return "(missing)";
    if (S_ISLNK(st.st_mode)) {
        std::string text(4096, '\0');
        const ssize_t n = ::readlink(path.c_str(), text.data(), text.size());
        text.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
        return "(link to " + text + ")";
    }
    if (S_ISFIFO(st.st_mode)) return "(fifo)";
    if (S_ISSOCK(st.st_mode)) return "(socket)";
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
        return std::string(S_ISCHR(st.st_mode) ? "(character" : "(block") + " device " +
               std::to_string(major(st.st_rdev)) + "," + std::to_string(minor(st.st_rdev)) + ")";
    if (S_ISDIR(st.st_mode)) return "(folder)";
    return "(file)";
}

// One name a save is given, and the entry its links end at.
struct Name {
    std::string what;
    std::string path;
    std::string end;
};

// The null device for the folder: a node of its own in it under the name where the test
// may write in /dev, else /dev/null; empty when neither can be had.
inline std::string NullDevice(const std::string& folder, const std::string& name) {
    if (::access("/dev", W_OK) != 0) return "/dev/null";
    const std::string node = folder + "/" + name;
    if (::mknod(node.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) return {};
    return node;
}

// Makes, in folder, a FIFO, a socket and a null device (each where the system lets the
// test make it) under names "<stem>-<what><ending>", so that a name chooses the format of
// its ending, and returns the names a save may be given for them: each itself (the device
// only where it is the folder's own), a link to each and, for the FIFO, a chain of two
// links.
inline std::vector<Name> Make(const std::string& folder, const std::string& stem,
                              const std::string& ending = {}) {
    std::vector<Name> names;
    const auto named = [&](const char* what) { return stem + "-" + what + ending; };
    const auto link = [&](const char* what, const std::string& name, const std::string& to,
                          const std::string& end) {
        const std::string path = folder + "/" + name;
        if (::symlink(to.c_str(), path.c_str()) == 0) names.push_back({what, path, end});
    };
    const std::string fifo = folder + "/" + named("fifo");
    if (::mkfifo(fifo.c_str(), 0644) == 0) {
        names.push_back({"a FIFO", fifo, fifo});
        link("a link to a FIFO", named("to-fifo"), named("fifo"), fifo);
        link("a chain of links to a FIFO", named("chain"), named("to-fifo"), fifo);
    }
    const std::string socket = folder + "/" + named("socket");
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (socket.size() < sizeof address.sun_path) {
        std::memcpy(address.sun_path, socket.c_str(), socket.size() + 1);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (fd >= 0 &&
            ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
            names.push_back({"a socket", socket, socket});
            link("a link to a socket", named("to-socket"), named("socket"), socket);
        }
        if (fd >= 0) ::close(fd);
    }
    const std::string device = NullDevice(folder, named("null"));
    if (!device.empty()) {
        if (device.rfind(folder + "/", 0) == 0) names.push_back({"a device", device, device});
        link("a link to a device", named("to-null"), device, device);
    }
    return names;
}

}  // namespace notfiles
