#!/usr/bin/env bash
# Shows Wickerlane at work on a private virtual desktop: Xvfb, the Openbox window manager and the
# trayer tray host, a temporary home, and a demonstration application that keeps running after its
# only window is closed. The script presses that window's close button like a user would and shows
# that Wickerlane quit the application. Screenshots land in BUILD/demo/. Exits 0 only when the
# demonstration application was really quit.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${WICKERLANE_BUILD_DIR:-build}
out=$build/demo
for program in "$build/wickerlane" "$build/wickerlane-demo-app"; do
  [ -x "$program" ] || { echo "demo: $program is missing; build first (scripts/run.sh does)" >&2; exit 2; }
done
rm -rf "$out"
mkdir -p "$out"
out=$(cd "$out" && pwd)
build=$(cd "$build" && pwd)

source scripts/demo-common.sh

# A temporary home: nothing of the user's settings is read or changed.
export HOME=$work/home
export XDG_CONFIG_HOME=$HOME/.config XDG_DATA_HOME=$HOME/.local/share XDG_CACHE_HOME=$HOME/.cache
export XDG_RUNTIME_DIR=$work/runtime XDG_SESSION_TYPE=x11 PATH="$build:$PATH"
unset WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS SESSION_MANAGER
prepare_home

say "starting a private X server (Xvfb)"
mkfifo "$work/displayfd"
Xvfb -displayfd 3 -screen 0 1024x640x24 -nolisten tcp 3>"$work/displayfd" 2>"$work/xvfb.log" &
started+=($!)
exec 4<>"$work/displayfd"  # opened read-write so the time limit below also covers a server that never starts
read -r -t 20 -u 4 display_number || { say "Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
export DISPLAY=:$display_number
say "starting the Openbox window manager on $DISPLAY"
# Openbox announces itself before it handles its first map requests; its start-up command runs
# once it does, so that is the moment windows can be opened.
mkfifo "$work/openbox-ready"
openbox --sm-disable --startup "sh -c 'echo ready >\"$work/openbox-ready\"'" >"$work/openbox.log" 2>&1 &
started+=($!)
exec 5<>"$work/openbox-ready"
read -r -t 20 -u 5 _ || { say "Openbox did not start"; cat "$work/openbox.log"; exit 1; }
xsetroot -solid '#3b4252' 2>/dev/null || true

say "starting the trayer tray host"
trayer --edge top --align right --widthtype request --height 28 --SetDockType true \
  --transparent false --tint 0x2e3440 >"$work/trayer.log" 2>&1 &
started+=($!)
wait_until "the tray" xdotool search --classname trayer

say "starting the demonstration application, which keeps running without a window"
wickerlane-demo-app >"$out/demo-app.log" 2>&1 &
app_pid=$!
started+=($app_pid)
wait_until "its window" xdotool search --onlyvisible --name "^Lingering Notes$"

say "starting Wickerlane"
wickerlane >"$out/wickerlane.log" 2>&1 &
started+=($!)
wait_until "Wickerlane to watch the window" log_has "DEBUG: Observing close button for app 'Lingering Notes'"
wait_until "the tray icon" xdotool search --onlyvisible --classname "^wickerlane$"

import -window root "$out/desktop.png"
say "saved $out/desktop.png"

say "opening Wickerlane's status menu"
own_windows() { xdotool search --onlyvisible --classname "^wickerlane$" 2>/dev/null | wc -l; }
windows_before=$(own_windows)
menu_is_open() { [ "$(own_windows)" -gt "$windows_before" ]; }
# Before the menu opens, Wickerlane's only visible window is its tray icon.
icon=$(xdotool search --onlyvisible --classname "^wickerlane$" | head -n 1)
eval "$(xwininfo -id "$icon" | awk -F: '/Absolute upper-left X/{gsub(/ /,"",$2); print "ix=" $2} /Absolute upper-left Y/{gsub(/ /,"",$2); print "iy=" $2} /Width/{gsub(/ /,"",$2); print "iw=" $2} /Height/{gsub(/ /,"",$2); print "ih=" $2}')"
xdotool mousemove $((ix + iw / 2)) $((iy + ih / 2)) click 1
wait_until "the menu" menu_is_open
# Down to "Blacklisted Apps" and open it, so the picture shows the per-application switches too.
windows_before=$(own_windows)
xdotool key Down Down Right
wait_until "the submenu" menu_is_open || true
import -window root "$out/menu.png"
say "saved $out/menu.png"
xdotool key Escape Escape

window=$(xdotool search --onlyvisible --name "^Lingering Notes$" | head -n 1)
read -r left right top _ < <(xprop -id "$window" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
eval "$(xwininfo -id "$window" | awk -F: '/Absolute upper-left X/{gsub(/ /,"",$2); print "cx=" $2} /Absolute upper-left Y/{gsub(/ /,"",$2); print "cy=" $2} /Width/{gsub(/ /,"",$2); print "cw=" $2}')"
# Openbox draws its close button in the top-right corner of the title bar, 12 pixels square,
# 6 pixels in from the frame's right edge and 4 down from its top.
close_x=$((cx + cw + right - 12))
close_y=$((cy - top + 9))
say "pressing the close button of 'Lingering Notes' at ($close_x, $close_y)"
xdotool mousemove "$close_x" "$close_y"
import -window root "$out/before-close.png"
xdotool click 1

finish_demonstration "$app_pid" import -window root "$out/after-close.png"
