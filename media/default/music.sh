# The two tunes of the game, sourced by make-media.sh:
#   music.mp3: the battle music, a driving tune in E minor at 140 beats a
#              minute; six minutes of sections that come back in new orders
#              and variants, so that it outlasts the longest battle, then a
#              closing phrase that lands on a struck E minor chord dying away;
#   logo.mp3:  the menu theme, slow and moody in A minor, three minutes and a
#              little more, ending on a held A minor chord.

# How long each tune must last: the longest battle is about 330 s, and the
# menu is often left open for minutes.
BATTLE_MUSIC_SECONDS=345
MENU_MUSIC_SECONDS=180

# song_samples TAIL_SECONDS PHRASE...: the samples of the phrases one after
# another and a tail left for the reverb to ring out. (sox cannot place a
# position from the end of several inputs joined.)
song_samples() {
  local tail=$1
  shift
  soxi -s "$@" | awk -v tail="$tail" -v rate=$RATE '{ n += $1 } END { print n + tail * rate }'
}

# Bass gallop on ROOT with jumps to its octave, one bar.
battle_bass_bar() { echo "$1:2 $1:1 $1:1 $2:2 $1:2 $1:1 $1:1 $2:2 $1:2 $2:2"; }

battle_drum_tracks() {
  local dir=$1
  seq_track "$dir/kick.wav" kick "$(seq_repeat 3 x:4 x:4 x:4 x:4) x:4 x:4 x:3 x:1 x:4"
  seq_track "$dir/kick_fill.wav" kick "$(seq_repeat 3 x:4 x:4 x:4 x:4) x:4 x:4 .:8"
  seq_track "$dir/kick_half.wav" kick "$(seq_repeat 4 x:10 x:6)"
  seq_track "$dir/kick_sparse.wav" kick "$(seq_repeat 4 x:16)"
  seq_track "$dir/kick_four.wav" kick "$(seq_repeat 16 x:4)"
  seq_track "$dir/snare.wav" snare "$(seq_repeat 4 .:4 x:8 x:4)"
  seq_track "$dir/snare_half.wav" snare "$(seq_repeat 4 .:8 x:8)"
  # The build-up: quarters, eighths, sixteenths, then a breath before the drop.
  seq_track "$dir/snare_roll.wav" snare "$(seq_repeat 4 x:4) $(seq_repeat 8 x:2) $(seq_repeat 24 x) .:8"
  seq_track "$dir/fill.wav" tom "$(seq_repeat 3 .:16) .:8 x:1 x:1 x:2 x:1 x:1 x:2"
  seq_track "$dir/hat.wav" hat "$(seq_repeat 4 .:2 x:4 x:4 x:4 x:2)"
  seq_track "$dir/hat8.wav" hat "$(seq_repeat 32 x:2)"
  seq_track "$dir/hat16.wav" hat "$(seq_repeat 64 x)"
  seq_track "$dir/ohat.wav" ohat "$(seq_repeat 16 .:2 x:2)"
}

battle_tune_tracks() {
  local dir=$1
  seq_track "$dir/bass_a.wav" bass "$(battle_bass_bar E2 E3) $(battle_bass_bar C2 C3) $(battle_bass_bar D2 D3) $(battle_bass_bar B1 B2)"
  seq_track "$dir/bass_b.wav" bass "$(battle_bass_bar A1 A2) $(battle_bass_bar C2 C3) $(battle_bass_bar E2 E3) $(battle_bass_bar D2 D3)"
  seq_track "$dir/bass_c.wav" bass "$(battle_bass_bar C2 C3) $(battle_bass_bar D2 D3) $(battle_bass_bar B1 B2) $(battle_bass_bar E2 E3)"
  seq_track "$dir/bass_long.wav" bass "E2:16 C2:16 D2:16 B1:16"
  seq_track "$dir/bass_pulse.wav" bass "$(seq_repeat 32 E2:2)"
  seq_track "$dir/lead_a.wav" lead \
    "E4:3 G4:3 B4:2 A4:3 G4:3 F#4:2  E4:3 G4:3 C5:2 B4:4 G4:4  F#4:3 A4:3 D5:2 C5:3 B4:3 A4:2  B4:6 A4:2 G4:4 F#4:4"
  seq_track "$dir/lead_b.wav" lead \
    "A4:2 A4:1 C5:1 E5:4 D5:2 C5:2 B4:2 C5:2  G4:2 G4:1 C5:1 E5:4 G5:4 E5:4  B4:2 B4:1 E5:1 G5:4 F#5:2 E5:2 D5:2 B4:2  A4:3 D5:3 F#5:2 E5:4 D5:4"
  seq_track "$dir/lead_c.wav" lead \
    "E5:6 D5:2 C5:4 G4:4  F#5:6 E5:2 D5:4 A4:4  D#5:4 F#5:4 B5:4 A5:2 F#5:2  G5:8 E5:8"
  seq_track "$dir/bell_drop.wav" bell "B5:16 G5:8 E5:8 A5:12 F#5:4 F#5:16"
  seq_track "$dir/arp.wav" pluck \
    "$(seq_repeat 2 E4:2 G4:2 B4:2 G4:2) $(seq_repeat 2 C4:2 E4:2 G4:2 E4:2) $(seq_repeat 2 D4:2 F#4:2 A4:2 F#4:2) $(seq_repeat 2 B3:2 D#4:2 F#4:2 D#4:2)"
  seq_track "$dir/arp_c.wav" pluck \
    "$(seq_repeat 2 C4:2 E4:2 G4:2 E4:2) $(seq_repeat 2 D4:2 F#4:2 A4:2 F#4:2) $(seq_repeat 2 B3:2 D#4:2 F#4:2 D#4:2) $(seq_repeat 2 E4:2 G4:2 B4:2 G4:2)"
  # The melodic lines get a dotted-eighth echo, cut to the phrase.
  local phrase=$((64 * SEQ_STEP)) line
  for line in lead_a lead_b lead_c bell_drop arp; do
    sox "$dir/$line.wav" "${SOXOUT[@]}" "$dir/${line}_echo.wav" echo 0.8 0.7 321 0.35 trim 0 "${phrase}s"
  done
}

# The closing phrase: three bars of the tune turning home, then the last
# downbeat, on which a struck E minor chord and a cymbal die away.
battle_outro() {
  local dir=$1 last=".:56"
  seq_track "$dir/end_kick.wav" kick "$(seq_repeat 3 x:4 x:4 x:4 x:4) x:56"
  seq_track "$dir/end_snare.wav" snare "$(seq_repeat 3 .:4 x:8 x:4) x:56"
  seq_track "$dir/end_hat.wav" hat "$(seq_repeat 3 .:2 x:4 x:4 x:4 x:2) $last"
  seq_track "$dir/end_bass.wav" bass \
    "$(battle_bass_bar E2 E3) $(battle_bass_bar C2 C3) D2:2 D2:1 D2:1 D3:2 D2:2 B1:2 B1:1 B1:1 B2:2 B1:2 $last"
  seq_track "$dir/end_lead.wav" lead \
    "B4:3 E5:3 G5:2 F#5:3 E5:3 D5:2  C5:3 E5:3 G5:2 E5:4 C5:4  A4:3 D5:3 F#5:2 D#5:4 F#5:4  E5:16 .:40"
  sox "$dir/end_lead.wav" "${SOXOUT[@]}" "$dir/end_lead_echo.wav" echo 0.8 0.7 321 0.35
  seq_track "$dir/end_chord.wav" stab ".:48 Em:56"
  seq_track "$dir/end_crash.wav" crash ".:48 x:56"
  seq_mix "$dir/outro.wav" "$dir/end_kick.wav" 0.9 "$dir/end_snare.wav" 0.5 "$dir/end_hat.wav" 0.35 \
    "$dir/end_bass.wav" 0.9 "$dir/end_lead_echo.wav" 1.4 "$dir/end_chord.wav" 1.2 "$dir/end_crash.wav" 0.8
}

battle_phrases() {
  local dir=$1
  local a=("$dir/snare.wav" 0.5 "$dir/hat.wav" 0.35 "$dir/bass_a.wav" 0.9 "$dir/lead_a_echo.wav" 1.4)
  local b=("$dir/snare.wav" 0.5 "$dir/hat16.wav" 0.25 "$dir/ohat.wav" 0.25 "$dir/bass_b.wav" 0.9
           "$dir/lead_b_echo.wav" 1.4)
  local c=("$dir/snare_half.wav" 0.55 "$dir/hat8.wav" 0.3 "$dir/bass_c.wav" 0.9 "$dir/lead_c_echo.wav" 1.3
           "$dir/arp_c.wav" 0.5)
  # Every section also comes with its fourth phrase ending in a tom fill.
  local fill=("$dir/kick_fill.wav" 0.9 "$dir/fill.wav" 0.8)
  seq_mix "$dir/intro.wav" "$dir/kick.wav" 0.9 "$dir/hat.wav" 0.35 "$dir/bass_a.wav" 0.9 "$dir/fill.wav" 0.7
  seq_mix "$dir/a.wav" "$dir/kick.wav" 0.9 "${a[@]}"
  seq_mix "$dir/af.wav" "${fill[@]}" "${a[@]}"
  seq_mix "$dir/a2.wav" "$dir/kick.wav" 0.9 "${a[@]}" "$dir/arp_echo.wav" 0.6 "$dir/ohat.wav" 0.25
  seq_mix "$dir/a2f.wav" "${fill[@]}" "${a[@]}" "$dir/arp_echo.wav" 0.6 "$dir/ohat.wav" 0.25
  seq_mix "$dir/b.wav" "$dir/kick.wav" 0.9 "${b[@]}"
  seq_mix "$dir/bf.wav" "${fill[@]}" "${b[@]}"
  seq_mix "$dir/c.wav" "$dir/kick_half.wav" 0.9 "${c[@]}"
  seq_mix "$dir/cf.wav" "$dir/kick_half.wav" 0.9 "${c[@]}" "$dir/fill.wav" 0.8
  seq_mix "$dir/break.wav" "$dir/kick_fill.wav" 0.6 "$dir/hat.wav" 0.35 "$dir/bass_long.wav" 0.6 \
    "$dir/arp_echo.wav" 1.2 "$dir/fill.wav" 0.8
  seq_mix "$dir/drop.wav" "$dir/kick_sparse.wav" 0.7 "$dir/bass_long.wav" 0.6 "$dir/bell_drop_echo.wav" 1.3 \
    "$dir/arp_echo.wav" 0.5
  seq_mix "$dir/build.wav" "$dir/kick_four.wav" 0.8 "$dir/snare_roll.wav" 0.45 "$dir/bass_pulse.wav" 0.8 \
    "$dir/hat16.wav" 0.2
}

make_battle_music() {
  local dir=$1/battle
  seq_setup "$dir" 4725
  battle_drum_tracks "$dir"
  battle_tune_tracks "$dir"
  battle_phrases "$dir"
  battle_outro "$dir"
  local song=() part
  for part in intro intro  a a a af  b b b bf  break break  c c c cf  a a a af  b b b bf  drop drop build \
              c c c cf  b b b bf  break break  a2 a2 a2 a2f  c c c cf  a2 a2 a2 a2f  b bf  outro; do
    song+=("$dir/$part.wav")
  done
  sox "${song[@]}" "${SOXOUT[@]}" "$dir/song.wav" compand 0.01,0.2 -60,-60,-30,-20,0,-6 -3 -6 0.1 \
    pad 0 1 reverb 20 50 60 fade q 0 "$(song_samples 1 "${song[@]}")s" 1
  level "=$SPEECH_LUFS" $SPEECH_CEILING "$dir/song.wav"
  encode_mp3 "$dir/song.wav" "$1/music.mp3"
}

make_menu_music() {
  local dir=$1/menu
  seq_setup "$dir" 9450
  seq_track "$dir/pad.wav" pad "Am:16 F:16 Dm:16 E:16"
  seq_track "$dir/pad_q.wav" pad "F:16 G:16 C:16 E:16"
  seq_track "$dir/pad_end.wav" pad "F:16 E:16 Am:32"
  seq_track "$dir/arp.wav" pluck \
    "A3:2 C4:2 E4:2 A4:2 E4:2 C4:2 A3:2 C4:2  F3:2 A3:2 C4:2 F4:2 C4:2 A3:2 F3:2 A3:2 \
     D3:2 F3:2 A3:2 D4:2 A3:2 F3:2 D3:2 F3:2  E3:2 G#3:2 B3:2 E4:2 B3:2 G#3:2 E3:2 G#3:2"
  seq_track "$dir/arp_q.wav" pluck \
    "F3:2 A3:2 C4:2 F4:2 C4:2 A3:2 F3:2 A3:2  G3:2 B3:2 D4:2 G4:2 D4:2 B3:2 G3:2 B3:2 \
     C4:2 E4:2 G4:2 C5:2 G4:2 E4:2 C4:2 E4:2  E3:2 G#3:2 B3:2 E4:2 B3:2 G#3:2 E3:2 G#3:2"
  seq_track "$dir/arp_end.wav" pluck \
    "F3:2 A3:2 C4:2 F4:2 C4:2 A3:2 F3:2 A3:2  E3:2 G#3:2 B3:2 E4:2 B3:2 G#3:2 E3:2 G#3:2  A3:2 C4:2 E4:2 A4:10 .:16"
  seq_track "$dir/kick.wav" kick "$(seq_repeat 8 x:8)"
  seq_track "$dir/bell_a.wav" bell "E5:6 D5:2 C5:8  C5:6 B4:2 A4:8  F5:6 E5:2 D5:8  B4:8 G#4:8"
  seq_track "$dir/bell_b.wav" bell "A5:4 G5:4 E5:8  F5:4 E5:4 C5:8  D5:4 F5:4 A5:8  G#5:8 E5:8"
  seq_track "$dir/bell_q.wav" bell "A5:6 G5:2 F5:8  B5:6 A5:2 G5:8  G5:4 E5:4 C5:8  B4:8 G#4:8"
  seq_track "$dir/bell_slow.wav" bell "E5:16 C5:16 A4:16 B4:8 G#4:8"
  seq_track "$dir/bell_end.wav" bell "A5:6 G5:2 F5:8  E5:6 D5:2 B4:8  A4:32"
  seq_track "$dir/low.wav" bell "A2:8 A2:8 F2:8 F2:8 D2:8 D2:8 E2:8 E2:8"
  seq_track "$dir/low_q.wav" bell "F2:8 F2:8 G2:8 G2:8 C3:8 C3:8 E2:8 E2:8"
  local p=("$dir/pad.wav" 1.0 "$dir/arp.wav" 0.7) q=("$dir/pad_q.wav" 1.0 "$dir/arp_q.wav" 0.7 "$dir/low_q.wav" 0.6)
  seq_mix "$dir/p1.wav" "${p[@]}"
  seq_mix "$dir/p2.wav" "${p[@]}" "$dir/kick.wav" 0.3 "$dir/bell_a.wav" 0.8
  seq_mix "$dir/p3.wav" "${p[@]}" "$dir/kick.wav" 0.3 "$dir/bell_b.wav" 0.8
  seq_mix "$dir/q1.wav" "${q[@]}"
  seq_mix "$dir/q2.wav" "${q[@]}" "$dir/kick.wav" 0.3 "$dir/bell_q.wav" 0.8
  seq_mix "$dir/slow.wav" "$dir/pad.wav" 1.0 "$dir/arp.wav" 0.35 "$dir/bell_slow.wav" 0.8 "$dir/low.wav" 0.6
  seq_mix "$dir/end.wav" "$dir/pad_end.wav" 1.0 "$dir/arp_end.wav" 0.7 "$dir/bell_end.wav" 0.8
  local song=() part
  for part in p1 p2 p3 q1 q2 slow p2 p3 q1 q2 slow p2 p3 end; do song+=("$dir/$part.wav"); done
  # Compressed as the battle music is, so that its peaks leave room for its
  # loudness under the ceiling.
  sox "${song[@]}" "${SOXOUT[@]}" "$dir/song.wav" compand 0.01,0.2 -60,-60,-30,-20,0,-6 -3 -6 0.1 \
    pad 0 2 reverb 60 50 90 fade q 0 "$(song_samples 2 "${song[@]}")s" 2
  level "=$SPEECH_LUFS" $SPEECH_CEILING "$dir/song.wav"
  encode_mp3 "$dir/song.wav" "$1/logo.mp3"
}
