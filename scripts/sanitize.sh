#!/usr/bin/env bash
# Builds the tree with AddressSanitizer and UBSan into build-sanitize/ (or $VESK_SANITIZE_DIR) and runs
# every suite there. Not part of scripts/test.sh: it takes several times as long.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VESK_SANITIZE_DIR:-$root/build-sanitize}
# GCC's flow analysis under the sanitizers reports faults that are not there (uninitialised reads in Qt's
# containers moved through optionals, reads past QByteArray's shared empty buffer behind a size check):
# here warnings are shown, not fatal. The normal build keeps every warning as an error.
flags="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined -Wno-maybe-uninitialized"
# Line tables only (-g1): reports keep their files and lines, and the build stays a fraction of the size.
# -O2 as in the normal build: at -O3 GCC reports out-of-bounds reads in Qt's headers that are not there.
VESK_BUILD_DIR="$build" "$root/scripts/build.sh" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVESK_WERROR=OFF \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" \
    -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
    -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined"
export QT_QPA_PLATFORM=offscreen
# Qt and the desktop libraries keep some allocations until exit; leaks are not what this run checks.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
cd "$build"
# The fuzz targets carry their own sanitizers and are run by scripts/fuzz.sh.
ctest --output-on-failure --parallel "${VESK_JOBS:-$(nproc)}" -E '^fuzz_' "$@"
