#!/usr/bin/env bash
# Installs what is missing, builds the test configuration (AddressSanitizer and
# UndefinedBehaviorSanitizer, pools switched to plain new/delete) and runs every test.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$root/scripts/install-deps.sh"

build="$root/build/test"
cmake -S "$root" -B "$build" -G Ninja \
  -DCMAKE_BUILD_TYPE=Debug \
  -DQORTEX_SANITIZE=ON \
  -DQORTEX_USE_POOLS=OFF
cmake --build "$build"
cd "$build"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --output-on-failure -j "$(nproc)"

# The native model file reader under libFuzzer (clang, AddressSanitizer and
# UndefinedBehaviorSanitizer) for 30 seconds over a copy of the seed corpus. A crash, a
# sanitizer report, a leak or an input slower than the timeout makes libFuzzer exit
# non-zero and fails the run; the reproducer is left in build/fuzz/artifacts/.
fuzz_build="$root/build/fuzz"
CC=clang-14 CXX=clang++-14 cmake -S "$root" -B "$fuzz_build" -G Ninja \
  -DCMAKE_BUILD_TYPE=Debug \
  -DQORTEX_SANITIZE=ON \
  -DQORTEX_USE_POOLS=OFF \
  -DQORTEX_FUZZ=ON \
  -DQORTEX_BUILD_TESTS=OFF \
  -DQORTEX_BUILD_BENCH=OFF
cmake --build "$fuzz_build" --target zn_fuzz_model_file zn_fuzz_history zn_fuzz_polygon_set
rm -rf "$fuzz_build/corpus" "$fuzz_build/artifacts"
cp -r "$root/fuzz/corpus" "$fuzz_build/corpus"
mkdir -p "$fuzz_build/artifacts"
ASAN_OPTIONS=detect_leaks=1 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  "$fuzz_build/fuzz/zn_fuzz_model_file" -seed=1 -max_total_time=30 -timeout=10 -rss_limit_mb=2048 \
  -artifact_prefix="$fuzz_build/artifacts/" "$fuzz_build/corpus"

# Saved histories under libFuzzer, beside the reader: each input that reads is undone to
# its first node, redone to its last, saved and read again (fuzz/history_fuzz.cpp), for 25
# seconds over its own copy of the seed corpus. A failure fails the run the same way; the
# reproducer is left in build/fuzz/artifacts/ with the prefix "history-".
rm -rf "$fuzz_build/history_corpus"
cp -r "$root/fuzz/corpus" "$fuzz_build/history_corpus"
ASAN_OPTIONS=detect_leaks=1 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  "$fuzz_build/fuzz/zn_fuzz_history" -seed=1 -max_total_time=25 -timeout=10 -rss_limit_mb=2048 \
  -artifact_prefix="$fuzz_build/artifacts/history-" "$fuzz_build/history_corpus"

# Indexed polygon and polyline sets built into shells (fuzz/polygon_set_fuzz.cpp), for 20
# seconds from an empty corpus: every input must throw a kernel error, be refused with
# nothing made, or give shells whose half-edges close up. Reproducers get "polyset-".
rm -rf "$fuzz_build/polyset_corpus"
mkdir -p "$fuzz_build/polyset_corpus"
ASAN_OPTIONS=detect_leaks=1 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  "$fuzz_build/fuzz/zn_fuzz_polygon_set" -seed=1 -max_total_time=20 -timeout=10 -rss_limit_mb=2048 \
  -artifact_prefix="$fuzz_build/artifacts/polyset-" "$fuzz_build/polyset_corpus"
