#!/usr/bin/env bash
# Builds every fuzz target with clang into <fuzz folder>/build (the programs in its bin/), configuring
# that build the first time. Two builds of one folder take turns.
# Usage: build_fuzz.sh <fuzz folder> <jobs> [compiler launcher]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
out=$1
jobs=$2
launcher=${3:-}
mkdir -p "$out"
(
    flock 9
    if [ ! -f "$out/build/build.ninja" ]; then
        cmake -S "$here/targets" -B "$out/build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug \
            ${launcher:+-DCMAKE_CXX_COMPILER_LAUNCHER="$launcher"} >/dev/null
    fi
    cmake --build "$out/build" --parallel "$jobs"
) 9>"$out/build.lock"
