#!/usr/bin/env bash
# Builds one fuzz target with clang into <build folder> and runs it for <seconds> on a corpus seeded
# from the tests' fixtures (chat_frames: the inbound fixture frames; the others: their seeds folder).
# Any crash or sanitizer report fails the run.
# Usage: run_fuzz.sh <target> <build folder> <seconds>
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
target=$1
out=$2
seconds=$3
mkdir -p "$out/corpus"
# A second run in the same build folder waits for this one's build instead of building over it.
(
    flock 9
    cmake -S "$here/$target" -B "$out" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug >/dev/null
    cmake --build "$out" --parallel "${VESK_JOBS:-2}"
) 9>"$out/build.lock"
# The seeds are this run's own copy, so a run beside it cannot replace them while they are read.
seeds=$(mktemp -d "${TMPDIR:-/tmp}/vesk-seeds.XXXXXX")
trap 'rm -rf "$seeds"' EXIT
if [ "$target" = chat_frames ]; then
    cmake -DFIXTURES="$here/../chat/fixtures/inbound_frames.json" -DOUT="$seeds" -P "$here/make_seeds.cmake"
else
    cp -r "$here/$target/seeds/." "$seeds"
fi
cd "$out"
"./fuzz_$target" -max_total_time="$seconds" -max_len=8192 -rss_limit_mb=4096 -print_final_stats=1 corpus "$seeds"
