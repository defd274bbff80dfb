#!/usr/bin/env bash
# Installs what is missing, builds, starts the local test service and then the client against it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VESK_BUILD_DIR:-$root/build}
"$root/scripts/setup.sh"
# The client, its app module, the call engine beside it and the local service: not the suites.
VESK_TARGETS="corvanek_vesk app fake_call_engine vesk_test_server" "$root/scripts/build.sh"
log=$(mktemp)
"$build/bin/vesk_test_server" >"$log" 2>&1 &
server=$!
trap 'kill $server 2>/dev/null; wait $server 2>/dev/null || true; rm -f "$log"' EXIT
# The client starts once the service listens; a busy machine may take a while to start it.
until grep -q "vesk_test_server: ready" "$log"; do
    if ! kill -0 $server 2>/dev/null; then
        cat "$log" >&2
        echo "scripts/run.sh: the local service stopped before it was ready." >&2
        if "$root/scripts/port_holders.sh" --from "$log" >&2; then
            echo "scripts/run.sh: stop what holds it and run again (the addresses are the build" \
                "settings VESK_CHAT_SERVER_URL, VESK_ACCOUNT_SERVER_URL and VESK_DOWNLOAD_SITE_URL)." >&2
        fi
        exit 1
    fi
    sleep 0.1
done
cat "$log"  # the addresses and the demo accounts
"$build/bin/corvanek_vesk" "$@"
