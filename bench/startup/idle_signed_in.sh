#!/usr/bin/env bash
# The real client signed in on the local service and then left idle for ten seconds: its resident memory,
# read from outside, and then how often its main thread wakes over the next ten seconds (its voluntary
# context switches). Runs under Xvfb, where the sign-in is typed into the window with xdotool as a person
# would. Both are read only after the client's own log says its chat connection signed in as the demo
# user (the main window is shown on that same sign-in). A figure over its goal is printed with "MISSED"
# and the script fails; memory over its goal also prints where it goes (from /proc/PID/smaps, of the last
# run).
#
# The wake-ups' goal: what an idle window may do is blink the cursor of the field that has the focus (the
# sign-in leaves the profile form's first field focused: two wake-ups a second) and keep its chat
# connection alive (a ping every 20 s). An animation, a polling timer or a busy wait wakes it 20 to 100
# times a second.
#
#   bench/startup/idle_signed_in.sh BUILD-DIR [runs]     (median of 3 runs by default)
set -uo pipefail
build=${1:?build dir}
runs=${2:-3}
email=ana@vesk.local
password=vesk1234
goal_mb=60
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
Xvfb -displayfd 3 -screen 0 1300x760x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
pids+=($!)
await_line 100 . "$work/display" || fail "Xvfb did not start"
export DISPLAY=:$(head -1 "$work/display")
export QT_QPA_PLATFORM=xcb

# The client's service addresses are built in: the local service must get its own ports.
"$build/bin/vesk_test_server" >"$work/server.log" 2>&1 &
pids+=($!)
if ! await_line 100 "vesk_test_server: ready" "$work/server.log"; then
    "$(dirname "$0")/../../scripts/port_holders.sh" --from "$work/server.log" >&2
    fail "the local service did not start"
fi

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

samples=()
wake_samples=()
for ((run = 0; run < runs; run++)); do
    measure "$run"
    samples+=("$rss")
    wake_samples+=("$wakes")
done
median() { printf '%s\n' "$@" | sort -g | sed -n "$(($# / 2 + 1))p"; }
rss_kb=$(median "${samples[@]}")
wakes=$(median "${wake_samples[@]}")
missed=$(awk -v kb="$rss_kb" -v goal="$goal_mb" 'BEGIN { print (kb / 1024 < goal) ? "" : "  MISSED" }')
wakes_missed=$(awk -v w="$wakes" -v goal="$goal_wakes" 'BEGIN { print (w <= goal) ? "" : "  MISSED" }')
printf 'idle signed in: corvanek_vesk %7.1f MB RSS (goal < %d MB)%s  [median of %d; Xvfb, %s, 10 s after sign-in]\n' \
    "$(awk -v kb="$rss_kb" 'BEGIN { print kb / 1024 }')" "$goal_mb" "$missed" "$runs" "$email"
printf 'idle signed in: main thread %5.1f wake-ups/s (goal <= %d)%s  [median of %d: %s; the next 10 s]\n' \
    "$wakes" "$goal_wakes" "$wakes_missed" "$runs" "${wake_samples[*]}"
if [ -z "$missed" ]; then
    [ -z "$wakes_missed" ] && exit 0
    exit 1
fi

# Where it goes: resident memory of each kind of mapping, largest first.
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
    END { for (k in rss) if (rss[k] >= 512) printf "  %7.1f MB  %s\n", rss[k] / 1024, k }
' "$work/smaps" | sort -rn
exit 1
