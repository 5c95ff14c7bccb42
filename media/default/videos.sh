# The videos, sourced by make-media.sh. Every video is WMV (wmv2 picture and
# wmav2 sound) at an even size close to the box that shows it; the player
# scales it to the box. Moving backgrounds are computed at a sixteenth of the
# size (a quarter each way) and scaled up, which keeps the generation quick.

# The intro's timer hands over to the menu after 17 s; its video lasts a
# little longer, so the intro never shows a stopped picture.
INTRO_VIDEO_SECONDS=17

WMV=(-c:v wmv2 -b:v 1800k -r 25 -c:a wmav2 -b:a 128k -ar $RATE -ac 2 -f asf)

# encode_wmv OUT SECONDS AUDIO FILTERGRAPH [INPUT...]: the filter graph ends in
# [v]; inputs after the audio are numbered from 1.
encode_wmv() {
  local out=$1 seconds=$2 audio=$3 graph=$4
  shift 4
  local inputs=(-i "$audio") file
  for file in "$@"; do inputs+=(-loop 1 -i "$file"); done
  "${FFMPEG[@]}" "${inputs[@]}" -filter_complex "$graph" -map "[v]" -map 0:a -t "$seconds" "${WMV[@]}" "$out"
}

# figures DIR NAME SIZE ALPHA_EXPR COLOUR [NAME SIZE ALPHA_EXPR COLOUR...]:
# one-colour figures on a clear ground, DIR/NAME.png, all made by one ffmpeg run.
figures() {
  local dir=$1 inputs=() outputs=() n=0
  shift
  while (($#)); do
    inputs+=(-f lavfi -i "color=c=black@0:s=$2,format=rgba,geq=r=$(($4 >> 16 & 255)):g=$(($4 >> 8 & 255)):b=$(($4 & 255)):a='255*gt($3,0)'")
    outputs+=(-map $n -frames:v 1 "$dir/$1.png")
    n=$((n + 1))
    shift 4
  done
  "${FFMPEG[@]}" "${inputs[@]}" "${outputs[@]}"
}

# fog WIDTHxHEIGHT SECONDS R G B BRIGHTNESS_EXPR: slowly drifting murk as a
# filter source. The expression works in pixels of the given size; it is
# evaluated once per pixel at a quarter of that size, in grey, then tinted.
fog() {
  local width=${1%x*} height=${1#*x} light=${6//X/(4*X)}
  light=${light//Y/(4*Y)}
  echo "nullsrc=s=$((width / 4))x$((height / 4)):r=25:d=$2,format=gray,geq=lum='clip($light,0,255)',format=gbrp,colorchannelmixer=rr=$3:gg=$4:bb=$5"
}

# The figures of the end videos: an infected man lurching to the right, arms
# stretched out; the player standing with his pistol raised; the rescue
# helicopter and its rotor in two positions.
make_figures() {
  figures "$1" \
    infected 60x160 \
    "lt(hypot(X-36,Y-18),12)+lt(pow((X-30)/14,2)+pow((Y-62)/30,2),1)+between(Y,40,49)*between(X,30,59)+between(X,18,28)*between(Y,86,159)+between(X,33,43)*between(Y,86,155)" \
    0x140404 \
    player 60x170 \
    "lt(hypot(X-30,Y-16),12)+lt(pow((X-30)/15,2)+pow((Y-62)/32,2),1)+between(Y,46,53)*between(X,30,59)+between(X,21,29)*between(Y,90,169)+between(X,31,39)*between(Y,90,169)" \
    0x0A0E28 \
    heli 260x110 \
    "lt(pow((X-105)/60,2)+pow((Y-60)/26,2),1)+between(X,150,240)*between(Y,50,60)+between(X,228,242)*between(Y,28,60)+between(X,60,160)*between(Y,96,100)+between(X,80,84)*between(Y,80,98)+between(X,130,134)*between(Y,80,98)+between(X,100,108)*between(Y,22,36)" \
    0x101418 \
    rotor_wide 260x6 "between(Y,1,4)" 0x202428 \
    rotor_narrow 260x6 "between(X,70,190)*between(Y,1,4)" 0x202428
}

# The intro's sound and picture have died away when its timer fires; the
# last second is black and silent.
intro_sound() {
  local dir=$1
  sfx "$dir/first_drone.wav" 3 synth 16.5 sawtooth E1 sawtooth B1 sawtooth E2 remix - lowpass 260 fade h 3 16.5 4 gain -6
  sfx "$dir/first_boom.wav" 2 synth 4 brownnoise sine 55/28 remix - lowpass 700 fade l 0.005 4 3.8 pad 2
  sfx "$dir/first_tone.wav" 1 synth 10 sine E5 tremolo 5 40 fade h 2 10 4 gain -26 pad 5
  sox -m "$dir/first_drone.wav" "$dir/first_boom.wav" "$dir/first_tone.wav" -D -r $RATE -c 2 "$dir/first.wav" \
    pad 0 1.5 reverb 50 50 80 norm -2
}

make_intro_video() {
  local dir=$1 seconds=$((INTRO_VIDEO_SECONDS + 1))
  local fade_title="if(lt(t,2),0,if(lt(t,4.5),(t-2)/2.5,if(lt(t,13.5),1,if(lt(t,16),(16-t)/2.5,0))))"
  local fade_line="if(lt(t,6),0,if(lt(t,8),(t-6)/2,if(lt(t,13.5),1,if(lt(t,15.5),(15.5-t)/2,0))))"
  encode_wmv "$dir/first.wmv" $seconds "$dir/first.wav" \
    "$(fog 252x124 $seconds 0.55 1 0.8 "14+10*sin(X/13+T*0.6)*sin(Y/9-T*0.4)+7*sin((X+2*Y)/21+T*0.9)"),scale=1008:496,format=yuv420p,drawtext=fontfile=$FONT:text='Brennok':fontsize=150:fontcolor=0xB41414:shadowcolor=black:shadowx=5:shadowy=5:x=(w-tw)/2:y=(h-th)/2-40:alpha='$fade_title',drawtext=fontfile=$FONT_ITALIC:text='Выжить любой ценой':fontsize=40:fontcolor=0xC8C8B4:x=(w-tw)/2:y=h/2+90:alpha='$fade_line',noise=alls=8:allf=t,vignette=PI/4,fade=out:st=15:d=$((INTRO_VIDEO_SECONDS - 15))[v]"
}

menu_sound() {
  local dir=$1 at drips=() i=0
  sfx "$dir/drip.wav" 1 synth 0.09 sine 1400/500 fade q 0.002 0.09 0.07 gain -18
  for at in 1.3 4.1 6.0 9.7 12.2 15.5 17.1; do
    sox "$dir/drip.wav" "${SOXOUT[@]}" "$dir/drip_$i.wav" pad "$at" reverb 80 50 100
    drips+=("$dir/drip_$i.wav")
    i=$((i + 1))
  done
  sfx "$dir/hum.wav" 2 synth 19 brownnoise sine 55 remix - lowpass 220 gain -24 fade h 1 19 1
  sox -m "$dir/hum.wav" "${drips[@]}" -D -r $RATE -c 2 "$dir/logo.wav" trim 0 19
}

make_menu_video() {
  local dir=$1
  # Black on the left where the menu's buttons lie, murk growing to the right.
  local light="(10+7*sin(X/17+T*0.33)*sin(Y/12-T*0.21)+5*sin((X-Y)/29+T*0.4))*clip((X-70)/120,0,1)"
  encode_wmv "$dir/logo.wmv" 19 "$dir/logo.wav" \
    "$(fog 252x122 19 0.5 1 0.75 "$light"),scale=1008:488,format=yuv420p,drawtext=fontfile=$FONT:text='Brennok':fontsize=96:fontcolor=0x6E0A0A:x=w-tw-70:y=h-th-60:alpha=0.8,noise=alls=5:allf=t,fade=in:st=0:d=1,fade=out:st=18:d=1[v]"
}

wave_sound() {
  local dir=$1
  sfx "$dir/siren.wav" 1 synth 0.6 sawtooth 420/840 lowpass 2500 repeat 1 fade q 0.02 1.2 0.1 gain -10
  sfx "$dir/hit.wav" 2 synth 2.5 brownnoise sine 70/35 remix - lowpass 800 fade l 0.003 2.5 2.3 gain -3 pad 1.2
  sox -m "$dir/siren.wav" "$dir/hit.wav" -D -r $RATE -c 2 "$dir/wave.wav" reverb 40 50 60 pad 0 1 trim 0 4 norm -2
}

# The five announcements differ in their number only; one ffmpeg run makes them.
make_wave_videos() {
  local dir=$1 n graph="" outputs=()
  for n in 1 2 3 4 5; do
    # Only the lower 128 rows show in the battle; the title sits in their middle.
    graph+="${graph:+;}color=c=black:s=312x192:r=25:d=4,drawbox=x=0:y=64:w=312:h=128:color=0x1E0404:t=fill,drawbox=x=0:y=82:w=312:h=2:color=0x8C1010:t=fill,drawbox=x=0:y=172:w=312:h=2:color=0x8C1010:t=fill,drawtext=fontfile=$FONT:text='Волна $n':fontsize=52:fontcolor=0xF0E6D2:shadowcolor=0x500000:shadowx=3:shadowy=3:x=(w-tw)/2:y=64+(128-th)/2:alpha='min(1,t/0.6)'[base$n];color=c=0xFF3030:s=60x2:r=25:d=4[sweep$n];[base$n][sweep$n]overlay=x='-60+mod(t,2)*186':y=82[v$n]"
    outputs+=(-map "[v$n]" -map 0:a -t 4 "${WMV[@]}" "$dir/Wave$n.wmv")
  done
  "${FFMPEG[@]}" -i "$dir/wave.wav" -filter_complex "$graph" "${outputs[@]}"
}

loss_sound() {
  local dir=$1
  sfx "$dir/beat.wav" 1 synth 0.18 sine 65/40 fade q 0.003 0.18 0.15 pad 0 0.12
  sox "$dir/beat.wav" "$dir/beat.wav" "${SOXOUT[@]}" "$dir/heart.wav" pad 0 0.35 repeat 8 trim 0 9
  sfx "$dir/growl.wav" 2 synth 6 brownnoise sawtooth 70 remix - lowpass 450 tremolo 6 70 fade h 3 6 0.3 gain -6
  sfx "$dir/end_boom.wav" 2 synth 3 brownnoise sine 50/25 remix - lowpass 500 fade l 0.003 3 2.8 pad 6
  sox -m "$dir/heart.wav" "$dir/growl.wav" "$dir/end_boom.wav" -D -r $RATE -c 2 "$dir/dead.wav" reverb 50 50 70 \
    trim 0 9 norm -2
}

make_loss_video() {
  local dir=$1
  # Two infected come from each side; the ones from the right are mirrored.
  local crowd="[2:v]split=4[l1][l2][m1][m2];[m1]hflip[r1];[m2]hflip[r2]"
  encode_wmv "$dir/dead.wmv" 9 "$dir/dead.wav" \
    "$(fog 242x130 9 1 0.12 0.1 "55+25*sin(T*2.6)*sin(X/20)+20*sin(Y/9+T)-0.02*(pow(X-121,2)+pow(Y-65,2))"),scale=968:520,format=yuv420p,drawbox=x=0:y=458:w=968:h=62:color=0x0C0202:t=fill[bg];$crowd;[bg][1:v]overlay=x=454:y=290[a];[a][r1]overlay=x='max(W-t*75,590)':y=300[b];[b][l1]overlay=x='min(-60+t*75,300)':y=300[c];[c][l2]overlay=x='min(-160+t*75,240)':y=305[d];[d][r2]overlay=x='max(W+100-t*75,660)':y=305,fade=out:st=5.6:d=1.2:color=0x280000,drawtext=fontfile=$FONT:text='ВЫ ПОГИБЛИ':fontsize=96:fontcolor=0xD21414:x=(w-tw)/2:y=(h-th)/2-40:alpha='clip((t-6.2)/1.2,0,1)',drawtext=fontfile=$FONT_ITALIC:text='Заражённые добрались до вас':fontsize=38:fontcolor=0xBEB4AA:x=(w-tw)/2:y=h/2+60:alpha='clip((t-7)/1,0,1)',vignette=PI/4[v]" \
    "$dir/player.png" "$dir/infected.png"
}

rescue_sound() {
  local dir=$1
  make_rotor "$dir" 10 "$dir/end_rotor.wav"
  sfx "$dir/chord.wav" 4 synth 6 sawtooth E3 sawtooth G#3 sawtooth B3 sawtooth E4 remix - lowpass 1200 \
    fade h 1.5 6 2 gain -20 pad 4
  sox -m "$dir/end_rotor.wav" "$dir/chord.wav" -D -r $RATE -c 2 "$dir/end.wav" reverb 40 50 60 trim 0 10 norm -2
}

make_rescue_video() {
  local dir=$1
  local x="if(lt(t,5),W-t*115,W-575-(t-5)*20)" y="if(lt(t,7),120+10*sin(t*2.2),120+10*sin(t*2.2)-pow(t-7,2)*30)"
  encode_wmv "$dir/end.wmv" 10 "$dir/end.wav" \
    "$(fog 242x130 10 1 0.6 0.55 "30+150*pow(Y/130,1.6)+4*sin(X/25+T*0.3)"),scale=968:520,format=yuv420p,drawbox=x=0:y=450:w=968:h=70:color=0x06060A:t=fill,drawbox=x=60:y=380:w=90:h=80:color=0x06060A:t=fill,drawbox=x=170:y=340:w=60:h=120:color=0x06060A:t=fill,drawbox=x=700:y=360:w=120:h=100:color=0x06060A:t=fill,drawbox=x=850:y=400:w=70:h=60:color=0x06060A:t=fill[bg];[bg][1:v]overlay=x='$x':y='$y'[h];[h][2:v]overlay=x='$x':y='$y+12':enable='lt(mod(t,0.08),0.04)'[r1];[r1][3:v]overlay=x='$x':y='$y+12':enable='gte(mod(t,0.08),0.04)',drawtext=fontfile=$FONT:text='ВЫ СПАСЕНЫ':fontsize=96:fontcolor=0xF5E6AA:shadowcolor=0x3C2814:shadowx=4:shadowy=4:x=(w-tw)/2:y=h-th-150:alpha='clip((t-4)/1.5,0,1)',drawtext=fontfile=$FONT_ITALIC:text='Вертолёт унёс вас прочь от заражённых':fontsize=36:fontcolor=0xF0F0F0:x=(w-tw)/2:y=h-110:alpha='clip((t-5.5)/1.5,0,1)'[v]" \
    "$dir/heli.png" "$dir/rotor_wide.png" "$dir/rotor_narrow.png"
}

make_videos() {
  local dir=$1 sound
  mkdir -p "$dir"
  for sound in intro_sound menu_sound wave_sound loss_sound rescue_sound; do "$sound" "$dir"; done
  level "<$EFFECT_LUFS" $EFFECT_CEILING "$dir/first.wav" "$dir/logo.wav" "$dir/wave.wav" "$dir/dead.wav" "$dir/end.wav"
  make_figures "$dir"
  make_intro_video "$dir"
  make_menu_video "$dir"
  make_wave_videos "$dir"
  make_loss_video "$dir"
  make_rescue_video "$dir"
}
