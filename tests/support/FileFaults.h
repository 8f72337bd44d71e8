// Faults of the file system for the tests of saves: a user who may not write where the
// files' owner may, and files that cannot grow past a few bytes. Header only.
#pragma once

#include <signal.h>
#include <sys/fsuid.h>
#include <sys/resource.h>
#include <unistd.h>

namespace filefaults {

// Runs an operation as a user who may not write where the owner of the files may; the
// tests run as root in CI, and root may write anywhere.
class AsOtherUser {
  public:
    AsOtherUser() {
        if (::geteuid() == 0) {
            ::setfsuid(65534);
            changed_ = true;
        }
    }
    ~AsOtherUser() {
        if (changed_) ::setfsuid(0);
    }

  private:
    bool changed_ = false;
};

// Lets no file of the process grow past a few bytes (four kilobytes unless told), as a
// full disk would.
class SmallFileLimit {
  public:
    explicit SmallFileLimit(rlim_t bytes = 4096) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        oldHandler_ = ::signal(SIGXFSZ, SIG_IGN);
        rlimit small = saved_;
        small.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &small);
    }
    ~SmallFileLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        ::signal(SIGXFSZ, oldHandler_);
    }

  private:
    rlimit saved_{};
    sighandler_t oldHandler_ = nullptr;
};

}  // namespace filefaults
