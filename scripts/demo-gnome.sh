#!/usr/bin/env bash
# Shows Wickerlane at work on GNOME on Wayland, privately: a headless GNOME Shell (Wayland, with
# Xwayland for X11 programs) on buses of its own, a temporary home holding Wickerlane's Shell
# extension, and the demonstration application that keeps running after its only window is
# closed. The input comes from the tests' build of the extension, which adds a virtual pointer
# inside the Shell (the shipped extension has none). The script opens Wickerlane's menu from its
# icon in the top bar, presses the application's close button like a user would and shows that
# Wickerlane quit it. Screenshots land in BUILD/demo-gnome/. Exits 0 only when the demonstration
# application was really quit.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${WICKERLANE_BUILD_DIR:-build}
out=$build/demo-gnome
uuid=wickerlane@wickerlane.dev
for program in "$build/wickerlane" "$build/wickerlane-demo-app"; do
  [ -x "$program" ] || { echo "demo: $program is missing; build first (scripts/run.sh does)" >&2; exit 2; }
done
[ -d "$build/shell-extension/$uuid" ] || { echo "demo: the Shell extension is not built" >&2; exit 2; }
rm -rf "$out"
mkdir -p "$out"
out=$(cd "$out" && pwd)
build=$(cd "$build" && pwd)
source=$(pwd)

DEMO_NAME=gnome-demo DEMO_WAIT_SECONDS=30
source scripts/demo-common.sh

# The tests' driver inside the Shell: a virtual pointer, screenshots, waits on what is on screen.
driver() {
  local method=$1
  shift
  gdbus call --session --dest dev.wickerlane.ShellTestDriver --object-path /dev/wickerlane/ShellTestDriver \
    --method "dev.wickerlane.ShellTestDriver1.$method" "$@"
}
click() {
  driver MovePointer "$1" "$2" >/dev/null
  driver PressButton 1 >/dev/null
  driver ReleaseButton 1 >/dev/null
}
numbers() { tr -c '0-9\n' ' ' | xargs; }

# A temporary home and runtime folder: nothing of the user's session is read or changed.
export HOME=$work/home
export XDG_CONFIG_HOME=$HOME/.config XDG_DATA_HOME=$HOME/.local/share XDG_CACHE_HOME=$HOME/.cache
export XDG_RUNTIME_DIR=$work/runtime XDG_SESSION_TYPE=wayland XDG_CURRENT_DESKTOP=GNOME
export PATH="$build:$PATH"
unset DISPLAY WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS DBUS_SYSTEM_BUS_ADDRESS SESSION_MANAGER
prepare_home

extension=$XDG_DATA_HOME/gnome-shell/extensions/$uuid
mkdir -p "$extension"
cp "$build/shell-extension/$uuid/"* "$extension/"
cp "$source/tests/desktop/wayland/shell-extension/testDriver.js" "$extension/"
# The Shell starts with the extension on, without its welcome tour, animations or notification
# banners (it tells a root session that it runs as root, right over the windows).
mkdir -p "$work/settings" "$XDG_CONFIG_HOME/dconf"
cat >"$work/settings/00-demo" <<EOF2
[org/gnome/shell]
enabled-extensions=['$uuid']
welcome-dialog-last-shown-version='999'
[org/gnome/desktop/interface]
enable-animations=false
[org/gnome/desktop/notifications]
show-banners=false
EOF2
dconf compile "$XDG_CONFIG_HOME/dconf/user" "$work/settings"

start_bus() {
  local kind=$1 services=$2
  cat >"$work/$kind.conf" <<EOF2
<busconfig><type>$kind</type><listen>unix:dir=$work</listen><auth>EXTERNAL</auth>$services
<policy context="default"><allow user="*"/><allow send_destination="*" eavesdrop="true"/>
<allow eavesdrop="true"/><allow own="*"/></policy></busconfig>
EOF2
  dbus-daemon --config-file="$work/$kind.conf" --nofork --print-address=3 3>"$work/$kind.address" \
    >>"$out/gnome-shell.log" 2>&1 &
  started+=($!)
  wait_until "the $kind bus" test -s "$work/$kind.address"
}
say "starting a system bus and a session bus of the demonstration's own"
# Started here, not in a subshell, so that the buses end with the demonstration.
start_bus system ""
start_bus session "<standard_session_servicedirs/>"
DBUS_SYSTEM_BUS_ADDRESS=$(head -n 1 "$work/system.address")
DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$work/session.address")
export DBUS_SYSTEM_BUS_ADDRESS DBUS_SESSION_BUS_ADDRESS

say "starting GNOME Shell, headless, on Wayland"
WICKERLANE_SHELL_TEST_DRIVER=1 gnome-shell --headless --wayland --virtual-monitor 1280x800 \
  >>"$out/gnome-shell.log" 2>&1 &
started+=($!)
gdbus wait --session --timeout 90 dev.wickerlane.ShellTestDriver ||
  { say "GNOME Shell did not start"; tail -n 30 "$out/gnome-shell.log"; exit 1; }
# The displays the Shell made for its programs: Wayland, and Xwayland for X11 ones.
eval "$(driver GetEnvironment | grep -o "'[A-Z_]*': '[^']*'" | sed "s/'\([A-Z_]*\)': '\(.*\)'/export \1='\2'/")"
say "GNOME Shell runs: WAYLAND_DISPLAY=$WAYLAND_DISPLAY, Xwayland on DISPLAY=$DISPLAY"

say "starting the demonstration application, which keeps running without a window"
QT_QPA_PLATFORM=xcb wickerlane-demo-app >"$out/demo-app.log" 2>&1 &
app_pid=$!
started+=($app_pid)

say "starting Wickerlane"
wickerlane >"$out/wickerlane.log" 2>&1 &
wickerlane_pid=$!
started+=($wickerlane_pid)
wait_until "Wickerlane to watch the window" log_has "DEBUG: Observing close button for app 'Lingering Notes'"
read -r ix iy iw ih < <(driver WaitForStatusIcon | numbers)
driver Screenshot "$out/desktop.png" >/dev/null
say "saved $out/desktop.png"

say "opening Wickerlane's menu from its icon in the top bar"
menu_x=$((ix + iw / 2))
menu_y=$((iy + ih + 12))
click "$menu_x" $((iy + ih / 2))
driver WaitForOwnerAt "$menu_x" "$menu_y" "$wickerlane_pid" >/dev/null
driver Screenshot "$out/menu.png" >/dev/null
say "saved $out/menu.png"
click 640 600
driver WaitForOwnerAt "$menu_x" "$menu_y" 0 >/dev/null

# The window as the Shell describes it: its id, frame and client rectangles.
read -r id fx fy fw cy < <(gdbus call --session --dest dev.wickerlane.WindowWatcher \
  --object-path /dev/wickerlane/WindowWatcher --method dev.wickerlane.WindowWatcher1.GetWindows |
  python3 -c '
import re, sys
rect = r"\((-?\d+), (-?\d+), (\d+), (\d+)\)"
window = r"\(uint64 (\d+), uint32 (\d+), [^(]*" + rect + ", " + rect + ", " + rect
for m in re.finditer(window, sys.stdin.read()):
    if m.group(2) == sys.argv[1]:
        print(m.group(1), m.group(3), m.group(4), m.group(5), m.group(12))
' "$app_pid")
title=$((cy - fy))
close_x=$((fx + fw - title / 2))
close_y=$((fy + title / 2))
say "pressing the close button of 'Lingering Notes' at ($close_x, $close_y)"
driver WaitForWindowAt "$close_x" "$close_y" "$id" >/dev/null
driver MovePointer "$close_x" "$close_y" >/dev/null
driver Screenshot "$out/before-close.png" >/dev/null
driver PressButton 1 >/dev/null
driver ReleaseButton 1 >/dev/null

after_close() { driver Screenshot "$out/after-close.png" >/dev/null; }
finish_demonstration "$app_pid" after_close
