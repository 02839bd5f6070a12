#!/usr/bin/env bash
# The run command: installs what is missing, builds, and runs Wickerlane. In a desktop session
# (DISPLAY or WAYLAND_DISPLAY set) it runs there until you choose Quit in its menu. With no display
# it shows Wickerlane at work on a private virtual desktop instead: X11 with Openbox
# (scripts/demo.sh), or with --wayland GNOME Shell on Wayland (scripts/demo-gnome.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

demo=scripts/demo.sh
case "${1:-}" in
  --wayland) demo=scripts/demo-gnome.sh ;;
  "") ;;
  *) echo "usage: scripts/run.sh [--wayland]" >&2; exit 2 ;;
esac

source scripts/deps.sh
install_dependencies

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWICKERLANE_DESKTOP=ON >/dev/null
cmake --build build -j"$(nproc)" --target wickerlane wickerlane-demo-app wickerlane-shell-extension

if [ "$demo" = scripts/demo.sh ] && [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  if [ "${XDG_SESSION_TYPE:-}" = wayland ] && [[ "${XDG_CURRENT_DESKTOP:-}" == *GNOME* ]]; then
    # GNOME on Wayland: Wickerlane watches through its Shell extension, installed for this user.
    uuid=wickerlane@wickerlane.dev
    extension=${XDG_DATA_HOME:-$HOME/.local/share}/gnome-shell/extensions/$uuid
    mkdir -p "$extension"
    cp build/shell-extension/$uuid/* "$extension/"
    gnome-extensions enable "$uuid" 2>/dev/null ||
      echo "GNOME Shell sees the extension after you log out and back in; then run: gnome-extensions enable $uuid"
  fi
  exec build/wickerlane
fi
echo "Showing Wickerlane on a private virtual desktop."
exec "$demo"
