#!/usr/bin/env bash
# CPU time and wakeups of each of Wickerlane's threads per real activation: CLIENTS single-window
# applications run on Openbox, and `xdotool windowactivate --sync` makes the first two active in
# turn ACTIVATIONS times, as a user clicking between them would. The figures include the look
# Wickerlane takes at the activated application again later (the run waits 2.5 s at the end).
#
#   bench/desktop/x11/activation_cpu.sh WICKERLANE FIXTURE_CLIENT [CLIENTS [ACTIVATIONS]]
#
# FIXTURE_CLIENT is build/wickerlane-fixture-client. Starts its own Xvfb and Openbox on a free
# display. Prints per thread "cpu/act" (µs) and "wakeups/act" (context switches), then the total.
# With SYSCALLS=FILE, `strace -f` follows Wickerlane through the activations and the wait after
# them and writes every system call to FILE (the CPU figures of such a run are strace's, not
# Wickerlane's), then prints the calls per activation and thread.
set -euo pipefail

binary=$(realpath "$1")
fixture=$(realpath "$2")
clients=${3:-2}
activations=${4:-100}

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

# Per thread: name, CPU nanoseconds, context switches.
threads() {
  for task in /proc/"$1"/task/*; do
    echo "$(basename "$task") $(tr ' ' '_' <"$task/comm") $(cut -d' ' -f1 "$task/schedstat")" \
      "$(awk '/ctxt_switches/ {n += $2} END {print n}' "$task/status")"
  done
}

export -f threads
dbus-run-session -- bash -c '
  "'"$binary"'" >"'"$home"'/lines.txt" 2>/dev/null &
  wickerlane=$!
  # Tracking has started once the last client is observed.
  until grep -q "Observing close button for app '"'"'Client'"$clients"''"'"'" "'"$home"'/lines.txt"; do
    # Without a window manager (one that failed to start or went away, say) nothing is ever
    # observed: a minute is far beyond any start-up, so give up then and show why.
    if ((SECONDS > 60)); then
      cp "'"$home"'/lines.txt" "'"$home"'/failed.txt"
      kill -TERM $wickerlane
      exit 1
    fi
    sleep 0.05
  done
  first=$(xdotool search --class "^Client1$" | head -1)
  second=$(xdotool search --class "^Client2$" | head -1)
  threads $wickerlane >"'"$home"'/before.txt"
  if [ -n "'"${SYSCALLS:-}"'" ]; then
    strace -f -qq -o "'"${SYSCALLS:-}"'" -p $wickerlane &
    tracer=$!
    # An idle Wickerlane makes no calls that would show when strace has attached.
    sleep 1
  fi
  for ((i = 0; i < '"$activations"'; i++)); do
    if ((i % 2)); then xdotool windowactivate --sync "$first"; else xdotool windowactivate --sync "$second"; fi
  done
  sleep 2.5
  threads $wickerlane >"'"$home"'/after.txt"
  if [ -n "'"${SYSCALLS:-}"'" ]; then kill -INT $tracer; wait $tracer || true; fi
  kill -TERM $wickerlane
  wait $wickerlane' 2>/dev/null || true
if [ -e "$home/failed.txt" ]; then
  echo "Wickerlane did not observe all $clients applications within a minute; its lines:" >&2
  cat "$home/failed.txt" >&2
  exit 1
fi
join "$home/before.txt" "$home/after.txt" | awk -v n="$activations" '
  { cpu = ($6 - $3) / n / 1000; wakeups = ($7 - $4) / n; total += cpu
    printf "%-16s cpu/act %8.1f us  wakeups/act %5.2f\n", $2, cpu, wakeups }
  END { printf "total cpu per activation: %.1f us\n", total }'
if [ -n "${SYSCALLS:-}" ]; then
  # strace names each line by its thread id; the names come from the CPU figures, and the thread
  # with the lowest id is the main thread.
  awk -v n="$activations" 'NR == FNR { name[$1] = $2; if (!main || $1 < main) main = $1; next }
    FNR == 1 { name[main] = "main" }
    $2 ~ /^[a-z_0-9]+\(/ { split($2, call, "("); count[$1 " " call[1]]++ }
    END { for (key in count) { split(key, k, " ");
            printf "%-16s %-20s %6.2f per activation\n", name[k[1]], k[2], count[key] / n } }' \
    "$home/after.txt" "$SYSCALLS" | sort
fi
