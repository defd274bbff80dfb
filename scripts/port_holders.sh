#!/usr/bin/env bash
# Says what holds a TCP port on this machine: one line per process with a socket whose own end is that
# port (a server listening on it, or a connection that was given it as its local end), and whether the
# port lies in the kernel's range for connections' local ends, where any connection can take it.
# Sockets waiting out their close (TIME-WAIT) are left out: a server's listen takes the port past them.
#
#   scripts/port_holders.sh PORT
#   scripts/port_holders.sh --from LOG    the port vesk_test_server's output in LOG says it cannot take
#                                         (exits 1, saying nothing, when LOG names none)
set -uo pipefail
if [ "${1:-}" = --from ]; then
    port=$(sed -n 's/.*cannot listen on the .* port \([0-9]*\) .*/\1/p' "${2:?log}" | head -1)
    [ -n "$port" ] || exit 1
    echo "port $port is taken:"
else
    port=${1:?port}
fi
command -v ss >/dev/null || {
    echo "  (ss, from iproute2, is needed to name it)"
    exit 0
}
# "STATE RECV SEND LOCAL PEER users:(("name",pid=N,fd=M),...)"; the users column only for this user's
# processes (or all, for root).
ss -Htanp exclude time-wait "sport = :$port" | awk '
    {
        seen = 1
        what = ($1 == "LISTEN") ? "listening on " $4 : "a connection from " $4 " to " $5
        users = $0
        named = 0
        while (match(users, /\("[^"]*",pid=[0-9]+/)) {
            entry = substr(users, RSTART + 2, RLENGTH - 2)
            users = substr(users, RSTART + RLENGTH)
            split(entry, part, "\",pid=")
            line = "  " part[1] " (pid " part[2] "): " what
            if (!(line in printed)) {
                printed[line] = 1
                print line
            }
            named = 1
            anyNamed = 1
        }
        if (!named)
            hidden = hidden "  a process this user cannot see (another user'"'"'s): " what "\n"
    }
    END {
        # A connection a server has not yet accepted shows no process either: it is the named one'"'"'s.
        if (!anyNamed)
            printf "%s", hidden
        if (!seen)
            print "  nothing holds it now: it was free again when looked at"
    }'
if read -r low high </proc/sys/net/ipv4/ip_local_port_range 2>/dev/null && ((port >= low && port <= high)); then
    echo "  port $port lies in this machine's range for connections' own ends, $low-$high" \
        "(/proc/sys/net/ipv4/ip_local_port_range): any connection may be given it"
fi
