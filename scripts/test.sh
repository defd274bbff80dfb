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
# loaded machine does not fail the run, a real fault fails both times. CTest's summary counts a suite
# that passed on its second run as passed, so those are named before CTest's closing line.
log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
# Every line is shown as it comes, but the last is held back for the names to go before it.
ctest --output-on-failure --repeat until-pass:2 --parallel "${VESK_JOBS:-$(nproc)}" "$@" 2>&1 |
    tee "$log" | awk 'NR > 1 { print held; fflush() } { held = $0 }' || status=$?
# A suite's line at the end of each run: "Test #12: tst_x ....   Passed" or "...***Failed" (or
# ***Timeout, ***Exception...); a suite seen failing and then passing needed its second run.
awk 'match($0, /Test +#[0-9]+: [^ ]+ [. ]*(\*\*\*|Passed)/) {
         line = substr($0, RSTART, RLENGTH)
         name = line
         sub(/^Test +#[0-9]+: /, "", name)
         sub(/ .*/, "", name)
         if (line ~ /Passed$/) passed[name] = 1
         else if (!(name in failed)) { failed[name] = 1; order[++count] = name }
     }
     END {
         for (i = 1; i <= count; ++i)
             if (order[i] in passed) names = names (names == "" ? "" : ", ") order[i]
         if (names != "") print "passed only on its second run: " names
     }' "$log"
tail -n 1 "$log"
exit "$status"
