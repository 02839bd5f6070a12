# What the demonstrations share (sourced by scripts/demo.sh and scripts/demo-gnome.sh): a
# temporary work folder and the processes started, both gone at exit; waits on conditions; and
# the end, which shows what happened and succeeds only when the application was really quit.
# Expects $out (where logs and screenshots go) to be set.

work=$(mktemp -d "/tmp/wickerlane-${DEMO_NAME:-demo}.XXXXXX")
started=()
cleanup() {
  local i
  for ((i = ${#started[@]} - 1; i >= 0; i--)); do
    kill "${started[i]}" 2>/dev/null || true
  done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

say() { printf '[demo] %s\n' "$*"; }

# Waits until a command succeeds, for at most DEMO_WAIT_SECONDS (20) seconds. The command is the
# condition itself (a window exists, a line was written), so the wait ends as soon as it holds.
wait_until() {
  local what=$1
  shift
  local deadline=$((SECONDS + ${DEMO_WAIT_SECONDS:-20}))
  until "$@" >/dev/null 2>&1; do
    if ((SECONDS >= deadline)); then
      say "gave up waiting for $what"
      return 1
    fi
    sleep 0.05
  done
}

# Fills the temporary home (HOME and the XDG folders exported first): the demonstration
# application's desktop entry, and Wickerlane switched on with the update check switched off the
# way a user does it, so the demonstration sends nothing over the network.
prepare_home() {
  mkdir -p "$XDG_CONFIG_HOME/wickerlane" "$XDG_DATA_HOME/applications" "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
  cp demo/lingering-notes.desktop "$XDG_DATA_HOME/applications/"
  cat >"$XDG_CONFIG_HOME/wickerlane/defaults.json" <<'JSON'
{
  "isEnabled": true,
  "blacklistedApps": [],
  "remoteConfigURL": ""
}
JSON
}

log_has() { grep -qF -- "$1" "$out/wickerlane.log"; }

# Waits for Wickerlane to quit the demonstration application (pid $1), takes the last screenshot
# with the command given after it, shows both programs' output and exits 0 only when it quit.
finish_demonstration() {
  local app_pid=$1
  shift
  wait_until "Wickerlane to act" log_has "DEBUG: Terminated app 'Lingering Notes'" || true
  local quit=no deadline=$((SECONDS + 20))
  while ((SECONDS < deadline)); do
    if ! kill -0 "$app_pid" 2>/dev/null || grep -q '^State:.*Z' "/proc/$app_pid/status" 2>/dev/null; then
      quit=yes
      break
    fi
    sleep 0.05
  done
  "$@"
  echo
  echo "---- what the demonstration application wrote"
  cat "$out/demo-app.log"
  echo "---- what Wickerlane wrote"
  cat "$out/wickerlane.log"
  echo "----"
  if [ "$quit" = yes ] && log_has "DEBUG: Terminated app 'Lingering Notes'"; then
    say "Wickerlane quit 'Lingering Notes' when its only window was closed. Screenshots: $out"
    exit 0
  fi
  say "the demonstration application is still running: Wickerlane did not quit it"
  exit 1
}
