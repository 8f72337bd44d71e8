// What the KWF3 benchmarks share: scratch files, the shell operations that time the
// kernel's part of a read, and the pieces of the baseline that a bare Xerces DOM parse of
// a file's bytes is walked with (numbers turned into numbers, BASE64 payloads into
// bytes).
#pragma once

#include <unistd.h>

#include <array>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#include "BenchSupport.h"
#include "znEuler0.h"
#include "znOp0Registry.h"
#include "znPolygon.h"
#include "znSsOp0.h"

namespace bench {

// Time inside the kernel's calls, on the monotonic clock: the edge reading makes hundreds
// of thousands of them, and the thread's processor clock costs a system call each.
struct KernelClock {
    static double Now() {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    template <class Work>
    static auto Timed(double& seconds, Work&& work) {
        struct Stop {
            double& seconds;
            double start = Now();
            ~Stop() { seconds += Now() - start; }
        } stop{seconds};
        return work();
    }
    // The polygon-set builder (and the merge of built shells); the edge reading's calls: finding each edge between its two
    // vertices, storing its factor, tying its curve.
    static inline double build = 0.0;
    static inline double edges = 0.0;
};

// The level-0 shell operations and Euler module with those calls timed wherever they are
// called from: the kernel's part of a read, measured inside the read.
class TimedSsOp : public znSsOp0 {
  public:
    znArray<znSs*> GenerateSsFromPolygons(const znPolygon& polygons, double tolerance, int kind,
                                          znIndexOut indexOut) override {
        return KernelClock::Timed(KernelClock::build, [&] {
            return znSsOp0::GenerateSsFromPolygons(polygons, tolerance, kind, indexOut);
        });
    }
    // The VRML97 import merges the shells it builds: shell building too.
    znArray<znSs*> MergeShells(const znArray<znSs*>& shapes, double tolerance,
                               int secondPass) override {
        return KernelClock::Timed(KernelClock::build, [&] {
            return znSsOp0::MergeShells(shapes, tolerance, secondPass);
        });
    }
    znArray<znCurve*> GetEdgesBetween(znPoint* a, znPoint* b) override {
        return KernelClock::Timed(KernelClock::edges,
                                  [&] { return znSsOp0::GetEdgesBetween(a, b); });
    }
    void SetEdgeRoundFactor(znCurve* edge, double factor) override {
        KernelClock::Timed(KernelClock::edges,
                           [&] { znSsOp0::SetEdgeRoundFactor(edge, factor); });
    }
};

class TimedEuler : public znEuler0 {
  public:
    znCurve TieCurve(znEdge* edge, znCurve* curve) override {
        return KernelClock::Timed(KernelClock::edges,
                                  [&] { return znEuler0::TieCurve(edge, curve); });
    }
};

class TimingRegistry : public znOp0Registry {
  public:
    znSsOp* CreateSsOp(int level) override { return level == 0 ? new TimedSsOp() : nullptr; }
    znEuler* CreateEuler(int level) override { return level == 0 ? new TimedEuler() : nullptr; }
};

inline std::string Kw3ScratchPath(const char* what) {
    return "/tmp/qortex_kw3_bench_" + std::to_string(::getpid()) + "_" + what + ".kw3";
}

inline std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Seconds of the thread's processor time the work takes.
double Timed(const auto& work) {
    const double start = ThreadSeconds();
    work();
    return ThreadSeconds() - start;
}

inline bool Separates(char16_t c) {
    return c == u' ' || c == u',' || c == u'\n' || c == u'\r' || c == u'\t';
}

// Every number of a text, converted after narrowing; returns their sum so that nothing is
// thrown away.
template <class T>
T NumbersOf(const char16_t* text) {
    T sum = 0;
    char token[64];
    const char16_t* p = text;
    while (*p != u'\0') {
        while (*p != u'\0' && Separates(*p))
            ++p;
        int n = 0;
        while (*p != u'\0' && !Separates(*p) && n < 63)
            token[n++] = static_cast<char>(*p++);
        if (n == 0) break;
        T value = 0;
        std::from_chars(token, token + n, value);
        sum += value;
    }
    return sum;
}

// The bytes of a BASE64 text, anything outside the alphabet skipped; returns their sum.
inline std::uint64_t Base64Of(const char16_t* text) {
    static const auto values = [] {
        std::array<std::uint8_t, 128> v{};
        v.fill(255);
        const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        for (int i = 0; i < 64; ++i)
            v[static_cast<unsigned char>(alphabet[i])] = static_cast<std::uint8_t>(i);
        v['='] = 0;
        return v;
    }();
    std::uint64_t sum = 0;
    std::uint32_t group = 0;
    int n = 0;
    for (const char16_t* p = text; *p != u'\0'; ++p) {
        const std::uint8_t v = *p < 128 ? values[*p] : 255;
        if (v == 255) continue;
        group = group << 6 | v;
        if (++n == 4) {
            sum += (group >> 16) + ((group >> 8) & 255) + (group & 255);
            group = 0;
            n = 0;
        }
    }
    return sum;
}

}  // namespace bench
