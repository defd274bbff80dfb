#!/usr/bin/env bash
# Builds the fuzz targets with clang under build/fuzz (as the build does) and runs each for
# $VESK_FUZZ_SECONDS (default 60) seconds.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VESK_BUILD_DIR:-$root/build}
"$root/tests/fuzz/build_fuzz.sh" "$build/fuzz" "${VESK_JOBS:-$(nproc)}"
# The row layout's target measures text in the interface font the build derives.
export VESK_FONT_DIR=$build/bin/data/fonts
for target in chat_frames reply_marker frame_headers launch_argument account_answers stored_files engine_lines \
              laser_strokes bubble_layout; do
    "$root/tests/fuzz/run_fuzz.sh" "$target" "$build/fuzz" "${VESK_FUZZ_SECONDS:-60}"
done
