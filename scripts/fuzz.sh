#!/usr/bin/env bash
# Runs every fuzz target for $VESK_FUZZ_SECONDS (default 60) seconds; builds them under build/fuzz.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VESK_BUILD_DIR:-$root/build}
"$root/tests/fuzz/run_fuzz.sh" "$build/fuzz/chat_frames" "${VESK_FUZZ_SECONDS:-60}"
"$root/tests/fuzz/run_fuzz.sh" "$build/fuzz/laser_strokes" "${VESK_FUZZ_SECONDS:-60}" laser_strokes
