# The sound effects and voice lines, sourced by make-media.sh. Each is made
# at its own level first; all are levelled together at the end.

# sfx OUT CHANNELS_IN SOX_EFFECTS...: a sound synthesised from silence.
sfx() {
  local out=$1 channels=$2
  shift 2
  sox -r $RATE -c "$channels" -n "${SOXOUT[@]}" "$out" "$@"
}

make_gunshot() {
  local dir=$1
  sfx "$dir/crack.wav" 1 synth 0.05 whitenoise highpass 1500 fade q 0.0005 0.05 0.045
  sfx "$dir/boom.wav" 2 synth 0.4 brownnoise sine 110/38 remix - lowpass 1800 overdrive 12 fade l 0.001 0.4 0.38
  sox -m "$dir/crack.wav" "$dir/boom.wav" "${SOXOUT[@]}" "$dir/gun.wav" reverb 25 50 30 norm -1
}

# Magazine out, magazine in, then the slide racked back and forward.
make_reload() {
  local dir=$1
  sfx "$dir/click_hi.wav" 2 synth 0.04 whitenoise sine 2600 remix - bandpass 3000 1500h fade q 0.0005 0.04 0.035
  sfx "$dir/click_lo.wav" 2 synth 0.07 whitenoise sine 700 remix - bandpass 1200 800h fade q 0.0005 0.07 0.06
  sfx "$dir/slide.wav" 1 synth 0.12 pinknoise bandpass 2200 1200h fade q 0.01 0.12 0.05 gain -6
  sfx "$dir/gap.wav" 1 trim 0 0.25
  sfx "$dir/short_gap.wav" 1 trim 0 0.06
  sox "$dir/click_lo.wav" "$dir/gap.wav" "$dir/click_hi.wav" "$dir/click_lo.wav" "$dir/gap.wav" \
    "$dir/slide.wav" "$dir/click_hi.wav" "$dir/short_gap.wav" "$dir/click_hi.wav" "${SOXOUT[@]}" "$dir/perez.wav" \
    reverb 15 50 20 norm -2
}

make_explosion() {
  local dir=$1
  sfx "$dir/blast.wav" 2 synth 2.8 brownnoise sine 70/28 remix - lowpass 1100 overdrive 25 lowpass 2500 \
    fade l 0.003 2.8 2.6
  sfx "$dir/debris.wav" 1 synth 2.8 pinknoise highpass 1500 tremolo 23 70 fade q 0.2 2.8 2.2 gain -14
  sox -m "$dir/blast.wav" "$dir/debris.wav" "${SOXOUT[@]}" "$dir/bah.wav" reverb 60 50 80 norm -1
}

# A rotor chopping the air eleven times a second over the whine of its turbine.
make_rotor() {
  local dir=$1 seconds=$2 out=$3
  sfx "$dir/chop.wav" 1 synth "$seconds" brownnoise lowpass 420 tremolo 11 96 gain 6
  sfx "$dir/whine.wav" 2 synth "$seconds" sine 1850 sine 1870 remix - gain -32
  sox -m "$dir/chop.wav" "$dir/whine.wav" "${SOXOUT[@]}" "$out" fade h 1.5 "$seconds" 1.5 norm -2
}

make_beep() {
  local dir=$1
  sfx "$dir/blip.wav" 1 synth 0.07 square 1320 lowpass 5000 fade q 0.004 0.07 0.01 gain -8 pad 0 0.09
  sfx "$dir/long_blip.wav" 1 synth 0.3 square 1760 lowpass 5000 fade q 0.004 0.3 0.05 gain -8
  sox "$dir/blip.wav" "$dir/blip.wav" "$dir/long_blip.wav" "${SOXOUT[@]}" "$dir/beep.wav" norm -8
}

# say OUT PITCH SPEED TEXT: a Russian exclamation with a little sewer echo.
say() {
  local out=$1 pitch=$2 speed=$3 text=$4
  espeak-ng -v ru -p "$pitch" -s "$speed" -a 180 -w "$out.raw.wav" "$text"
  sox "$out.raw.wav" "${SOXOUT[@]}" "$out" highpass 120 reverb 35 40 50 norm -1
}

make_voices() {
  local dir=$1
  say "$dir/omg.wav" 55 150 "О боже!"
  say "$dir/ohman.wav" 35 140 "Ох, ну и ну!"
  say "$dir/fu.wav" 40 160 "Фу, какая мерзость!"
  say "$dir/oi.wav" 60 170 "Ой!"
}

make_sounds() {
  local dir=$1
  mkdir -p "$dir"
  make_gunshot "$dir"
  make_reload "$dir"
  make_explosion "$dir"
  make_rotor "$dir" 7 "$dir/verti.wav"
  make_beep "$dir"
  make_voices "$dir"
  level "<$EFFECT_LUFS" $EFFECT_CEILING "$dir/gun.wav" "$dir/perez.wav" "$dir/bah.wav" "$dir/verti.wav" "$dir/beep.wav"
  level "=$SPEECH_LUFS" $SPEECH_CEILING "$dir/omg.wav" "$dir/ohman.wav" "$dir/fu.wav" "$dir/oi.wav"
  local effect
  for effect in perez bah verti; do encode_mp3 "$dir/$effect.wav" "$dir/$effect.mp3"; done
}
