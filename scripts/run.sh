#!/usr/bin/env bash
# Installs what is missing, builds, starts the local test service and then the client against it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VESK_BUILD_DIR:-$root/build}
"$root/scripts/setup.sh"
# The client, its app module, the call engine beside it and the local service: not the suites.
VESK_TARGETS="corvanek_vesk app fake_call_engine vesk_test_server" "$root/scripts/build.sh"
"$build/bin/vesk_test_server" &
server=$!
trap 'kill $server 2>/dev/null; wait $server 2>/dev/null || true' EXIT
sleep 0.5
"$build/bin/corvanek_vesk" "$@"
