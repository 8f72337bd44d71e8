# The fuzz targets as scripts/test.sh and scripts/fuzz-long.sh run them; sourced by both
# after they set root (the checkout). For each target: its seed folders, its dictionary,
# and the number of inputs CI runs.
# shellcheck shell=bash

fuzz_targets=(zn_fuzz_model_file zn_fuzz_history zn_fuzz_polygon_set zn_fuzz_vrml zn_fuzz_wrl
              zn_fuzz_kw3 zn_fuzz_kwf)

# Seed folders under the checkout; none for the polygon sets, which start from nothing.
declare -A fuzz_seeds=(
  [zn_fuzz_model_file]="fuzz/corpus"
  [zn_fuzz_history]="fuzz/corpus"
  [zn_fuzz_polygon_set]=""
  [zn_fuzz_vrml]="fuzz/vrml_corpus"
  [zn_fuzz_wrl]="fuzz/wrl_corpus fuzz/vrml_corpus"
  [zn_fuzz_kw3]="fuzz/kw3_corpus"
  [zn_fuzz_kwf]="fuzz/kwf_corpus"
)

# Dictionaries, under the checkout.
declare -A fuzz_dicts=(
  [zn_fuzz_kw3]="fuzz/kw3.dict"
)

# Inputs each target runs in CI, the seeds included: sized so that the fuzz part takes
# about two minutes of one core here and stays near four on a machine of half the speed
# (fuzz/README.md gives the figures).
declare -A fuzz_runs=(
  [zn_fuzz_model_file]=4500
  [zn_fuzz_history]=4000
  [zn_fuzz_polygon_set]=25000
  [zn_fuzz_vrml]=500
  [zn_fuzz_wrl]=150
  [zn_fuzz_kw3]=125
  [zn_fuzz_kwf]=100
)

# What every run of a target shares. The timeout is far above the slowest input any run
# has met, so that a slower machine does not fail where a faster one passes; the memory
# limit stays, as a single allocation past it fails the same way everywhere.
fuzz_common=(-timeout=60 -rss_limit_mb=2048)

# The failures kept for a target: every input that ever failed it.
fuzz_failures() { echo "$root/fuzz/failures/$1"; }

# Writes to $2 the target's seed files, comma-separated in the order of their paths.
fuzz_seed_list() {
  local target=$1 list=$2 dirs=() d
  for d in ${fuzz_seeds[$target]}; do dirs+=("$root/$d"); done
  if ((${#dirs[@]})); then
    find "${dirs[@]}" -type f | LC_ALL=C sort | paste -sd, - > "$list"
  else
    : > "$list"
  fi
}
