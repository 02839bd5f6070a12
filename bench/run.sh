#!/usr/bin/env bash
# Every figure of docs/benchmarks.md, each beside its baseline, in one run. Builds the benchmarks
# (RelWithDebInfo, in build-bench unless BENCH_BUILD names another folder), then runs them in turn
# and writes everything to standard output. Needs no display: each desktop benchmark starts its own
# Xvfb, Openbox and tray host. About eight minutes on a quiet 2-core machine; IDLE_SECONDS (at least
# 60, the default) sets the idle window.
# BASELINE_REF (a commit, such as main) also builds that commit's wickerlane (in $build-baseline)
# and then takes the menu figures with 1,000 applications for both side by side (about four minutes
# more). MENUS_ONLY=1 runs only that comparison; FIRST_OPENINGS=N (with BASELINE_REF) then also
# compares the menus' first openings in N fresh pairs of processes, with the pointer resting on the
# icon and without. WICKERLANE_APPROACH_MS (150) is how long the pointer rests on the icon before a
# click and the menu shows before the key into its submenu.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${BENCH_BUILD:-build-bench}
idle=${IDLE_SECONDS:-60}

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWICKERLANE_DESKTOP=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target wickerlane-bench wickerlane-x11-bench \
  wickerlane-session-bench wickerlane-menu-bench wickerlane-entries-bench wickerlane \
  wickerlane-fixture-client wickerlane-minimal-tray wickerlane-least-watcher wickerlane-activator

baseline=
if [ -n "${BASELINE_REF:-}" ]; then
  # The commit's files with its build folder inside, laid out as this tree and its build are, so
  # that a compiler cache (CCACHE_BASEDIR) finds what the two share.
  source_copy="$build-baseline"
  mkdir -p "$source_copy"
  git archive "$BASELINE_REF" | tar -x -C "$source_copy"
  cmake -S "$source_copy" -B "$source_copy/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DWICKERLANE_DESKTOP=ON >/dev/null
  cmake --build "$build-baseline/build" -j"$(nproc)" --target wickerlane
  baseline=$(realpath "$build-baseline/build/wickerlane")
fi

section() {
  echo
  echo "== $1   (load average: $(cut -d' ' -f1-3 /proc/loadavg))"
}

if [ -n "${MENUS_ONLY:-}" ]; then
  section "The menu with 1,000 applications, this build beside $BASELINE_REF"
  WICKERLANE_BASELINE=$baseline "$build/wickerlane-session-bench" "$idle" menus
  if [ -n "${FIRST_OPENINGS:-}" ]; then
    section "The menus' first openings with 1,000 applications, this build beside $BASELINE_REF"
    WICKERLANE_BASELINE=$baseline "$build/wickerlane-session-bench" "$idle" first-openings \
      "$FIRST_OPENINGS"
  fi
  exit 0
fi

section "Core on the simulated desktop: rebuild, activation, menu build"
"$build/wickerlane-bench" --benchmark_filter='MonitorAllApps|Activations|MenuBuild' \
  --benchmark_repetitions=3 --benchmark_report_aggregates_only=true --benchmark_color=false

section "X11: rebuild beside synchronous and pipelined query passes; close beside its floor; activations"
"$build/wickerlane-x11-bench" --benchmark_color=false 2>&1

section "The product with a tray host: start-up, the menu as drawn, idle beside a minimal Qt tray"
WICKERLANE_BASELINE=$baseline "$build/wickerlane-session-bench" "$idle"

section "Menu build and render in process (offscreen)"
"$build/wickerlane-menu-bench" --benchmark_repetitions=3 --benchmark_report_aggregates_only=true \
  --benchmark_color=false

section "Desktop entries"
"$build/wickerlane-entries-bench" --benchmark_color=false

section "Main-thread stretches of a start-up with 1,000 and 0 installed applications"
bench/desktop/startup/main_thread_stretches.sh "$build/wickerlane" 1000
bench/desktop/startup/main_thread_stretches.sh "$build/wickerlane" 0

for activation in click request; do
  section "CPU and wakeups per real activation by $activation, 3 and 51 applications, beside a minimal Qt tray's and the least watcher's"
  for clients in 2 50; do
    ACTIVATE=$activation FLOOR="$build/wickerlane-minimal-tray" LEAST="$build/wickerlane-least-watcher" \
      bench/desktop/x11/activation_cpu.sh "$build/wickerlane" "$build/wickerlane-fixture-client" "$clients"
  done
done

section "Idle memory beside a minimal Qt tray and the least watcher${baseline:+ and beside $BASELINE_REF}, 0 and 1,000 applications"
LEAST="$build/wickerlane-least-watcher" \
  bench/desktop/qt/idle_memory.sh "$build/wickerlane" "$build/wickerlane-minimal-tray" "$baseline" 0
LEAST="$build/wickerlane-least-watcher" \
  bench/desktop/qt/idle_memory.sh "$build/wickerlane" "$build/wickerlane-minimal-tray" "$baseline" 1000

section "Done"
