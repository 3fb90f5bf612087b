#!/usr/bin/env bash
# Installs every Debian package that the build, the program and the tests need.
# Idempotent: quiet and quick when everything is already there.
#
# With --run (a user who starts a program another user built), only what the
# built program needs to start is installed or, missing, stops it; what is
# missing of the rest is named, and the script goes on.
set -euo pipefail

# What the built program needs at run time beside the libraries it links:
# the platform plugins, the Hebrew of Qt's own dialogs, the fonts.
RUN_PACKAGES=(
  qt6-qpa-plugins libqt6printsupport6 libqt6svg6 qt6-translations-l10n
  culmus fonts-liberation fontconfig
)
# Without a display the program starts on an X server of its own.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  RUN_PACKAGES+=(xvfb xauth)
fi
# What building it and running its tests need besides.
BUILD_PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config
  qt6-base-dev qt6-base-dev-tools
  libgl-dev libxkbcommon-dev
  libgtest-dev libgmock-dev googletest
  zlib1g-dev libminizip-dev
  libxlsxwriter-dev
  libfribidi-dev
  libssl-dev
  xvfb xauth x11-utils xdotool
  poppler-utils imagemagick zip unzip
  python3-openpyxl
)

run_only=0
if [ "${1:-}" = --run ]; then run_only=1; fi

missing_of() {
  local p
  local -A seen=()
  for p in "$@"; do
    [ -z "${seen[$p]:-}" ] || continue
    seen[$p]=1
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      echo "$p"
    fi
  done
}

if [ $run_only -eq 1 ]; then
  mapfile -t missing < <(missing_of "${RUN_PACKAGES[@]}")
  mapfile -t rest < <(missing_of "${BUILD_PACKAGES[@]}")
  if [ ${#rest[@]} -gt 0 ]; then
    echo "install-deps: not needed to run the program, but missing for building it and running its tests: ${rest[*]}" >&2
    echo "install-deps: as root, run:  apt-get install ${rest[*]}" >&2
  fi
else
  mapfile -t missing < <(missing_of "${RUN_PACKAGES[@]}" "${BUILD_PACKAGES[@]}")
fi

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  # Only root installs packages: a user without sudo is told what to ask for.
  if ! command -v sudo >/dev/null; then
    echo "install-deps: missing packages: ${missing[*]}" >&2
    echo "install-deps: as root, run:  apt-get install ${missing[*]}" >&2
    exit 1
  fi
  SUDO="sudo"
fi
echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
