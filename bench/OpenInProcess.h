// A file opened by a program of its own, as the window's Open goes (zn_hostile_read open,
// beside the benchmark, or the reader QORTEX_OPEN_WITH names: an older build for the
// figures before), in a fresh process each time: what the user meets, with the process's
// processor time and peak memory. Given a second path, the program then saves the model
// there as Save As does, and a refused save is a fault.
#pragma once

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace bench {

// What a program of its own took to open a file: wall, user and system seconds, peak
// resident megabytes, and the counts it printed (or why it gave none).
struct Opened {
    double wall = 0.0, user = 0.0, system = 0.0, peak = 0.0;
    double read = 0.0;  // the read's own processor time, as the reader prints it
    std::string counts, fault;
};

// The reader: QORTEX_OPEN_WITH, or zn_hostile_read beside this program.
inline std::string Reader() {
    if (const char* with = std::getenv("QORTEX_OPEN_WITH")) return with;
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "zn_hostile_read").string();
}

inline Opened OpenInAProcess(const std::string& path, const std::string& saved = "") {
    Opened opened;
    std::string reader = Reader();
    int out[2];
    if (::pipe(out) != 0) {
        opened.fault = "no pipe";
        return opened;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::string open = "open";
    std::string file = path;
    std::string savedAs = saved;
    char* argv[] = {reader.data(), open.data(), file.data(), saved.empty() ? nullptr : savedAs.data(),
                    nullptr};
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, reader.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t got; spawned == 0 && (got = ::read(out[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(got));
    ::close(out[0]);
    if (spawned != 0) {
        opened.fault = "could not start " + reader;
        return opened;
    }
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    opened.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    opened.user = static_cast<double>(usage.ru_utime.tv_sec) + 1e-6 * static_cast<double>(usage.ru_utime.tv_usec);
    opened.system = static_cast<double>(usage.ru_stime.tv_sec) + 1e-6 * static_cast<double>(usage.ru_stime.tv_usec);
    opened.peak = static_cast<double>(usage.ru_maxrss) / 1024.0;
    // The reader's own figure where it prints one: the peak the parent learns counts the
    // parent's memory as well, from before the reader replaced it.
    if (const std::size_t own = text.find("peak: "); own != std::string::npos)
        opened.peak = std::strtod(text.c_str() + own + 6, nullptr) / 1024.0;
    // "model: S shells, F faces, V vertices"
    long shells = 0, faces = 0, vertices = 0;
    const std::size_t at = text.find("model: ");
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || at == std::string::npos ||
        std::sscanf(text.c_str() + at, "model: %ld shells, %ld faces, %ld vertices", &shells, &faces,
                    &vertices) != 3) {
        opened.fault = "the reader did not open the file: " + text;
        return opened;
    }
    // "save as SAVED: status 0 in T s"
    if (!saved.empty() && text.find("save as " + saved + ": status 0 ") == std::string::npos) {
        opened.fault = "the reader did not save the model: " + text;
        return opened;
    }
    // "open PATH: read (status 0) in T s"
    const std::size_t in = text.rfind(" in ", at);
    if (in != std::string::npos) opened.read = std::strtod(text.c_str() + in + 4, nullptr);
    opened.counts = std::to_string(shells) + " " + std::to_string(faces) + " " + std::to_string(vertices);
    return opened;
}

// A run's figures: the time given as the iteration's, the process's user and system time and
// peak memory as counters, the counts of the model read as the label. False, and the run
// skipped with the reason, where the file did not open.
inline bool Record(benchmark::State& state, const Opened& opened, double seconds) {
    if (!opened.fault.empty()) {
        state.SkipWithError(opened.fault.c_str());
        return false;
    }
    state.SetIterationTime(seconds);
    state.counters["user s"] = opened.user;
    state.counters["system s"] = opened.system;
    state.counters["peak MB"] = opened.peak;
    state.SetLabel(opened.counts);
    return true;
}

}  // namespace bench
