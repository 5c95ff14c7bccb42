#!/bin/bash
# Generates the game's default sounds, music and videos into a program folder.
#
#   make-media.sh OUTDIR
#
# Writes the bare-name sounds (logo.mp3, music.mp3, perez.mp3, bah.mp3,
# verti.mp3, beep.wav, omg.wav, ohman.wav, fu.wav, oi.wav) into OUTDIR, the shot
# into OUTDIR/music/gun.wav and the videos into OUTDIR/Video. Everything is
# synthesised from scratch with sox, espeak-ng and the ffmpeg command; nothing
# is downloaded. Files are written under temporary names and renamed at the
# end, so an interrupted run never leaves a half-written file behind.
#
# Two runs from any folders give byte-identical files: every random source is
# seeded, and no file carries a time, a path or an encoder's version string.
# The pieces that must fill a scene are checked for length: the run fails
# with a message naming the file when one comes out shorter.
set -euo pipefail

out=${1:?usage: make-media.sh OUTDIR}
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$out/music" "$out/Video/Waves"
work=$(mktemp -d "${TMPDIR:-/tmp}/brennok-media.XXXXXX")
trap 'rm -rf "$work"' EXIT

RATE=44100
# sox writing 16-bit mono at the game's rate, without dither.
SOXOUT=(-D -r $RATE -c 1 -b 16)
FONT=/usr/share/fonts/truetype/liberation2/LiberationSerif-Bold.ttf
FONT_ITALIC=/usr/share/fonts/truetype/liberation2/LiberationSerif-Italic.ttf
# ffmpeg writing files without its version, a creation time or a random id.
FFMPEG=(ffmpeg -nostdin -hide_banner -loglevel error -y -fflags +bitexact -flags:v +bitexact -flags:a +bitexact)
# sox reports clipping it has already dealt with; only failures are shown.
# -R seeds its noise generators the same way on every run.
sox() { command sox -V1 -R "$@"; }

# Loudness: music and voice lines play at one loudness; effects and the
# videos' sound are at most somewhat louder than that, and every peak stays
# under a ceiling. So the game's mixer rarely has anything to hold back.
SPEECH_LUFS=-18
SPEECH_CEILING=-2
EFFECT_LUFS=-14
EFFECT_CEILING=-3

# level =LUFS|<LUFS CEILING FILE...: changes the gain of each FILE in place so
# that its integrated loudness is LUFS (=) or at most LUFS (<), lowered further
# where its true peak would pass CEILING dBFS. A file too short for a loudness
# measure only has its peaks kept under the ceiling. One ffmpeg run measures
# all the files (each start of ffmpeg costs a fifth of a second).
level() {
  local target=$1 ceiling=$2
  shift 2
  local inputs=() graph="" outputs=() n=0 file gains
  for file in "$@"; do
    inputs+=(-i "$file")
    graph+="${graph:+;}[$n:a]ebur128=peak=true[m$n]"
    outputs+=(-map "[m$n]" -f null -)
    n=$((n + 1))
  done
  # Each measure ends in a summary under its filter's name; ffmpeg prints a
  # summary of nothing first for a trial run of the graph, which the real one
  # replaces.
  gains=($(ffmpeg -nostdin -hide_banner -nostats "${inputs[@]}" -filter_complex "$graph" "${outputs[@]}" 2>&1 |
    awk -v target="$target" -v c="$ceiling" -v n=$n '
      /Parsed_ebur128_[0-9]+ @.*Summary:/ { match($0, /_[0-9]+ @/); k = substr($0, RSTART + 1, RLENGTH - 3) }
      /^ *I:/ { i[k] = $2 }
      /^ *Peak:/ { p[k] = $2 }
      END {
        t = substr(target, 2) + 0
        for (k = 0; k < n; ++k) {
          if (!(k in p)) { print "level: no loudness measured for input " k > "/dev/stderr"; exit 1 }
          if (p[k] == "-inf") { print 0; continue }
          if (i[k] == "-inf" || i[k] <= -70) g = 0
          else if (substr(target, 1, 1) == "=") g = t - i[k]
          else g = i[k] > t ? t - i[k] : 0
          if (p[k] + g > c) g = c - p[k]
          printf "%.2f\n", g
        }
      }'))
  n=0
  for file in "$@"; do
    sox "$file" -D "$file.levelled.wav" gain "${gains[n]}"
    mv "$file.levelled.wav" "$file"
    n=$((n + 1))
  done
}

# encode_mp3 WAV OUT: a mono MP3 of WAV.
encode_mp3() { sox "$1" -D -c 1 -C 128.7 "$2"; }

# require_length FILE SECONDS: fails the run when FILE lasts less than SECONDS.
require_length() {
  local seconds
  seconds=$(ffprobe -v error -show_entries format=duration -of default=noprint_wrappers=1:nokey=1 "$1")
  if ! awk -v have="$seconds" -v need="$2" 'BEGIN { exit !(have + 0 >= need + 0) }'; then
    echo "make-media.sh: $(basename "$1") lasts ${seconds:-no} s; the game needs at least $2 s" >&2
    return 1
  fi
}

source "$here/sequencer.sh"
source "$here/music.sh"
source "$here/sounds.sh"
source "$here/videos.sh"

# Three lines of work side by side: the battle music, the longest, on its
# own; the menu music and the sounds; the videos.
mkdir -p "$work/music" "$work/sounds" "$work/videos"
( make_battle_music "$work/music" ) &
battle_job=$!
( make_menu_music "$work/music"; make_sounds "$work/sounds" ) &
sounds_job=$!
make_videos "$work/videos"
wait $battle_job
wait $sounds_job

require_length "$work/music/music.mp3" $BATTLE_MUSIC_SECONDS
require_length "$work/music/logo.mp3" $MENU_MUSIC_SECONDS
require_length "$work/videos/first.wmv" $INTRO_VIDEO_SECONDS

for f in logo.mp3 music.mp3; do mv "$work/music/$f" "$out/$f"; done
for f in perez.mp3 bah.mp3 verti.mp3 beep.wav omg.wav ohman.wav fu.wav oi.wav; do
  mv "$work/sounds/$f" "$out/$f"
done
mv "$work/sounds/gun.wav" "$out/music/gun.wav"
for f in first logo dead end; do mv "$work/videos/$f.wmv" "$out/Video/$f.wmv"; done
for n in 1 2 3 4 5; do mv "$work/videos/Wave$n.wmv" "$out/Video/Waves/Wave$n.wmv"; done
