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
# intercept_tls_get_addr=0: clang 14's runtime guesses that a thread-local block of a
# library loaded later (Mesa, Qt's plugins) starts with an old glibc header whenever the
# block happens to begin 16 bytes into a page, and takes the two words before it as the
# block's place and size. The leak check at exit then scans that made-up range and dies
# ("Tracer caught signal 11") after every test has passed, on some runs and not others.
# Without the interception those blocks are not scanned for pointers; no test holds
# memory only there.
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --output-on-failure -j "$(nproc)"

# The fuzz targets under libFuzzer (clang, AddressSanitizer and UndefinedBehaviorSanitizer),
# their seeds and counts in scripts/fuzz-targets.sh, the targets in fuzz/README.md. Each
# target first runs every input that ever failed it, kept in fuzz/failures/<target>/, then
# a fixed number of inputs from its seeds with a fixed seed, so that the same commit meets
# the same inputs on every machine, however fast, and gets the same verdict. For that
# nothing that differs between machines or runs may steer the mutations:
# - no time limit and no rereading of the corpus folder on a clock; a timeout far above the
#   slowest input;
# - the seeds handed over as a list in the order of their paths: libFuzzer runs seeds of
#   one size in the order it gets them, and a folder lists its files in an order of the
#   file system's own;
# - addresses: the fuzzer learns the values the code compares, pointers among them, and
#   counts the steps of hash tables keyed by them, so the run goes without address
#   randomization (setarch -R, where the system lets it; otherwise the run says so), from
#   an empty environment and with paths relative to its folder, which puts the stack where
#   it is on every machine; the scratch files have one path in /tmp.
# A crash, a sanitizer report, a leak or an input past the timeout makes libFuzzer exit
# non-zero and fails the run; the input is left in build/test/artifacts/ under the
# target's name, and belongs in fuzz/failures/<target>/ with the fix of its fault.
source "$root/scripts/fuzz-targets.sh"
fixed_addresses=(setarch "$(uname -m)" -R)
if ! "${fixed_addresses[@]}" true 2>/dev/null; then
  echo "Address randomization cannot be switched off here: the fuzz runs may differ from CI's"
  fixed_addresses=()
fi
fuzz() {
  # The work folder has a name of one length wherever the checkout is: readers ask for the
  # current folder to resolve paths against.
  local target=$1 work
  work=/tmp/qortex-fuzz-$(printf %010d $$)-$1
  local failures
  failures=$(fuzz_failures "$target")
  rm -rf "$work"
  mkdir -p "$work/corpus"
  ln -s "$build/fuzz/$target" "$work/target"
  ln -s "$build/artifacts" "$work/artifacts"
  local replay=()
  [[ -d $failures ]] && mapfile -t replay < <(find "$failures" -type f | LC_ALL=C sort)
  local options=()
  fuzz_seed_list "$target" "$work/seeds"
  [[ -s "$work/seeds" ]] && options+=(-seed_inputs=@seeds)
  if [[ -n ${fuzz_dicts[$target]:-} ]]; then
    cp "$root/${fuzz_dicts[$target]}" "$work/dict"
    options+=(-dict=dict)
  fi
  local run=(env -i PATH=/usr/bin:/bin TMPDIR=/tmp ASAN_OPTIONS=detect_leaks=1
             UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 "${fixed_addresses[@]}")
  if ((${#replay[@]})); then
    echo "$target: the ${#replay[@]} inputs that failed it before"
    "${run[@]}" "$build/fuzz/$target" "${fuzz_common[@]}" "${replay[@]}"
  fi
  echo "$target: ${fuzz_runs[$target]} inputs"
  (cd "$work" &&
   "${run[@]}" ./target -seed=1 -runs="${fuzz_runs[$target]}" -reload=0 "${fuzz_common[@]}" \
     "${options[@]}" -artifact_prefix="artifacts/$target-" corpus)
  rm -rf "$work"
}
rm -rf "$build/artifacts"
mkdir -p "$build/artifacts"
for target in "${fuzz_targets[@]}"; do fuzz "$target"; done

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
