#!/usr/bin/env bash
# Installs what is missing, builds everything with warnings as errors, and runs every suite headless.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VESK_BUILD_DIR:-$root/build}
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
export QT_QPA_PLATFORM=offscreen
cd "$build"
ctest --output-on-failure --parallel "${VESK_JOBS:-$(nproc)}" "$@"
