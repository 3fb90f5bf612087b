#!/usr/bin/env bash
# Installs what is missing, builds and starts the program (under Xvfb when
# there is no display).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${KEM_BUILD_DIR:-$here/build}"
bash "$here/scripts/build.sh" --target Kem_Win
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$build/src/app/Kem_Win" "$@"
fi
exec "$build/src/app/Kem_Win" "$@"
