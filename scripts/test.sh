#!/usr/bin/env bash
# Installs what is missing, then builds and runs the whole test suite twice:
# in the normal build and in the sanitizer build (AddressSanitizer and UBSan).
# Every test runs once: a test that fails fails the run.
#
# Window tests run on virtual X displays (without key auto-repeat) that the
# real-window harness (tests/screens/gui/desktop.py) starts, one for each
# group of tests below, so that two groups never share a pointer or a
# keyboard; SDL must use them (no silent fallback) and plays sound into a
# dummy device.
#
# The real-window checks spend most of their time waiting in real time, so
# they run beside work that needs the processor:
# - the normal build's suite runs while the sanitizer build compiles;
# - the sanitizer build's real-window checks run beside the rest of its
#   suite, and beside the normal build's suite if that is still running.
# The sanitizer build leaves out the real-window checks labelled
# "release-only" (what only timing, pixels, sound levels or a window manager
# show); its other checks take the same code through memory.
#
# At the end it prints how long each phase took, in wall and CPU time, with
# the load average of the machine when the phase ended.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build_root=${BRENNOK_BUILD_ROOT:-$root/build}
jobs=${BRENNOK_JOBS:-2}
phases=$(mktemp)
logs=$(mktemp -d)

stop_background() {
  local pid
  for pid in $(jobs -p); do kill "$pid" 2>/dev/null || true; done
  rm -rf "$phases" "$logs"
  return 0
}
trap stop_background EXIT

# timed NAME COMMAND...: runs the command and notes its wall and CPU time.
timed() {
  local name=$1 status=0
  shift
  local TIMEFORMAT="%R|%U|%S" times=$logs/times.${name// /-}
  { time "$@" 2>&3 || status=$?; } 3>&2 2>"$times"
  echo "$name|$(tail -n1 "$times")|$(cut -d' ' -f1 /proc/loadavg)" >>"$phases"
  return $status
}

# suite BUILD [CTEST OPTIONS...]: tests of a build on a virtual X display of its own.
suite() {
  local build=$1
  shift
  python3 "$root/tests/screens/gui/desktop.py" \
    ctest --test-dir "$build_root/$build" --output-on-failure --timeout 300 -j"$jobs" "$@"
}

timed packages "$root/scripts/install-packages.sh" --tests
# Both builds compile each library and test program in batches of a few
# files (CMake's unity build): the headers, GoogleTest's above all, are
# parsed once a batch instead of once a file, which halves the processor
# time; it also keeps two files from giving one name two meanings.
unity=-DCMAKE_UNITY_BUILD=ON
# Line tables (-g1) are all a test build needs for its backtraces, and cost a
# third less compile time than full debug information.
timed "release build" "$root/scripts/build.sh" "$build_root/release" --log-level=WARNING -DBUILD_TESTING=ON $unity \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG"

export SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy
# Leaks inside system libraries (SDL's D-Bus connection) are not ours.
export LSAN_OPTIONS="suppressions=$root/tests/lsan-suppressions.txt"

timed "release suite" suite release >"$logs/release" 2>&1 &
release_suite=$!

status=0
# The sanitizer build takes the pictures and media the normal build made.
if timed "sanitize build" "$root/scripts/build.sh" "$build_root/sanitize" --log-level=WARNING \
  -DBRENNOK_SANITIZE=ON -DBRENNOK_BENCHMARKS=OFF -DBRENNOK_GENERATED_FROM="$build_root/release" $unity; then
  timed "sanitize windows" suite sanitize -L gui -LE release-only >"$logs/sanitize-windows" 2>&1 &
  sanitize_windows=$!
  timed "sanitize rest" suite sanitize -LE gui >"$logs/sanitize-rest" 2>&1 || status=1
  wait "$sanitize_windows" || status=1
else
  status=1
fi
wait "$release_suite" || status=1

for part in release sanitize-rest sanitize-windows; do
  [[ -f "$logs/$part" ]] || continue
  echo "== Tests: $part"
  cat "$logs/$part"
done
# The failures again, last, so that the end of a long log says what failed.
for part in release sanitize-rest sanitize-windows; do
  [[ -f "$logs/$part" ]] || continue
  awk -v part="$part" '
    / Test +#[0-9]+: / { inside = /\*\*\*|Failed|Timeout|Exception|Not Run/ && !/ Passed /
                         if (inside && !header++) print "== Failed in " part }
    /^ *Start +[0-9]+: / { inside = 0 }
    inside' "$logs/$part"
done
echo "== Time by phase: wall, CPU (user + system), load average at its end"
echo "whole run|$SECONDS|||$(cut -d' ' -f1 /proc/loadavg)" >>"$phases"
awk -F'|' '{ printf "%-17s %6.0f s %8s   %s\n", $1, $2, $3 == "" ? "" : sprintf("%.0f s", $3 + $4), $5 }' "$phases"
exit $status
