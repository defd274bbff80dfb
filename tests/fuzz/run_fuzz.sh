#!/usr/bin/env bash
# Builds the chat frame fuzz target with clang into <build folder> and runs it for <seconds> on a corpus
# seeded from the inbound fixture frames. Any crash or sanitizer report fails the run.
# Usage: run_fuzz.sh <build folder> <seconds>
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
out=$1
seconds=$2
cmake -S "$here/chat_frames" -B "$out" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build "$out" --parallel "${VESK_JOBS:-2}"
cmake -DFIXTURES="$here/../chat/fixtures/inbound_frames.json" -DOUT="$out/seeds" -P "$here/make_seeds.cmake"
mkdir -p "$out/corpus"
cd "$out"
./fuzz_chat_frames -max_total_time="$seconds" -max_len=8192 -print_final_stats=1 corpus seeds
