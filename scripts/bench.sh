#!/usr/bin/env bash
# Builds and runs every benchmark; each checks that what it times has run, then prints its figures and
# its ratio against a baseline measured in the same run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VESK_BUILD_DIR:-$root/build}
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
# A bench whose subject did not run (or that missed a goal it fails on) says so and fails; the others
# still run, and the script fails at the end naming it.
failed=()
for bench in "$build"/bin/bench_*; do
    echo "== $(basename "$bench")"
    "$bench" || failed+=("$(basename "$bench")")
    # Beside the start-up figures: the real client signed in on the local service, then idle.
    if [ "$(basename "$bench")" = bench_startup ]; then
        "$root/bench/startup/idle_signed_in.sh" "$build" || failed+=(idle_signed_in)
    fi
done
if [ ${#failed[@]} -gt 0 ]; then
    echo "not measured or missed: ${failed[*]}" >&2
    exit 1
fi
