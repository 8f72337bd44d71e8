#!/usr/bin/env bash
# Builds the checkout as a subdirectory of another CMake project, the way a project that
# embeds Qortex does: every path inside the build must be relative to Qortex's own source
# folder, not to the outer project's. The outer project and its build live in build/outer.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
outer="$root/build/outer"
mkdir -p "$outer/src"
cat > "$outer/src/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.25)
project(QortexHost LANGUAGES C CXX)
add_subdirectory("$root" qortex)
CMAKE
cmake -S "$outer/src" -B "$outer/build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DQORTEX_USE_POOLS=OFF -DQORTEX_BUILD_BENCH=OFF
cmake --build "$outer/build"
