#!/usr/bin/env bash
# Installs the Debian 12 packages Wickerlane needs to build, run and test. Safe to run again:
# apt-get is only called when something is missing.
set -euo pipefail

WICKERLANE_PACKAGES=(
  # toolchain
  cmake ninja-build g++ pkg-config clang-format dpkg-dev file
  # core
  libutf8proc-dev nlohmann-json3-dev
  # desktop backend (Xlib only for the toolkit's I/O error handler)
  qt6-base-dev qt6-svg-dev libqt6svg6 libglib2.0-dev libcurl4-openssl-dev libx11-dev libdbus-1-dev
  libfontconfig-dev
  libxcb1-dev libxcb-ewmh-dev libxcb-icccm4-dev libxcb-res0-dev libxcb-record0-dev
  libxcb-xinput-dev libxcb-randr0-dev libxcb-xtest0-dev libxcb-damage0-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev libssl-dev openssl
  xvfb xauth openbox trayer xterm x11-apps x11-utils x11-xserver-utils xdotool imagemagick python3
  desktop-file-utils groff-base
  # the stacks of a Wickerlane that stopped answering in a desktop test
  gdb
  # the main-thread stretches of a start-up are read with perf trace (benchmarks only)
  linux-perf
  # the window managers of the verified desktops, with what each needs to start on a bare X server
  xfwm4 marco mate-settings-daemon-common mutter kwin-x11 kwin-style-breeze pekwm ctwm dbus-daemon
  # translations (Qt Linguist), icons drawn from the SVG, package checks
  qt6-tools-dev qt6-l10n-tools librsvg2-bin lintian appstream
  # GNOME on Wayland: a headless GNOME Shell (with Xwayland for X11 clients), its settings
  gnome-shell xwayland dconf-cli dconf-service libglib2.0-bin
  # client-side-decorated windows: the accessibility bus, GTK 3 and GTK 4 fixtures, a German run
  dbus dbus-x11 at-spi2-core libatk-adaptor libgtk-3-dev libgtk-4-dev locales
)

# Locales the tests run their applications in, besides C.UTF-8.
WICKERLANE_LOCALES=(de_DE.UTF-8)

missing_packages() {
  local p
  for p in "${WICKERLANE_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || echo "$p"
  done
}

install_dependencies() {
  local missing
  missing=$(missing_packages)
  [ -z "$missing" ] && return 0
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  echo "Installing: $(echo $missing | tr '\n' ' ')"
  $sudo apt-get update -q
  # shellcheck disable=SC2086
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends $missing
}

# Generates the test locales that are missing (locale-gen with the ones named in /etc/locale.gen).
generate_locales() {
  local wanted missing=() sudo=""
  for wanted in "${WICKERLANE_LOCALES[@]}"; do
    # locale -a lists "de_DE.utf8" for "de_DE.UTF-8".
    locale -a 2>/dev/null | grep -qix "${wanted%%.*}.utf8" || missing+=("$wanted")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  echo "Generating locales: ${missing[*]}"
  for wanted in "${missing[@]}"; do
    # Uncomment the line when it is there, add it otherwise.
    if grep -q "^# *$wanted UTF-8" /etc/locale.gen; then
      $sudo sed -i "s/^# *$wanted UTF-8/$wanted UTF-8/" /etc/locale.gen
    elif ! grep -q "^$wanted UTF-8" /etc/locale.gen; then
      echo "$wanted UTF-8" | $sudo tee -a /etc/locale.gen >/dev/null
    fi
  done
  $sudo locale-gen
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  install_dependencies
  generate_locales
fi
