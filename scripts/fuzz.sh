#!/usr/bin/env bash
# Runs every fuzz target for $VESK_FUZZ_SECONDS (default 60) seconds; builds them under build/fuzz.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VESK_BUILD_DIR:-$root/build}
# The row layout's target measures text in the interface font the build derives.
export VESK_FONT_DIR=$build/bin/data/fonts
for target in chat_frames reply_marker frame_headers launch_argument account_answers stored_files engine_lines \
              laser_strokes bubble_layout; do
    "$root/tests/fuzz/run_fuzz.sh" "$target" "$build/fuzz/$target" "${VESK_FUZZ_SECONDS:-60}"
done
