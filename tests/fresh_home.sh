#!/bin/sh
# Runs one suite (the command given) as on a freshly set-up machine: HOME, the XDG config, cache, data
# and runtime folders and TMPDIR are new, empty and private to this run, and removed when it ends. CTest
# starts every suite through this, so no suite reads what an earlier run, a run beside it or the
# developer's desktop left behind (stored sessions, preferences, the file dialog's remembered state).
# Usage: fresh_home.sh <program> [arguments...]
set -eu
root=$(mktemp -d "${TMPDIR:-/tmp}/vesk-suite-XXXXXX")
trap 'rm -rf "$root"' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
mkdir -m 0700 "$root/home" "$root/config" "$root/cache" "$root/data" "$root/runtime" "$root/tmp"
HOME=$root/home XDG_CONFIG_HOME=$root/config XDG_CACHE_HOME=$root/cache XDG_DATA_HOME=$root/data \
    XDG_RUNTIME_DIR=$root/runtime TMPDIR=$root/tmp "$@"
