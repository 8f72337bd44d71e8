#!/usr/bin/env bash
# Installs what is missing, builds the release configuration and starts the modeler,
# optionally on a model file: scripts/run.sh [model-file]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$root/scripts/install-deps.sh"

# The same build folder as the release half of scripts/test.sh and the benchmarks: only the
# program is built here, so the tests and benchmarks are left as the cache holds them
# rather than switched off and on again between the two scripts.
build="$root/build/release"
env -u CC -u CXX cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" --target qortex
# A relative model path names a file of the caller's folder, which stays current.
exec "$build/app/frontend/qortex" "$@"
