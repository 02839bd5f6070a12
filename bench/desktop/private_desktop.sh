# Sourced by the benchmark scripts: a private desktop on a free display (Xvfb and Openbox) with a
# temporary home, and Wickerlane's settings in it (switched on; the update check pointed at a
# closed loopback port). Sets DISPLAY, HOME and the XDG variables; everything it starts, and the
# home, go when the script exits. Extra processes to end go into `desktop_pids`.
start_private_desktop() {
  local display=90
  while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do
    display=$((display + 1))
  done
  desktop_home=$(mktemp -d /tmp/wickerlane-bench-XXXXXX)
  desktop_pids=()
  trap 'kill "${desktop_pids[@]}" 2>/dev/null || true; rm -rf "$desktop_home"' EXIT
  mkdir -p "$desktop_home/.local/share/applications" "$desktop_home/.config/wickerlane" \
    "$desktop_home/runtime" "$desktop_home/system-data"
  chmod 700 "$desktop_home/runtime"
  echo '{"remoteConfigURL":"http://127.0.0.1:9/remote-config.json","isEnabled":true}' \
    >"$desktop_home/.config/wickerlane/defaults.json"
  export DISPLAY=":$display" HOME="$desktop_home" XDG_CONFIG_HOME="$desktop_home/.config" \
    XDG_DATA_HOME="$desktop_home/.local/share" XDG_RUNTIME_DIR="$desktop_home/runtime" \
    XDG_DATA_DIRS="$desktop_home/system-data:/usr/share" LANG=C.UTF-8 QT_QPA_PLATFORM=xcb
  Xvfb "$DISPLAY" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
  desktop_pids+=($!)
  while [ ! -e "/tmp/.X11-unix/X$display" ]; do sleep 0.05; done
  openbox >/dev/null 2>&1 &
  desktop_pids+=($!)
  until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window; do sleep 0.05; done
}
