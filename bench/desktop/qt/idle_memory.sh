#!/usr/bin/env bash
# Idle memory of Wickerlane beside a minimal Qt 6 tray application and beside another build of
# Wickerlane, in one run: proportional (PSS), resident (RSS) and unique (USS: pages no other process
# maps) memory from /proc/<pid>/smaps_rollup, once start-up has settled.
#
#   idle_memory.sh WICKERLANE MINIMAL_TRAY [BASELINE_WICKERLANE] [ENTRIES] [ROUNDS]
#
# Each round starts a private desktop (Xvfb, Openbox, trayer) with ENTRIES generated desktop entries
# (0 unless given) and the minimal tray, then runs each Wickerlane in turn on it, alone beside the
# minimal tray (so that the two never share pages of their own), the order alternating between
# rounds (3 unless given). "Settled": the process used no CPU for two seconds in a row. Each desktop
# first has this build started and ended once, unmeasured: the first start in a new home registers
# for launch at login and writes its settings, and whichever build ran first kept about 1.3 MB
# more with 1,000 entries than one started after it.
# With LEAST=LEAST_WATCHER (build/wickerlane-least-watcher), that program is measured the same way in
# each round: the least a tray program holds that measures the installed applications' names, as
# Wickerlane's menu must, and follows activations.
# With SMAPS_DIR set, each reading's /proc/<pid>/smaps is kept there for a look mapping by mapping.
set -euo pipefail
cd "$(dirname "$0")/../../.."

current=$(realpath "$1")
minimal=$(realpath "$2")
baseline=${3:+$(realpath "$3")}
entries=${4:-0}
rounds=${5:-3}
least=${LEAST:+$(realpath "$LEAST")}

source bench/desktop/private_desktop.sh

cpu_ticks() {
  # utime + stime of the whole process; the command name in field 2 may hold spaces.
  sed 's/.*) //' "/proc/$1/stat" | awk '{print $12 + $13}'
}

wait_until_settled() {
  local pid=$1 quiet=0 last now
  last=$(cpu_ticks "$pid")
  for _ in $(seq 1 90); do
    sleep 1
    now=$(cpu_ticks "$pid")
    if [ "$now" = "$last" ]; then
      quiet=$((quiet + 1))
      [ "$quiet" -ge 2 ] && return 0
    else
      quiet=0
    fi
    last=$now
  done
  echo "pid $pid did not settle" >&2
  return 1
}

# "<Pss> <Rss> <Uss>" in kB.
memory_of() {
  awk '/^Pss:/ {pss = $2} /^Rss:/ {rss = $2} /^Private_(Clean|Dirty):/ {uss += $2}
       END {print pss, rss, uss}' "/proc/$1/smaps_rollup"
}

generate_entries() {
  local folder=$1 count=$2
  for i in $(seq 1 "$count"); do
    printf '[Desktop Entry]\nType=Application\nName=Generated application %d\nExec=true %d\nIcon=application-x-executable\n' \
      "$i" "$i" >"$folder/generated-$i.desktop"
  done
}

# measure LABEL EXECUTABLE ROUND: one Wickerlane on the running desktop until it settled.
measure() {
  local label=$1 executable=$2 round=$3 pid
  "$executable" >/dev/null 2>&1 &
  pid=$!
  wait_until_settled "$pid"
  wait_until_settled "$minimal_pid"
  read -r pss rss uss < <(memory_of "$pid")
  read -r mpss mrss muss < <(memory_of "$minimal_pid")
  if [ -n "${SMAPS_DIR:-}" ]; then
    mkdir -p "$SMAPS_DIR"
    cp "/proc/$pid/smaps" "$SMAPS_DIR/$label-$entries-$round.smaps"
    cp "/proc/$minimal_pid/smaps" "$SMAPS_DIR/minimal-$entries-$round.smaps"
  fi
  kill "$pid"
  wait "$pid" || true
  awk -v label="$label" -v round="$round" -v entries="$entries" -v pss="$pss" -v rss="$rss" \
    -v uss="$uss" -v mpss="$mpss" -v mrss="$mrss" -v muss="$muss" 'BEGIN {
      printf "%-8s round %d, %4d entries: PSS %5.2f MB, RSS %5.2f MB, USS %5.2f MB | minimal tray: PSS %5.2f MB, RSS %5.2f MB, USS %5.2f MB | PSS above it: %+.2f MB\n",
        label, round, entries, pss / 1024, rss / 1024, uss / 1024, mpss / 1024, mrss / 1024,
        muss / 1024, (pss - mpss) / 1024 }'
}

for round in $(seq 1 "$rounds"); do
  (
    start_private_desktop
    generate_entries "$XDG_DATA_HOME/applications" "$entries"
    trayer --edge top --align right --widthtype pixel --width 120 --height 28 --SetDockType true \
      >/dev/null 2>&1 &
    desktop_pids+=($!)
    timeout 10 xdotool search --sync --classname panel >/dev/null
    "$minimal" >/dev/null 2>&1 &
    minimal_pid=$!
    desktop_pids+=("$minimal_pid")
    "$current" >/dev/null 2>&1 &
    first_start=$!
    wait_until_settled "$first_start"
    kill "$first_start"
    wait "$first_start" || true
    if [ -n "$baseline" ] && [ $((round % 2)) -eq 0 ]; then
      measure baseline "$baseline" "$round"
      measure this "$current" "$round"
    else
      measure this "$current" "$round"
      if [ -n "$baseline" ]; then
        measure baseline "$baseline" "$round"
      fi
    fi
    if [ -n "$least" ]; then
      measure least "$least" "$round"
    fi
  )
done
