#!/usr/bin/env bash
# The real client signed in on the local service and then left idle for ten seconds: its resident memory,
# read from outside, against a bare Qt window measured in turns with it, and then how often its main thread
# wakes over the next ten seconds (its voluntary context switches). Runs under Xvfb, where the sign-in is
# typed into the window with xdotool as a person would. The client's figures are read only after its own
# log says its chat connection signed in as the demo user (the main window is shown on that same sign-in).
#
# Much of an idle Qt client's resident memory is not its own: the pages of Qt's and the system's libraries
# that any widgets window touches, the X server's buffer of the window, the font files and TLS, which Qt
# sets up for every WebSocket. How much of that is resident depends on the machine (the libraries' builds,
# how many pages the kernel maps around each one touched), so the verdict is what the client adds over
# the bare reference, idle_bare_window, run after each client run on the same display and service: only
# what any Qt widgets window with a WebSocket loads (Qt Core, Gui, Widgets, Network, WebSockets, the
# platform plug-in, fontconfig, libssl and libcrypto), the interface's font faces registered, a window of
# the same size with text in its weights and an emoji, and a WebSocket open to the same service. The added
# memory is the client's own: its module, the further libraries it chose (multimedia, SVG, the keychain,
# QR codes, coroutines, audio; each is printed with what it holds resident), its screens and their styles,
# its caches and its state. A figure over its goal is printed with "MISSED" and the script fails; memory
# over its goal also prints where the added memory goes (from /proc/PID/smaps, of the last pair).
#
# The wake-ups' goal: what an idle window may do is blink the cursor of the field that has the focus (the
# sign-in leaves the profile form's first field focused: two wake-ups a second) and keep its chat
# connection alive (a ping every 20 s). An animation, a polling timer or a busy wait wakes it 20 to 100
# times a second.
#
#   bench/startup/idle_signed_in.sh BUILD-DIR [runs]     (median of 3 pairs by default)
#
# Xvfb takes a free display of its own; VESK_BENCH_DISPLAY=N starts it on :N instead.
set -uo pipefail
build=${1:?build dir}
runs=${2:-3}
email=ana@vesk.local
password=vesk1234
# What the client may add to the bare window, in MB: the 20.7 MB it added when this baseline was set
# (pairs 20.6-20.9; 7.3 MB of it the libraries only the client maps) and 1.3 MB of room, so that a new
# 5 MB cache misses.
goal_added_mb=22
goal_wakes=5
work=$(mktemp -d)
pids=()
cleanup() {
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[$i]}" 2>/dev/null; done
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "idle_signed_in: NOT MEASURED: $*" >&2
    [ -f "$work/client.log" ] && tail -n 15 "$work/client.log" >&2
    exit 1
}
# Waits up to $1 tenths of a second for `grep -q $2 $3`.
await_line() {
    for ((i = 0; i < $1; i++)); do
        grep -q -- "$2" "$3" 2>/dev/null && return 0
        sleep 0.1
    done
    return 1
}

command -v Xvfb >/dev/null && command -v xdotool >/dev/null || fail "Xvfb and xdotool are needed"
if [ -n "${VESK_BENCH_DISPLAY:-}" ]; then
    echo "$VESK_BENCH_DISPLAY" >"$work/display"
    Xvfb ":$VESK_BENCH_DISPLAY" -screen 0 1300x760x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
    pids+=($!)
    for ((i = 0; i < 100; i++)); do
        [ -e "/tmp/.X11-unix/X$VESK_BENCH_DISPLAY" ] && break
        sleep 0.1
    done
    kill -0 "${pids[-1]}" 2>/dev/null || fail "Xvfb did not start on :$VESK_BENCH_DISPLAY: $(tail -n 3 "$work/xvfb.log")"
else
    Xvfb -displayfd 3 -screen 0 1300x760x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
    pids+=($!)
    await_line 100 . "$work/display" || fail "Xvfb did not start"
fi
export DISPLAY=:$(head -1 "$work/display")
export QT_QPA_PLATFORM=xcb

# The client's service addresses are built in: the local service must get its own ports.
"$build/bin/vesk_test_server" >"$work/server.log" 2>&1 &
pids+=($!)
if ! await_line 100 "vesk_test_server: ready" "$work/server.log"; then
    "$(dirname "$0")/../../scripts/port_holders.sh" --from "$work/server.log" >&2
    fail "the local service did not start"
fi
# The chat service's WebSocket, as the client opens it.
socket_url=$(sed -n 's|^vesk_test_server: chat server *http://\(.*\)$|ws://\1/ws|p' "$work/server.log")
[ -n "$socket_url" ] || fail "the local service named no chat server"

# The main thread's voluntary context switches so far.
main_thread_switches() {
    awk '/^voluntary_ctxt_switches:/ { print $2 }' "/proc/$1/task/$1/status"
}

# One start, sign-in and idle: the client's resident kB in $rss, its smaps in $work/smaps, its main
# thread's wake-ups a second over the next ten seconds in $wakes.
measure() {
    local home="$work/home-$1" window client
    mkdir -m 0700 "$home"
    HOME=$home XDG_RUNTIME_DIR=$home "$build/bin/corvanek_vesk" >"$work/client.log" 2>&1 &
    client=$!
    pids+=($client)
    # The login screen is up once the start found no stored session.
    await_line 300 "falling back to login" "$work/client.log" || fail "the login screen did not come up"
    window=$(timeout 10 xdotool search --sync --all --pid "$client" --onlyvisible --name '^Corvanek Vesk$' | head -1)
    [ -n "$window" ] || fail "no client window"
    sleep 1
    xdotool mousemove --window "$window" 640 430 click 1 # "Entrar com e-mail"
    sleep 1
    xdotool windowfocus --sync "$window" 2>/dev/null
    xdotool type --delay 15 "$email"
    xdotool key Tab
    xdotool type --delay 15 "$password"
    xdotool key Return
    await_line 300 "Connected to .* as .* ($email)" "$work/client.log" || fail "the client did not sign in"
    sleep 10
    kill -0 "$client" 2>/dev/null || fail "the client ended while idle"
    cp "/proc/$client/smaps" "$work/smaps"
    rss=$(awk '/^VmRSS:/ { print $2 }' "/proc/$client/status")
    local switches
    switches=$(main_thread_switches "$client")
    sleep 10
    kill -0 "$client" 2>/dev/null || fail "the client ended while idle"
    wakes=$(awk -v a="$switches" -v b="$(main_thread_switches "$client")" 'BEGIN { print (b - a) / 10 }')
    kill "$client"
    wait "$client" 2>/dev/null
}

# The bare reference after a client run: its resident kB in $bare_rss, its smaps in $work/bare.smaps.
measure_bare() {
    local bare
    "$build/bin/idle_bare_window" "$socket_url" >"$work/bare.log" 2>&1 &
    bare=$!
    pids+=($bare)
    await_line 300 "first-frame" "$work/bare.log" && await_line 300 "socket-" "$work/bare.log" ||
        fail "the bare window painted nothing or its socket got no answer: $(tail -n 3 "$work/bare.log")"
    sleep 10
    kill -0 "$bare" 2>/dev/null || fail "the bare window ended while idle"
    cp "/proc/$bare/smaps" "$work/bare.smaps"
    bare_rss=$(awk '/^VmRSS:/ { print $2 }' "/proc/$bare/status")
    kill "$bare"
    wait "$bare" 2>/dev/null
}

client_samples=()
bare_samples=()
added_samples=()
wake_samples=()
for ((run = 0; run < runs; run++)); do
    measure "$run"
    measure_bare
    client_samples+=("$rss")
    bare_samples+=("$bare_rss")
    added_samples+=("$((rss - bare_rss))")
    wake_samples+=("$wakes")
done
median() { printf '%s\n' "$@" | sort -g | sed -n "$(($# / 2 + 1))p"; }
mb() { awk -v kb="$1" 'BEGIN { printf "%.1f", kb / 1024 }'; }
added_kb=$(median "${added_samples[@]}")
wakes=$(median "${wake_samples[@]}")
missed=$(awk -v kb="$added_kb" -v goal="$goal_added_mb" 'BEGIN { print (kb / 1024 <= goal) ? "" : "  MISSED" }')
wakes_missed=$(awk -v w="$wakes" -v goal="$goal_wakes" 'BEGIN { print (w <= goal) ? "" : "  MISSED" }')
printf 'idle signed in: corvanek_vesk %s MB RSS, bare window %s MB  [medians of %d; Xvfb, %s, 10 s after sign-in]\n' \
    "$(mb "$(median "${client_samples[@]}")")" "$(mb "$(median "${bare_samples[@]}")")" "$runs" "$email"
added_list=$(for kb in "${added_samples[@]}"; do mb "$kb"; echo; done | paste -sd ' ')
printf 'idle signed in: the client adds %s MB to the bare window (goal <= %d MB)%s  [median of the pairs: %s]\n' \
    "$(mb "$added_kb")" "$goal_added_mb" "$missed" "$added_list"
printf 'idle signed in: main thread %5.1f wake-ups/s (goal <= %d)%s  [median of %d: %s; the next 10 s]\n' \
    "$wakes" "$goal_wakes" "$wakes_missed" "$runs" "${wake_samples[*]}"

# The libraries only the client maps, each with what it holds resident (the last pair's), largest first:
# counted in what the client adds, since they are its choices.
awk '
    FNR == NR { if (/^[0-9a-f]+-[0-9a-f]+ / && $6 ~ /\.so/) bare[$6] = 1; next }
    /^[0-9a-f]+-[0-9a-f]+ / { path = ($6 ~ /\.so/ && !($6 in bare)) ? $6 : ""; next }
    /^Rss:/ && path != "" { rss[path] += $2 }
    END { for (p in rss) print rss[p] "\t" p }
' "$work/bare.smaps" "$work/smaps" | sort -gr >"$work/client_only"
awk -F '\t' '
    { total += $1; n++; name = $2; sub(/.*\//, "", name)
      if ($1 >= 102) line[n] = sprintf("  %5.1f MB  %s", $1 / 1024, name); else { rest += $1; small++ } }
    END {
        printf "idle signed in: %d libraries only the client maps hold %.1f MB of it (in what it adds):\n", n, total / 1024
        for (i = 1; i <= n; i++) if (i in line) print line[i]
        if (small) printf "  %5.1f MB  %d more, under 0.1 MB each\n", rest / 1024, small
    }
' "$work/client_only"
if [ -z "$missed" ]; then
    [ -z "$wakes_missed" ] && exit 0
    exit 1
fi

# Where the added memory goes: resident memory of each kind of mapping, the client's less the bare
# window's, largest first.
resident_by_kind() {
    awk '
        /^[0-9a-f]+-[0-9a-f]+ / {
            path = $6
            if (path == "[heap]" || path == "") kind = "heap and anonymous (malloc, arenas, stacks of threads)"
            else if (path ~ /\.(ttf|otf|ttc|pcf)/) kind = "font files"
            else if (path ~ /\/dev\/(dri|shm)|SYSV|memfd:|drm/) kind = "shared pixel buffers"
            else if (path ~ /\.so/) kind = "libraries"
            else if (path == "[stack]") kind = "main stack"
            else kind = "other files (" path ")"
            if (kind ~ /^other files/ && path ~ /\/usr\/(lib|share)\//) kind = "other files under /usr"
            next
        }
        /^Rss:/ { rss[kind] += $2 }
        END { for (k in rss) print rss[k] "\t" k }
    ' "$1"
}
awk -F '\t' '
    FNR == NR { bare[$2] = $1; next }
    { added = $1 - bare[$2]; if (added >= 512 || added <= -512) printf "  %+7.1f MB  %s\n", added / 1024, $2 }
' <(resident_by_kind "$work/bare.smaps") <(resident_by_kind "$work/smaps") | sort -gr
exit 1
