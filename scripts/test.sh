#!/usr/bin/env bash
# The test command: installs what is missing, builds with warnings as errors, runs every test
# (unit, simulated-desktop scenarios, and the desktop tests, which start their own Xvfb, window
# manager, tray host and loopback servers), then builds and runs everything once more under
# AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."

source scripts/deps.sh
install_dependencies
generate_locales

jobs=$(nproc)

run_suite() {
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja "$@"
  cmake --build "$dir" -j"$jobs"
  # The package checks look at the product's files; the sanitized build is not the product.
  local exclude=()
  [ -n "${ASAN_CTEST_EXCLUDE:-}" ] && exclude=(-LE "$ASAN_CTEST_EXCLUDE")
  ctest --test-dir "$dir" --output-on-failure -j"$jobs" --timeout 300 "${exclude[@]}"
}

echo "== Build and test (warnings as errors)"
run_suite build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWICKERLANE_DESKTOP=ON

echo "== The run command, as on a machine without a display"
env -u DISPLAY -u WAYLAND_DISPLAY bash scripts/run.sh
echo "== The run command's GNOME-on-Wayland demonstration"
env -u DISPLAY -u WAYLAND_DISPLAY bash scripts/run.sh --wayland

echo "== Build and test under AddressSanitizer + UndefinedBehaviorSanitizer"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/scripts/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
ASAN_CTEST_EXCLUDE=packaging run_suite build-asan -DCMAKE_BUILD_TYPE=Debug -DWICKERLANE_DESKTOP=ON -DWICKERLANE_SANITIZE=ON -DWICKERLANE_BENCHMARKS=OFF
