#!/usr/bin/env bash
# CPU time and wakeups of each of Wickerlane's threads per real activation: CLIENTS single-window
# applications run on Openbox, and `wickerlane-activator` (built beside FIXTURE_CLIENT) makes the
# first two active in turn ACTIVATIONS times, each time waiting until the window manager names the
# window active: with a click inside the window, as a user clicking between them does, or with
# ACTIVATE=request with the request a taskbar sends. The figures include the look Wickerlane takes
# at the activated application again later (the run waits 2.5 s at the end).
# (`xdotool windowactivate` also asks the window manager to switch to the window's desktop at
# every activation, a second request and a second round of the window manager's changes that
# neither a click nor a taskbar sends.)
#
#   bench/desktop/x11/activation_cpu.sh WICKERLANE FIXTURE_CLIENT [CLIENTS [ACTIVATIONS]]
#
# FIXTURE_CLIENT is build/wickerlane-fixture-client. Starts its own Xvfb and Openbox on a free
# display. Prints per thread "cpu/act" (µs) and "wakeups/act" (context switches), then the total.
# With FLOOR=MINIMAL_TRAY (build/wickerlane-minimal-tray), the same activations on the same desktop
# are then measured for that minimal Qt 6 tray program, which does nothing when a window is
# activated: what any Qt tray program pays for the X server's events. Its figures follow, and the
# last line sets Wickerlane's total beside the floor's.
# With LEAST=LEAST_WATCHER (build/wickerlane-least-watcher), the same again for the least a Qt 6 tray
# program pays that does the work the behaviour asks at each activation (it reads the active window,
# writes a line per listed window, and one more two seconds later): what no implementation of the
# behaviour on Qt and X can go below. Its figures follow, and a last line sets all three side by side.
# With SYSCALLS=FILE, `strace -f` follows Wickerlane through the activations and the wait after
# them and writes every system call to FILE (the CPU figures of such a run are strace's, not
# Wickerlane's), then prints the calls per activation and thread.
set -euo pipefail

binary=$(realpath "$1")
fixture=$(realpath "$2")
clients=${3:-2}
activations=${4:-100}
floor=${FLOOR:+$(realpath "$FLOOR")}
activator=$(dirname "$fixture")/wickerlane-activator
activation=${ACTIVATE:-click}
least=${LEAST:+$(realpath "$LEAST")}

source "$(dirname "$0")/../private_desktop.sh"
start_private_desktop
home=$desktop_home
for ((i = 1; i <= clients; i++)); do
  "$fixture" --class "Client$i" >/dev/null 2>&1 &
  desktop_pids+=($!)
done
until [ "$(xdotool search --class '^Client[0-9]+$' 2>/dev/null | wc -l)" -ge "$clients" ]; do
  sleep 0.05
done

# Per thread: id, name ("main" for the main thread), CPU nanoseconds, context switches.
threads() {
  local task name
  for task in /proc/"$1"/task/*; do
    name=$(tr ' ' '_' <"$task/comm")
    [ "$(basename "$task")" = "$1" ] && name=main
    echo "$(basename "$task") $name $(cut -d' ' -f1 "$task/schedstat")" \
      "$(awk '/ctxt_switches/ {n += $2} END {print n}' "$task/status")"
  done
}

# measure PROGRAM READY_LINE LABEL [TRACE_FILE]: runs PROGRAM on a session bus of its own until it
# has written READY_LINE, activates the applications, and leaves LABEL.before and LABEL.after
# (each thread's figures) in the home. A minute is far beyond any start-up: without a window
# manager (one that failed to start or went away, say) Wickerlane never observes anything, so give
# up then and keep its lines in LABEL.failed.
measure() {
  local program=$1 ready=$2 label=$3 trace=${4:-} pid tracer i
  "$program" >"$home/$label.lines" 2>/dev/null &
  pid=$!
  SECONDS=0
  until grep -qF "$ready" "$home/$label.lines"; do
    if ((SECONDS > 60)); then
      cp "$home/$label.lines" "$home/$label.failed"
      kill -TERM "$pid"
      return 1
    fi
    sleep 0.05
  done
  local first second
  first=$(xdotool search --class "^Client1$" | head -1)
  second=$(xdotool search --class "^Client2$" | head -1)
  "$activator" place "$first" "$second"
  threads "$pid" >"$home/$label.before"
  if [ -n "$trace" ]; then
    strace -f -qq -o "$trace" -p "$pid" &
    tracer=$!
    # An idle Wickerlane makes no calls that would show when strace has attached.
    sleep 1
  fi
  "$activator" "$activation" "$activations" "$first" "$second"
  sleep 2.5
  threads "$pid" >"$home/$label.after"
  if [ -n "$trace" ]; then kill -INT "$tracer"; wait "$tracer" || true; fi
  kill -TERM "$pid"
  wait "$pid" || true
}
export -f threads measure
export home activations activator activation

# Tracking has started once the last client is observed.
dbus-run-session -- bash -c 'measure "$@"' _ "$binary" \
  "Observing close button for app 'Client$clients'" wickerlane "${SYSCALLS:-}" \
  2>/dev/null || true
if [ -e "$home/wickerlane.failed" ]; then
  echo "Wickerlane did not observe all $clients applications within a minute; its lines:" >&2
  cat "$home/wickerlane.failed" >&2
  exit 1
fi
if [ ! -e "$home/wickerlane.after" ]; then
  echo "The measurement of Wickerlane did not finish" >&2
  exit 1
fi

# report LABEL: each thread's CPU and wakeups per activation, then the total in µs on the last line.
report() {
  join "$home/$1.before" "$home/$1.after" | awk -v n="$activations" '
    { cpu = ($6 - $3) / n / 1000; wakeups = ($7 - $4) / n; total += cpu
      printf "%-16s cpu/act %8.1f us  wakeups/act %5.2f\n", $2, cpu, wakeups }
    END { printf "total cpu per activation: %.1f us\n", total }'
}
report wickerlane | tee "$home/wickerlane.report"

if [ -n "${SYSCALLS:-}" ]; then
  # strace names each line by its thread id; the names come from the CPU figures.
  awk -v n="$activations" 'NR == FNR { name[$1] = $2; next }
    $2 ~ /^[a-z_0-9]+\(/ { split($2, call, "("); count[$1 " " call[1]]++ }
    END { for (key in count) { split(key, k, " ");
            printf "%-16s %-20s %6.2f per activation\n", name[k[1]], k[2], count[key] / n } }' \
    "$home/wickerlane.after" "$SYSCALLS" | sort
fi

# beside LABEL PROGRAM NAME TITLE: the same activations on the same desktop for a baseline program
# (one that says "Ready" once its loop runs), its figures under TITLE, and a line setting
# Wickerlane's total beside its own.
beside() {
  local label=$1 program=$2 name=$3 title=$4
  dbus-run-session -- bash -c 'measure "$@"' _ "$program" Ready "$label" 2>/dev/null || true
  if [ -e "$home/$label.failed" ] || [ ! -e "$home/$label.after" ]; then
    echo "The measurement of $name did not finish" >&2
    exit 1
  fi
  echo "$title"
  report "$label" | tee "$home/$label.report"
  awk -v name="$name" '/^total/ { total[FILENAME] = $5 }
    END { w = total[ARGV[1]]; b = total[ARGV[2]]
      printf "Wickerlane %.1f us, %s %.1f us: Wickerlane %.1f us above it per activation\n",
        w, name, b, w - b }' "$home/wickerlane.report" "$home/$label.report"
}

if [ -n "$floor" ]; then
  beside floor "$floor" "the minimal tray" \
    "The floor, a minimal Qt 6 tray program, the same activations on the same desktop:"
fi
if [ -n "$least" ]; then
  beside least "$least" "the least watcher" \
    "The least watcher, a Qt 6 tray program doing only the work each activation asks for:"
fi
