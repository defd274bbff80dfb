#!/bin/sh
# Runs one suite (the command given) as on a freshly set-up machine: HOME, the XDG config, cache, data
# and runtime folders and TMPDIR are new, empty and private to this run, and removed when it ends. CTest
# starts every suite through this, so no suite reads what an earlier run, a run beside it or the
# developer's desktop left behind (stored sessions, preferences, the file dialog's remembered state).
# glibc poisons the heap blocks it hands out and takes back (MALLOC_PERTURB_, unless already set).
# Usage: fresh_home.sh <program> [arguments...]
set -eu
# The run that made a folder: its shell's process id and start time, which no later process shares;
# nothing once that process has ended (a zombie included).
owner_of() {
    stat=$(cut -d' ' -f3,22 "/proc/$1/stat" 2>/dev/null) && [ "${stat% *}" != Z ] &&
        printf '%s %s\n' "$1" "${stat#* }"
}
# A suite killed at its time-out takes this shell with it before any trap runs: folders whose run has
# ended are cleared here. One still being made has no owner yet and stays.
for old in "${TMPDIR:-/tmp}"/vesk-suite-*; do
    [ -r "$old/owner" ] || continue
    owner=$(cat "$old/owner" 2>/dev/null) || continue
    [ "$(owner_of "${owner%% *}" 2>/dev/null || true)" = "$owner" ] || rm -rf "$old" 2>/dev/null || true
done
root=$(mktemp -d "${TMPDIR:-/tmp}/vesk-suite-XXXXXX")
trap 'rm -rf "$root"' EXIT
owner_of $$ >"$root/owner.new" && mv "$root/owner.new" "$root/owner"
trap 'exit 130' INT
trap 'exit 143' TERM
mkdir -m 0700 "$root/home" "$root/config" "$root/cache" "$root/data" "$root/runtime" "$root/tmp"
# Freed (and newly allocated) heap blocks are filled with a pattern, so a use after free reads garbage
# and fails here too, not only under the sanitizers.
MALLOC_PERTURB_=${MALLOC_PERTURB_:-165} HOME=$root/home XDG_CONFIG_HOME=$root/config XDG_CACHE_HOME=$root/cache XDG_DATA_HOME=$root/data \
    XDG_RUNTIME_DIR=$root/runtime TMPDIR=$root/tmp "$@"
