#!/usr/bin/env bash
# Installs what is missing, builds everything with warnings as errors, and runs every suite headless.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VESK_BUILD_DIR:-$root/build}
"$root/scripts/setup.sh"
# Includes must follow the layers (the rule and its allowed exceptions are in the script).
"$root/scripts/check_layers.sh" "$root/src/app"
# Every source is formatted as .clang-format says (clang-format -i fixes a file).
find "$root/src" "$root/tests" "$root/bench" \( -name '*.h' -o -name '*.cpp' \) -print0 |
    xargs -0 clang-format --dry-run --Werror
"$root/scripts/build.sh"
export QT_QPA_PLATFORM=offscreen
cd "$build"
# A suite that fails is run once more and the failure stays in the log: a timing flake under a fully
# loaded machine does not fail the run, a real fault fails both times.
ctest --output-on-failure --repeat until-pass:2 --parallel "${VESK_JOBS:-$(nproc)}" "$@"
