#!/usr/bin/env bash
# The run command: installs what is missing, builds, and runs Wickerlane. In an X session
# (DISPLAY set) it runs there until you choose Quit in its menu. With no display it shows
# Wickerlane at work on a private virtual desktop instead (scripts/demo.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

source scripts/deps.sh
install_dependencies

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWICKERLANE_DESKTOP=ON >/dev/null
cmake --build build -j"$(nproc)" --target wickerlane wickerlane-demo-app

if [ -n "${DISPLAY:-}" ]; then
  exec build/wickerlane
fi
echo "No display: showing Wickerlane on a private virtual desktop."
exec scripts/demo.sh
