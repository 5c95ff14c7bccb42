# A tiny step sequencer on top of sox, sourced by make-media.sh.
#
# A track is a list of tokens, one per note or hit: "E2" plays E2 for one step,
# "E2:3" for three steps, ".:4" rests four steps, "x" sounds a drum hit; on the
# chord instruments a token names a chord: "Am:16".
# Every element is a wave file of a whole number of steps, cached by name, and
# a track is the elements one after another; tracks of equal length are mixed
# into phrases, phrases are joined into a song.

# seq_setup DIR STEP_SAMPLES: where the elements go and how long one step is.
seq_setup() {
  SEQ_DIR=$1
  SEQ_STEP=$2
  mkdir -p "$SEQ_DIR"
}

# chord_notes CHORD: the notes of a chord, in the voicing the chord instruments play.
chord_notes() {
  case $1 in
    Am) echo "A2 E3 A3 C4" ;;
    C) echo "C3 G3 C4 E4" ;;
    Dm) echo "D2 A2 D3 F3" ;;
    E) echo "E2 B2 E3 G#3" ;;
    Em) echo "E2 B2 E3 G3 B3 E4" ;;
    F) echo "F2 C3 F3 A3" ;;
    G) echo "G2 D3 G3 B3" ;;
    *) echo "unknown chord $1" >&2; return 1 ;;
  esac
}

# chord_synth CHORD SAMPLES OUT EFFECTS...: the chord's notes on sawtooths,
# mixed to one channel, through the effects.
chord_synth() {
  local chord=$1 len=$2 out=$3 notes note tones=()
  shift 3
  notes=$(chord_notes "$chord")
  for note in $notes; do tones+=(sawtooth "$note"); done
  sox -r $RATE -c $((${#tones[@]} / 2)) -n "${SOXOUT[@]}" "$out" synth "${len}s" "${tones[@]}" remix - "$@"
}

# instrument_note INSTRUMENT NOTE SAMPLES OUT: one note of a pitched
# instrument, or one chord of a chord instrument (pad: slow swell and release;
# stab: struck and dying away over its whole length).
instrument_note() {
  local ins=$1 note=$2 len=$3 out=$4
  case $ins in
    bass)  sox -r $RATE -n "${SOXOUT[@]}" "$out" synth "${len}s" sawtooth "$note" lowpass 700 overdrive 8 \
             lowpass 1200 fade q 0.004 "${len}s" 0.04 gain -9 ;;
    lead)  sox -r $RATE -c 2 -n "${SOXOUT[@]}" "$out" synth "${len}s" square "$note" sawtooth "$note" \
             remix - lowpass 2600 fade q 0.006 "${len}s" 0.06 gain -14 ;;
    pluck) sox -r $RATE -n "${SOXOUT[@]}" "$out" synth "${len}s" pluck "$note" lowpass 2800 fade q 0.002 "${len}s" 0.08 \
             gain -6 ;;
    bell)  sox -r $RATE -c 2 -n "${SOXOUT[@]}" "$out" synth "${len}s" sine "$note" sine "$note" \
             remix - fade l 0.003 "${len}s" "${len}s" gain -10 ;;
    pad)   chord_synth "$note" "$len" "$out" lowpass 700 tremolo 0.3 20 fade h 0.9 "${len}s" 1.2 gain -14 ;;
    stab)  chord_synth "$note" "$len" "$out" lowpass 1600 overdrive 4 lowpass 2400 fade t 0.005 "${len}s" "${len}s" \
             gain -12 ;;
    *) echo "unknown instrument $ins" >&2; return 1 ;;
  esac
}

# drum_hit KIND OUT: one drum hit at its natural length.
drum_hit() {
  local kind=$1 out=$2
  case $kind in
    kick)  sox -r $RATE -n "${SOXOUT[@]}" "$out" synth 0.32 sine 160/42 fade q 0.002 0.32 0.28 gain -1 ;;
    snare) sox -r $RATE -c 2 -n "${SOXOUT[@]}" "$out" synth 0.2 noise sine 185 remix - highpass 250 lowpass 7000 \
             fade q 0.001 0.2 0.19 gain -5 ;;
    hat)   sox -r $RATE -n "${SOXOUT[@]}" "$out" synth 0.05 whitenoise highpass 7000 fade q 0.001 0.05 0.045 gain -12 ;;
    ohat)  sox -r $RATE -n "${SOXOUT[@]}" "$out" synth 0.2 whitenoise highpass 6000 fade q 0.001 0.2 0.18 gain -15 ;;
    tom)   sox -r $RATE -n "${SOXOUT[@]}" "$out" synth 0.4 sine 110/60 fade q 0.002 0.4 0.35 gain -4 ;;
    crash) sox -r $RATE -n "${SOXOUT[@]}" "$out" synth 3 whitenoise highpass 3500 lowpass 12000 fade q 0.002 3 2.9 \
             gain -14 ;;
    *) echo "unknown drum $kind" >&2; return 1 ;;
  esac
}

# seq_element INSTRUMENT TOKEN: makes the element of a token unless it is
# cached and leaves its file in SEQ_ELEMENT (no subshell: a song has hundreds).
seq_element() {
  local ins=$1 token=$2
  local what=${token%%:*} steps=1
  [[ $token == *:* ]] && steps=${token#*:}
  local len=$((steps * SEQ_STEP))
  local file="$SEQ_DIR/${ins}_${what//#/s}_$steps.wav"
  if [[ ! -f $file ]]; then
    if [[ $what == . ]]; then
      sox -r $RATE -n "${SOXOUT[@]}" "$file" trim 0 "${len}s"
    elif [[ $what == x ]]; then
      [[ -f $SEQ_DIR/hit_$ins.wav ]] || drum_hit "$ins" "$SEQ_DIR/hit_$ins.wav"
      sox "$SEQ_DIR/hit_$ins.wav" "${SOXOUT[@]}" "$file" pad 0 "${len}s" trim 0 "${len}s"
    else
      instrument_note "$ins" "$what" "$len" "$file"
    fi
  fi
  SEQ_ELEMENT=$file
}

# seq_track OUT INSTRUMENT TOKENS...: the elements of the tokens one after another.
seq_track() {
  local out=$1 ins=$2
  shift 2
  local files=() token
  for token in $*; do
    seq_element "$ins" "$token"
    files+=("$SEQ_ELEMENT")
  done
  sox "${files[@]}" "${SOXOUT[@]}" "$out"
}

# seq_repeat COUNT TOKENS...: the tokens COUNT times, for patterns.
seq_repeat() {
  local count=$1 i
  shift
  for ((i = 0; i < count; ++i)); do echo -n "$* "; done
}

# seq_mix OUT FILE VOLUME [FILE VOLUME...]: layers tracks of one phrase, at
# half the given volumes to leave headroom; the song is normalised at the end.
seq_mix() {
  local out=$1 args=()
  shift
  while (($#)); do
    args+=(-v "$(awk "BEGIN { print $2 * 0.5 }")" "$1")
    shift 2
  done
  if ((${#args[@]} == 2)); then
    sox "${args[@]}" "${SOXOUT[@]}" "$out"
  else
    sox -m "${args[@]}" "${SOXOUT[@]}" "$out"
  fi
}
