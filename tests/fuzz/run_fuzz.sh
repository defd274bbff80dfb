#!/usr/bin/env bash
# Runs one fuzz target, as tests/fuzz/build_fuzz.sh built it under <fuzz folder>, for <seconds> on its
# corpus (<fuzz folder>/<target>/corpus) seeded from the tests' fixtures (chat_frames: the inbound
# fixture frames; the others: their seeds folder). Any crash or sanitizer report fails the run.
# Usage: run_fuzz.sh <target> <fuzz folder> <seconds>
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
target=$1
folder=$2
seconds=$3
program=$folder/build/bin/fuzz_$target
if [ ! -x "$program" ]; then
    echo "run_fuzz.sh: $program is not built (the build builds it when clang++ is installed)" >&2
    exit 1
fi
mkdir -p "$folder/$target/corpus"
# The seeds are this run's own copy, so a run beside it cannot replace them while they are read.
seeds=$(mktemp -d "${TMPDIR:-/tmp}/vesk-seeds.XXXXXX")
trap 'rm -rf "$seeds"' EXIT
if [ "$target" = chat_frames ]; then
    cmake -DFIXTURES="$here/../chat/fixtures/inbound_frames.json" -DOUT="$seeds" -P "$here/make_seeds.cmake"
else
    cp -r "$here/$target/seeds/." "$seeds"
fi
cd "$folder/$target"
"$program" -max_total_time="$seconds" -max_len=8192 -rss_limit_mb=4096 -print_final_stats=1 corpus "$seeds"
