#!/usr/bin/env bash
# Configures and builds into build/ (or $VESK_BUILD_DIR). Extra arguments go to cmake's configure step.
# $VESK_TARGETS, when set, names the only targets to build (scripts/run.sh builds just what it starts).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VESK_BUILD_DIR:-$root/build}
cmake -S "$root" -B "$build" -G Ninja -DVESK_WERROR=ON "$@" >/dev/null
read -r -a targets <<<"${VESK_TARGETS:-all}"
cmake --build "$build" --parallel "${VESK_JOBS:-$(nproc)}" --target "${targets[@]}"
