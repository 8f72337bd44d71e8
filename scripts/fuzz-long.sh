#!/usr/bin/env bash
# Runs fuzz targets for a given number of minutes each, in libFuzzer's fork mode, and keeps
# what they find: the corpus each run grew, and every input that failed a target (crash,
# sanitizer report, leak, timeout, out of memory), with a summary of inputs run and findings
# per target. CI runs a fixed number of inputs (scripts/test.sh); this is the longer look.
#
# Usage: scripts/fuzz-long.sh <minutes> [target...]      (every target when none is named)
#   FUZZ_FORK      jobs per target (default 2)
#   FUZZ_PARALLEL  targets run side by side (default 1)
#   FUZZ_OUT       where the runs are kept (default fuzz-runs/<UTC time> in the checkout)
# Expects the test configuration built (scripts/test.sh, or the fuzz targets of build/test).
# Each target's folder under FUZZ_OUT holds corpus/ (the seeds worth keeping and every new
# input the run found), failures/ (the inputs that failed it), log (libFuzzer's output) and
# summary; FUZZ_OUT/summary holds them all. An input that failed goes to
# fuzz/failures/<target>/ once the fault is mended (fuzz/README.md).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# shellcheck source=fuzz-targets.sh
source "$root/scripts/fuzz-targets.sh"

if (($# < 1)) || ! [[ $1 =~ ^[0-9]+$ ]] || (($1 < 1)); then
  echo "usage: $0 <minutes> [target...]" >&2
  exit 2
fi
minutes=$1
shift
targets=("$@")
((${#targets[@]})) || targets=("${fuzz_targets[@]}")
fork=${FUZZ_FORK:-2}
parallel=${FUZZ_PARALLEL:-1}
out=${FUZZ_OUT:-$root/fuzz-runs/$(date -u +%Y%m%d-%H%M%S)}
build="$root/build/test"
for target in "${targets[@]}"; do
  if [[ ! -v "fuzz_seeds[$target]" ]]; then
    echo "$0: no fuzz target $target (targets: ${fuzz_targets[*]})" >&2
    exit 2
  fi
  [[ -x "$build/fuzz/$target" ]] || { echo "$0: $build/fuzz/$target is not built" >&2; exit 2; }
done
mkdir -p "$out"

# What the failed input does, in one line: the sanitizer's summary, else libFuzzer's error.
what_fails() {
  local target=$1 input=$2 log
  log=$(ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        TMPDIR=/tmp timeout 300 "$build/fuzz/$target" "${fuzz_common[@]}" "$input" 2>&1 || true)
  local line
  line=$(grep -m1 -E '^SUMMARY: ' <<<"$log" || grep -m1 -E 'ERROR: libFuzzer|==ERROR' <<<"$log" || true)
  echo "${line:-passes when run alone}"
}

run_target() {
  local target=$1 dir="$out/$1"
  mkdir -p "$dir/corpus" "$dir/failures"
  local seeds=()
  local d
  for d in ${fuzz_seeds[$target]}; do seeds+=("$root/$d"); done
  local dict=${fuzz_dicts[$target]:+$root/${fuzz_dicts[$target]}}
  local start end
  start=$(date +%s)
  # Fork mode merges the seeds into corpus/ first, then each job fuzzes a piece of it and
  # hands back what it found; a failing input is kept and the run goes on.
  (cd "$dir" &&
   ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 TMPDIR=/tmp \
     "$build/fuzz/$target" -fork="$fork" -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
     -max_total_time=$((minutes * 60)) "${fuzz_common[@]}" ${dict:+-dict="$dict"} \
     -artifact_prefix="$dir/failures/" corpus "${seeds[@]}" > log 2>&1) || true
  end=$(date +%s)
  # The inputs run: the last count the fork mode printed.
  local runs
  runs=$(grep -oE '^#[0-9]+' "$dir/log" | tail -1 | tr -d '#')
  # libFuzzer names a corpus input by the SHA-1 of its bytes: a new one is any whose
  # name no seed's digest gives.
  local found=0 new=0 f digests
  digests=$( ((${#seeds[@]})) && find "${seeds[@]}" -type f -exec sha1sum {} + | cut -c1-40 || true)
  for f in "$dir"/corpus/*; do
    [[ -e $f ]] || continue
    grep -qx "${f##*/}" <<<"$digests" || new=$((new + 1))
  done
  {
    echo "$target: ${runs:-0} inputs in $((end - start)) s (fork $fork), $new new corpus inputs"
    for f in "$dir"/failures/*; do
      [[ -e $f ]] || continue
      found=$((found + 1))
      echo "  ${f##*/} ($(stat -c %s "$f") bytes): $(what_fails "$target" "$f")"
    done
    echo "  $found failing inputs"
  } > "$dir/summary"
}

for target in "${targets[@]}"; do
  run_target "$target" &
  while (($(jobs -rp | wc -l) >= parallel)); do wait -n || true; done
done
wait
for target in "${targets[@]}"; do cat "$out/$target/summary"; done | tee "$out/summary"
echo "kept in $out"
