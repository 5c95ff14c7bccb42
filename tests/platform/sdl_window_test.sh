#!/usr/bin/env bash
# The SDL backend on a real X display: runs the window probe, finds its window,
# checks its place and size, reads the canvas's colours back from a screenshot
# (a figure that moved leaves no trail),
# holds A to check the key state, hides the window and shows it again, and
# clicks to end it.
# It runs on the display in DISPLAY; the test starts it through the real-window
# harness (tests/screens/gui/desktop.py), which gives it a virtual display of
# its own when none is set, or one of another colour depth (16: the window's
# pixels are laid out otherwise and the backend converts).
# Usage: sdl_window_test.sh PROBE_EXECUTABLE
set -euo pipefail

probe=$1
work=$(mktemp -d)
probe_pid=
cleanup() {
  [[ -n "$probe_pid" ]] && kill "$probe_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

export SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy BRENNOK_PROBE_SHOW="$work/show"

"$probe" &
probe_pid=$!
window=$(timeout 20 xdotool search --sync --name '^BrennokProbe$' | head -n 1) || fail "no window appeared"
echo "window $window"

field() { awk -F: -v name="$1" '$1 ~ name { gsub(/ /, "", $2); print $2 }' <<<"$info"; }
expect_size_and_place() {
  info=$(xwininfo -id "$window")
  [[ $(field "Width") == 320 && $(field "Height") == 200 ]] || fail "client size $(field Width) x $(field Height)"
  [[ $(field "Absolute upper-left X") == 100 && $(field "Absolute upper-left Y") == 80 ]] ||
    fail "position $(field 'Absolute upper-left X'), $(field 'Absolute upper-left Y')"
}
expect_size_and_place

# Colours of the screen at client points, read from one screenshot.
colours_at() {
  import -window root "$work/shot.png"
  local format=""
  for point in "$@"; do format+="%[hex:p{$((${point%,*} + 100)),$((${point#*,} + 80))}] "; done
  convert "$work/shot.png" -format "$format" info:
}
# Waits (50 screenshots, about a second each) until the given points show the
# given colours.
expect_colours() {
  local want=$1
  shift
  local got
  for _ in $(seq 50); do
    got=$(colours_at "$@")
    [[ "$got" == "$want" ]] && { echo "colours: $got"; return 0; }
    sleep 0.2
  done
  fail "colours at $*: got '$got', want '$want'"
}

# Left half red, right half blue, the green box above the canvas; the marker
# has walked to its end, and where it started the background shows again.
expect_colours "FF0000 0000FF 00FF00 0000FF FF0000 FF0000 000000 " 40,100 200,50 250,160 300,190 25,25 95,25 155,25

# A button goes down on the green box (the pointer coming in gives the window
# the focus, which it needs to keep the mouse) and comes up outside the window:
# the box still gets its MouseUp.
xdotool mousemove --sync 360 245
sleep 0.3
xdotool mousedown 1
xdotool mousemove --sync 900 700
xdotool mouseup 1
expect_colours "FF0000 FFFFFF 00FF00 " 40,100 200,50 250,160

# Holding A, with the keyboard focus on the window, turns the left half yellow.
xdotool windowfocus --sync "$window"
xdotool keydown a
expect_colours "FFFF00 FFFFFF 00FF00 " 40,100 200,50 250,160
xdotool keyup a

# A right click hides the window, which gives its pixels back: the probe's
# largest shared-memory image is no longer one of 320 x 200. Shown again, the
# window has its size and place and shows the canvas.
largest_image() {
  local range largest=0
  while read -r range _ _ _ _ name; do
    [[ $name == /SYSV* ]] || continue
    local size=$((16#${range#*-} - 16#${range%-*}))
    ((size > largest)) && largest=$size
  done <"/proc/$probe_pid/maps"
  echo "$largest"
}
(($(largest_image) >= 320 * 200 * 2)) || fail "no window image in the probe's memory: $(largest_image) bytes"
xdotool mousemove --sync 150 180 click 3
for _ in $(seq 100); do
  (($(largest_image) < 320 * 200 * 2)) && break
  sleep 0.1
done
(($(largest_image) < 320 * 200 * 2)) || fail "the hidden window still holds an image of $(largest_image) bytes"
touch "$work/show"
timeout 20 xdotool search --sync --onlyvisible --name '^BrennokProbe$' >/dev/null || fail "the window came back hidden"
expect_size_and_place
expect_colours "FFFF00 FFFFFF 00FF00 " 40,100 200,50 250,160

# A click on the surface ends the program with status 0.
xdotool mousemove --sync 150 180 click 1
for _ in $(seq 100); do kill -0 "$probe_pid" 2>/dev/null || break; sleep 0.1; done
status=0
wait "$probe_pid" || status=$?
probe_pid=
[[ $status == 0 ]] || fail "the probe ended with status $status"
echo "PASS"
