#!/usr/bin/env bash
# Installs what is missing, builds the release configuration and starts the modeler,
# optionally on a model file: scripts/run.sh [model-file]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$root/scripts/install-deps.sh"

build="$root/build/release"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQORTEX_BUILD_TESTS=OFF \
  -DQORTEX_BUILD_BENCH=OFF
cmake --build "$build" --target qortex
# A relative model path names a file of the caller's folder, which stays current.
exec "$build/app/frontend/qortex" "$@"
