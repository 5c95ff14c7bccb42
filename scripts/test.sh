#!/usr/bin/env bash
# Installs what is missing, then builds and runs the whole test suite twice:
# in the normal build and in the sanitizer build (AddressSanitizer and UBSan).
# Window tests run on a virtual X display that this script starts when none is
# set, without key auto-repeat; SDL must use it (no silent fallback) and plays
# sound into a dummy device.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build_root=${BRENNOK_BUILD_ROOT:-$root/build}

"$root/scripts/install-packages.sh"
"$root/scripts/build.sh" "$build_root/release" --log-level=WARNING
"$root/scripts/build.sh" "$build_root/sanitize" --log-level=WARNING -DBRENNOK_SANITIZE=ON

xvfb_pid=
stop_xvfb() { if [[ -n "$xvfb_pid" ]]; then kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi; }
trap stop_xvfb EXIT
if [[ -z "${DISPLAY:-}" ]]; then
  display=90
  while [[ -e /tmp/.X$display-lock || -e /tmp/.X11-unix/X$display ]]; do display=$((display + 1)); done
  Xvfb ":$display" -screen 0 1280x800x24 -r -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [[ -e /tmp/.X11-unix/X$display ]] && break
    sleep 0.1
  done
  export DISPLAY=":$display"
fi
export SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy
# Leaks inside system libraries (SDL's D-Bus connection) are not ours.
export LSAN_OPTIONS="suppressions=$root/tests/lsan-suppressions.txt"

status=0
for kind in release sanitize; do
  echo "== Tests of the $kind build"
  ctest --test-dir "$build_root/$kind" --output-on-failure --timeout 300 -j"${BRENNOK_JOBS:-2}" || status=1
done
exit $status
