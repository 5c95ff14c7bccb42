# The two tunes of the game, sourced by make-media.sh:
#   music.mp3: the battle music, a driving tune in E minor at 140 beats a
#              minute, a little over five minutes so that it lasts a battle;
#   logo.mp3:  the menu theme, slow and moody in A minor, ending on the chord
#              that leads back to its start so that it loops.

# Bass gallop on ROOT with jumps to its octave, one bar.
battle_bass_bar() { echo "$1:2 $1:1 $1:1 $2:2 $1:2 $1:1 $1:1 $2:2 $1:2 $2:2"; }

battle_phrase_tracks() {
  local dir=$1
  seq_track "$dir/kick.wav" kick "$(seq_repeat 3 x:4 x:4 x:4 x:4) x:4 x:4 x:3 x:1 x:4"
  seq_track "$dir/kick_fill.wav" kick "$(seq_repeat 3 x:4 x:4 x:4 x:4) x:4 x:4 .:8"
  seq_track "$dir/snare.wav" snare "$(seq_repeat 4 .:4 x:8 x:4)"
  seq_track "$dir/fill.wav" tom "$(seq_repeat 3 .:16) .:8 x:1 x:1 x:2 x:1 x:1 x:2"
  seq_track "$dir/hat.wav" hat "$(seq_repeat 4 .:2 x:4 x:4 x:4 x:2)"
  seq_track "$dir/hat16.wav" hat "$(seq_repeat 64 x)"
  seq_track "$dir/ohat.wav" ohat "$(seq_repeat 16 .:2 x:2)"
  seq_track "$dir/bass_a.wav" bass "$(battle_bass_bar E2 E3) $(battle_bass_bar C2 C3) $(battle_bass_bar D2 D3) $(battle_bass_bar B1 B2)"
  seq_track "$dir/bass_b.wav" bass "$(battle_bass_bar A1 A2) $(battle_bass_bar C2 C3) $(battle_bass_bar E2 E3) $(battle_bass_bar D2 D3)"
  seq_track "$dir/bass_long.wav" bass "E2:16 C2:16 D2:16 B1:16"
  seq_track "$dir/lead_a.wav" lead \
    "E4:3 G4:3 B4:2 A4:3 G4:3 F#4:2  E4:3 G4:3 C5:2 B4:4 G4:4  F#4:3 A4:3 D5:2 C5:3 B4:3 A4:2  B4:6 A4:2 G4:4 F#4:4"
  seq_track "$dir/lead_b.wav" lead \
    "A4:2 A4:1 C5:1 E5:4 D5:2 C5:2 B4:2 C5:2  G4:2 G4:1 C5:1 E5:4 G5:4 E5:4  B4:2 B4:1 E5:1 G5:4 F#5:2 E5:2 D5:2 B4:2  A4:3 D5:3 F#5:2 E5:4 D5:4"
  seq_track "$dir/arp.wav" pluck \
    "$(seq_repeat 2 E4:2 G4:2 B4:2 G4:2) $(seq_repeat 2 C4:2 E4:2 G4:2 E4:2) $(seq_repeat 2 D4:2 F#4:2 A4:2 F#4:2) $(seq_repeat 2 B3:2 D#4:2 F#4:2 D#4:2)"
  local phrase=$((64 * SEQ_STEP)) lead
  # The lead gets a dotted-eighth echo, cut to the phrase.
  for lead in lead_a lead_b arp; do
    sox "$dir/$lead.wav" "${SOXOUT[@]}" "$dir/${lead}_echo.wav" echo 0.8 0.7 321 0.35 trim 0 "${phrase}s"
  done
}

make_battle_music() {
  local dir=$1/battle
  seq_setup "$dir" 4725
  battle_phrase_tracks "$dir"
  seq_mix "$dir/intro.wav" "$dir/kick.wav" 0.9 "$dir/hat.wav" 0.35 "$dir/bass_a.wav" 0.9 "$dir/fill.wav" 0.7
  seq_mix "$dir/a.wav" "$dir/kick.wav" 0.9 "$dir/snare.wav" 0.5 "$dir/hat.wav" 0.35 "$dir/bass_a.wav" 0.9 \
    "$dir/lead_a_echo.wav" 1.4
  seq_mix "$dir/b.wav" "$dir/kick.wav" 0.9 "$dir/snare.wav" 0.5 "$dir/hat16.wav" 0.25 "$dir/ohat.wav" 0.25 \
    "$dir/bass_b.wav" 0.9 "$dir/lead_b_echo.wav" 1.4
  seq_mix "$dir/break.wav" "$dir/kick_fill.wav" 0.6 "$dir/hat.wav" 0.35 "$dir/bass_long.wav" 0.6 \
    "$dir/arp_echo.wav" 1.2 "$dir/fill.wav" 0.8
  local song=() part
  for part in intro intro a a a a b b b b break break a a a a b b b b break break \
               a a a a b b b b break break b b b b a a a a break break intro intro; do
    song+=("$dir/$part.wav")
  done
  local length=$((${#song[@]} * 64 * SEQ_STEP))
  sox "${song[@]}" "${SOXOUT[@]}" "$dir/song.wav" compand 0.01,0.2 -60,-60,-30,-20,0,-6 -3 -6 0.1 \
    reverb 20 50 60 fade q 0 "${length}s" 3 norm -1
  level "=$SPEECH_LUFS" $SPEECH_CEILING "$dir/song.wav"
  encode_mp3 "$dir/song.wav" "$1/music.mp3"
}

# The menu pads: chords held for the bar, with a slow attack.
pad_chord() {
  case $1 in
    Am) echo "A2 E3 A3 C4" ;;
    F) echo "F2 C3 F3 A3" ;;
    Dm) echo "D2 A2 D3 F3" ;;
    E) echo "E2 B2 E3 G#3" ;;
  esac
}

menu_pad() {
  local dir=$1 chord tones=() note files=()
  for chord in Am F Dm E; do
    tones=()
    for note in $(pad_chord $chord); do tones+=(sawtooth "$note"); done
    sox -r $RATE -c 4 -n "${SOXOUT[@]}" "$dir/pad_$chord.wav" synth "$((16 * SEQ_STEP))s" "${tones[@]}" \
      remix - lowpass 700 tremolo 0.3 20 fade h 0.9 "$((16 * SEQ_STEP))s" 1.2 gain -14
    files+=("$dir/pad_$chord.wav")
  done
  sox "${files[@]}" "${SOXOUT[@]}" "$dir/pad.wav"
}

make_menu_music() {
  local dir=$1/menu
  seq_setup "$dir" 9450
  menu_pad "$dir"
  seq_track "$dir/arp.wav" pluck \
    "A3:2 C4:2 E4:2 A4:2 E4:2 C4:2 A3:2 C4:2  F3:2 A3:2 C4:2 F4:2 C4:2 A3:2 F3:2 A3:2 \
     D3:2 F3:2 A3:2 D4:2 A3:2 F3:2 D3:2 F3:2  E3:2 G#3:2 B3:2 E4:2 B3:2 G#3:2 E3:2 G#3:2"
  seq_track "$dir/kick.wav" kick "$(seq_repeat 8 x:8)"
  seq_track "$dir/bell_a.wav" bell "E5:6 D5:2 C5:8  C5:6 B4:2 A4:8  F5:6 E5:2 D5:8  B4:8 G#4:8"
  seq_track "$dir/bell_b.wav" bell "A5:4 G5:4 E5:8  F5:4 E5:4 C5:8  D5:4 F5:4 A5:8  G#5:8 E5:8"
  seq_mix "$dir/p1.wav" "$dir/pad.wav" 1.0 "$dir/arp.wav" 0.7
  seq_mix "$dir/p2.wav" "$dir/pad.wav" 1.0 "$dir/arp.wav" 0.7 "$dir/kick.wav" 0.5 "$dir/bell_a.wav" 0.8
  seq_mix "$dir/p3.wav" "$dir/pad.wav" 1.0 "$dir/arp.wav" 0.7 "$dir/kick.wav" 0.5 "$dir/bell_b.wav" 0.8
  local length=$((4 * 64 * SEQ_STEP))
  sox "$dir/p1.wav" "$dir/p2.wav" "$dir/p3.wav" "$dir/p1.wav" "${SOXOUT[@]}" "$dir/song.wav" \
    reverb 60 50 90 trim 0 "${length}s" norm -2
  level "=$SPEECH_LUFS" $SPEECH_CEILING "$dir/song.wav"
  encode_mp3 "$dir/song.wav" "$1/logo.mp3"
}
