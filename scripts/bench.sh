#!/usr/bin/env bash
# Builds and runs every benchmark; each prints its figures and its ratio against a baseline measured
# in the same run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VESK_BUILD_DIR:-$root/build}
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
for bench in "$build"/bin/bench_*; do
    echo "== $(basename "$bench")"
    "$bench"
done
