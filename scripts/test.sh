#!/usr/bin/env bash
# Installs what is missing, builds everything and runs all tests.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${KEM_BUILD_DIR:-$here/build}"
start=$(date +%s)
bash "$here/scripts/build.sh"
built=$(date +%s)
echo "build: $((built - start)) s"
status=0
QT_QPA_PLATFORM=offscreen ctest --test-dir "$build" --output-on-failure -j "$(nproc)" || status=$?
echo "tests: $(( $(date +%s) - built )) s"
exit $status
