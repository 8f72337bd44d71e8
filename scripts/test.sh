#!/usr/bin/env bash
# Installs what is missing, builds the test configuration (AddressSanitizer and
# UndefinedBehaviorSanitizer, pools switched to plain new/delete) and runs every test, runs
# the fuzz targets, then builds the release configuration with the system's compiler and
# runs every test executable again in it, each whole in one process.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$root/scripts/install-deps.sh"

# ccache keys on paths relative to the checkout, so every clone of it shares one cache and
# a second run, in whatever folder, compiles only what changed. The test framework's
# precompiled header needs the two sloppiness settings to be cached at all.
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime

# One clang build serves the tests and the fuzz targets: clang compiles the sanitized
# test code about twice as fast as GCC here and lld links it about three times as fast,
# which keeps the run short on a two-core machine. The kernel alone carries the fuzzer's
# coverage instrumentation (see CMakeLists.txt).
build="$root/build/test"
CC=clang-14 CXX=clang++-14 cmake -S "$root" -B "$build" -G Ninja \
  -DCMAKE_BUILD_TYPE=Debug \
  -DQORTEX_SANITIZE=ON \
  -DQORTEX_USE_POOLS=OFF \
  -DQORTEX_FUZZ=ON \
  -DQORTEX_TEST_PCH=ON \
  -DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld \
  -DCMAKE_SHARED_LINKER_FLAGS=-fuse-ld=lld
cmake --build "$build"
cd "$build"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --output-on-failure -j "$(nproc)"

# The fuzz targets under libFuzzer (clang, AddressSanitizer and UndefinedBehaviorSanitizer),
# each for a fixed time over its own copy of a corpus. A crash, a sanitizer report, a leak
# or an input slower than the timeout makes libFuzzer exit non-zero and fails the run; the
# reproducer is left in build/test/artifacts/ under the target's prefix.
# Usage: fuzz <target> <seconds> <artifact prefix> <corpus> [libFuzzer options...]
fuzz() {
  local target=$1 seconds=$2 prefix=$3 corpus=$4
  shift 4
  ASAN_OPTIONS=detect_leaks=1 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "$build/fuzz/$target" -seed=1 -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    "$@" -artifact_prefix="$build/artifacts/$prefix" "$corpus"
}
rm -rf "$build/artifacts"
mkdir -p "$build/artifacts"

# The native model file reader, for 30 seconds over a copy of the seed corpus.
rm -rf "$build/corpus"
cp -r "$root/fuzz/corpus" "$build/corpus"
fuzz zn_fuzz_model_file 30 "" "$build/corpus"

# Saved histories, beside the reader: each input that reads is undone to its first node,
# redone to its last, saved and read again (fuzz/history_fuzz.cpp), for 25 seconds over
# its own copy of the seed corpus.
rm -rf "$build/history_corpus"
cp -r "$root/fuzz/corpus" "$build/history_corpus"
fuzz zn_fuzz_history 25 history- "$build/history_corpus"

# Indexed polygon and polyline sets built into shells (fuzz/polygon_set_fuzz.cpp), for 20
# seconds from an empty corpus: every input must throw a kernel error, be refused with
# nothing made, or give shells whose half-edges close up.
rm -rf "$build/polyset_corpus"
mkdir -p "$build/polyset_corpus"
fuzz zn_fuzz_polygon_set 20 polyset- "$build/polyset_corpus"

# The VRML97 reader (fuzz/vrml_fuzz.cpp): bytes through the word reader and the first pass,
# the tree walked and checked against the word rules, the input read as a scene, written
# and read back, for 30 seconds over a copy of the reader tests' snippets and scenes.
rm -rf "$build/vrml_corpus"
cp -r "$root/fuzz/vrml_corpus" "$build/vrml_corpus"
fuzz zn_fuzz_vrml 30 vrml- "$build/vrml_corpus"

# VRML97 scenes through the import (fuzz/wrl_fuzz.cpp), for 20 seconds over the VRML97
# reader's seeds and exported files: each input read into a new model and exported, and
# merged into a model with a cube that a refused read must leave as it was.
rm -rf "$build/wrl_corpus"
cp -r "$root/fuzz/wrl_corpus" "$build/wrl_corpus"
cp "$root"/fuzz/vrml_corpus/* "$build/wrl_corpus/"
fuzz zn_fuzz_wrl 20 wrl- "$build/wrl_corpus"

# KWF3 files (fuzz/kw3_fuzz.cpp), for 20 seconds over a copy of its seeds with the format's
# names as a dictionary: each input read plain into a new model, merged into a model with
# a cube that a refused read must leave as it was, read in the polygon-mesh mode, and
# compressed.
rm -rf "$build/kw3_corpus"
cp -r "$root/fuzz/kw3_corpus" "$build/kw3_corpus"
fuzz zn_fuzz_kw3 20 kw3- "$build/kw3_corpus" -dict="$root/fuzz/kw3.dict"

# KWF version 1 files (fuzz/kwf_fuzz.cpp), for 20 seconds over a copy of its seeds (the
# KWF3 seeds written again, and the older marker form): each input read plain into a new
# model, merged into a model with a cube that a refused read must leave as it was, and
# compressed.
rm -rf "$build/kwf_corpus"
cp -r "$root/fuzz/kwf_corpus" "$build/kwf_corpus"
fuzz zn_fuzz_kwf 20 kwf- "$build/kwf_corpus"

# The release configuration that scripts/run.sh and the benchmarks use, built as a user
# builds it from the README: the system's compiler (GCC on Debian), optimised, the pools
# on, and every target, tests and benchmarks included, with warnings as errors. GCC warns
# where clang does not, and the tests run again without sanitizers, so faults that only
# the optimiser brings out fail here. The fuzz targets need clang and stay out.
# Here each test executable runs whole, one process each and the executables side by side,
# rather than in the four shards of the sanitizer build: with the pools on, a case that
# leaves a pool or a global broken must fail the cases after it, as it would in the program,
# and in a shard of a quarter of the cases it would mostly not meet them.
# CC and CXX are dropped so that a compiler chosen for the shell does not stand in for the
# system's on the first configure; later runs keep the compiler the cache holds.
release="$root/build/release"
env -u CC -u CXX cmake -S "$root" -B "$release" -G Ninja \
  -DCMAKE_BUILD_TYPE=Release \
  -DQORTEX_BUILD_TESTS=ON \
  -DQORTEX_BUILD_BENCH=ON \
  -DQORTEX_TEST_SHARDS=1
cmake --build "$release"
ctest --test-dir "$release" --output-on-failure -j "$(nproc)"
