#!/usr/bin/env bash
# The longest stretches in which Wickerlane's main thread did not come back to its event loop
# during its first seconds, with a given number of installed applications: the time a click on
# the tray icon may wait. `perf trace` records every wait of the main thread (poll, epoll_wait)
# without stopping it; a stretch is the time between the end of one event-loop wait and the start
# of the next (waits for one X reply, a poll on one descriptor, are part of the stretch).
#
#   bench/desktop/startup/main_thread_stretches.sh WICKERLANE [ENTRIES [RUNS [SECONDS]]]
#
# Starts its own Xvfb, Openbox and trayer on a free display, with a temporary home holding ENTRIES
# (1000) generated desktop entries; RUNS (3) starts of SECONDS (5) each. Prints, per run, the six
# longest stretches as "<milliseconds>@<when, in ms after exec>". The first one or two are the
# start before the event loop first runs (the toolkit's own start-up; no icon to click yet).
set -euo pipefail

binary=$(realpath "$1")
entries=${2:-1000}
runs=${3:-3}
seconds=${4:-5}

source "$(dirname "$0")/../private_desktop.sh"
start_private_desktop
home=$desktop_home
for ((i = 0; i < entries; i++)); do
  printf '[Desktop Entry]\nType=Application\nName=Generated Application %d\nExec=true\nIcon=app%d\n' \
    "$i" "$i" >"$home/.local/share/applications/app$i.desktop"
done
trayer --edge top --align right --widthtype pixel --width 120 --height 28 --SetDockType true \
  >/dev/null 2>&1 &
desktop_pids+=($!)
until xwininfo -root -tree 2>/dev/null | grep -q '"panel"'; do sleep 0.05; done

for ((run = 1; run <= runs; run++)); do
  trace="$home/trace.txt"
  dbus-run-session -- bash -c "perf trace -o '$trace' -e poll,ppoll,epoll_wait -- '$binary' \
    >/dev/null 2>&1 & sleep $seconds; pkill -TERM -x wickerlane -P \$! ; wait" 2>/dev/null || true
  python3 - "$trace" "$run" <<'PY'
import re, sys
main, events, started = None, [], {}
for line in open(sys.argv[1]):
    m = re.match(r'\s*([\d.]+) \(\s*([\d.]*)(?: ms)?\s*\): \S+/(\d+)\s+(.*)$', line)
    if not m:
        continue
    at, duration, tid, rest = float(m.group(1)), m.group(2), m.group(3), m.group(4)
    main = main or tid
    if tid != main:
        continue
    if rest.startswith('...'):  # the end of a wait printed in two parts
        if tid in started:
            begin, loop = started.pop(tid)
            if loop:
                events.append((begin, begin + float(duration)))
        continue
    call = re.match(r'(\w+)\((.*)\)', rest)
    if not call:
        continue
    loop = not (call.group(1) == 'poll' and 'nfds: 1,' in call.group(2))
    if duration == '':
        started[tid] = (at, loop)
    elif loop:
        events.append((at, at + float(duration)))
stretches, last = [], 0.0
for begin, end in sorted(events):
    stretches.append((begin - last, last))
    last = max(last, end)
stretches.sort(reverse=True)
print(f"run {sys.argv[2]}:", ", ".join(f"{s:.0f}@{at:.0f}" for s, at in stretches[:6]))
PY
done
