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

# level FILE =LUFS|<LUFS CEILING: changes FILE's gain in place so that its
# integrated loudness is LUFS (=) or at most LUFS (<), lowered further where
# its true peak would pass CEILING dBFS. A file too short for a loudness
# measure only has its peaks kept under the ceiling.
level() {
  local file=$1 target=$2 ceiling=$3 stats gain
  stats=$(ffmpeg -nostdin -hide_banner -nostats -i "$file" -af ebur128=peak=true -f null - 2>&1 |
    awk '/^ *I:/ { i = $2 } /^ *Peak:/ { p = $2 } END { print i, p }')
  gain=$(awk -v target="$target" -v c="$ceiling" -v stats="$stats" 'BEGIN {
    split(stats, m, " "); i = m[1]; p = m[2]; t = substr(target, 2) + 0
    if (p == "" || p == "-inf") { print 0; exit }
    if (i == "" || i == "-inf" || i <= -70) g = 0
    else if (substr(target, 1, 1) == "=") g = t - i
    else g = i > t ? t - i : 0
    if (p + g > c) g = c - p
    printf "%.2f", g }')
  sox "$file" -D "$file.levelled.wav" gain "$gain"
  mv "$file.levelled.wav" "$file"
}

source "$here/sequencer.sh"
source "$here/music.sh"
source "$here/sounds.sh"
source "$here/videos.sh"

# The music and the videos take the longest; they run side by side.
( make_music "$work/music" ) &
music_job=$!
make_sounds "$work/sounds"
make_videos "$work/videos"
wait $music_job

for f in logo.mp3 music.mp3; do mv "$work/music/$f" "$out/$f"; done
for f in perez.mp3 bah.mp3 verti.mp3 beep.wav omg.wav ohman.wav fu.wav oi.wav; do
  mv "$work/sounds/$f" "$out/$f"
done
mv "$work/sounds/gun.wav" "$out/music/gun.wav"
for f in first logo dead end; do mv "$work/videos/$f.wmv" "$out/Video/$f.wmv"; done
for n in 1 2 3 4 5; do mv "$work/videos/Wave$n.wmv" "$out/Video/Waves/Wave$n.wmv"; done
