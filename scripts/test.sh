#!/usr/bin/env bash
# Installs what is missing, then builds and runs the whole test suite twice:
# in the normal build and in the sanitizer build (AddressSanitizer and UBSan).
# Window tests run on a virtual X display that this script starts when none is
# set, without key auto-repeat; SDL must use it (no silent fallback) and plays
# sound into a dummy device.
#
# The normal build's suite runs while the sanitizer build compiles: most of
# its time is spent waiting on real windows and on playback in real time,
# which leaves the processor to the compiler.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build_root=${BRENNOK_BUILD_ROOT:-$root/build}
jobs=${BRENNOK_JOBS:-2}

"$root/scripts/install-packages.sh" --tests
# Line tables (-g1) are all a test build needs for its backtraces, and cost a
# third less compile time than full debug information.
"$root/scripts/build.sh" "$build_root/release" --log-level=WARNING -DBUILD_TESTING=ON \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG"

xvfb_pid=
release_tests_pid=
stop_background() {
  [[ -n "$release_tests_pid" ]] && kill "$release_tests_pid" 2>/dev/null
  if [[ -n "$xvfb_pid" ]]; then kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi
  return 0
}
trap stop_background EXIT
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

# A test that fails is run once more before the suite counts it as failed: the
# real-window checks of the sanitizer build now and then miss the window of a
# game started right after another one was killed (seen in about one run in
# fifteen, cause not yet found); a fault that repeats still fails the suite.
run_suite() { ctest --test-dir "$build_root/$1" --output-on-failure --timeout 300 -j"$jobs" --repeat until-pass:2; }

release_log=$(mktemp)
run_suite release >"$release_log" 2>&1 &
release_tests_pid=$!

status=0
sanitize_built=1
"$root/scripts/build.sh" "$build_root/sanitize" --log-level=WARNING -DBRENNOK_SANITIZE=ON -DBRENNOK_BENCHMARKS=OFF ||
  { sanitize_built=0; status=1; }

echo "== Tests of the release build"
wait "$release_tests_pid" || status=1
release_tests_pid=
cat "$release_log"
rm -f "$release_log"

if ((sanitize_built)); then
  echo "== Tests of the sanitize build"
  run_suite sanitize || status=1
fi
exit $status
