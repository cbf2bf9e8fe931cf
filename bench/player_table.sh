#!/bin/bash
# The whole player as a user runs it, row by row in one run, printed as one table: CPU in percent
# of one core (the whole process and by thread), resident memory and its private part, and the
# sound server's own CPU beside it. Audacious (headless, its equaliser on) plays the 22.05 kHz
# file the same way where it is installed, SoX's effect chain runs beside ours, and a Qt window
# with a timer of the analyser's period shows what the player's UI thread cannot go below.
#
#   bench/player_table.sh [build dir] [seconds per row] [other build dir ...]  (build, 20)
#
# Other build dirs (an older build, say) play every player row too, the builds taking turns row by
# row and starting with a different one each row, so that the machine's other load falls on all of
# them alike; each label then starts with its build's folder. ROUNDS=n repeats the whole table.
#
# The material is made here: a real game song of the corpus (xm/jeu1.xm, 26 channels) rendered
# with libopenmpt, peak at -1 dBFS, encoded as 192 kbit/s MP3 at 44.1 kHz, as MP3 at 22.05 kHz
# (MPEG-2 allows at most 160 kbit/s there) and as 16-bit FLAC at 48 kHz.
#
# Each player row starts the player, loads the file through the window's own dialog ("Load file",
# the path typed, Return), presses "Play", ticks effect boxes where the row says so (their "On"
# boxes, as a user clicks them), waits five seconds, then reads /proc for the given time: by then
# the player has relaxed its output (three seconds after the last click, see the README), as it
# plays while the user listens. The analyser runs in every row (it is on from the start). The
# player is then closed through the window manager, and the effect flags of the settings file it
# writes confirm the ticks.
#
# Threads: "ui" is the main thread; "output" the busiest of the sound output's threads (libpulse's
# "threaded-ml", or SDL's); "decode" the busiest other thread that carries the program's own name;
# "other" all the rest. CPU time comes from /proc/<pid>/task/*/schedstat (nanoseconds).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
absolute() { [[ "$1" = /* ]] && echo "$1" || echo "$PWD/$1"; }
build=$(absolute "${1:-$root/build}")
seconds=${2:-20}
builds=("$build")
for other in "${@:3}"; do builds+=("$(absolute "$other")"); done
rounds=${ROUNDS:-1}
settle=5
work=$(mktemp -d)
player=
audacious=
bus=
source "$root/scripts/services.sh"
source "$root/bench/player_driving.sh"
start_sound
start_display
cleanup() {
  set +e # everything below runs, whatever fails
  [ -n "$player" ] && kill -KILL "$player" 2>/dev/null && wait "$player" 2>/dev/null
  [ -n "$audacious" ] && kill -KILL "$audacious" 2>/dev/null && wait "$audacious" 2>/dev/null
  [ -n "$bus" ] && kill "$bus" 2>/dev/null
  rm -rf "$work"
  stop_services
}
trap cleanup EXIT

# ---- material -------------------------------------------------------------------------------
song=$root/tests/data/corpus/xm/jeu1.xm
ffmpeg -loglevel error -f libopenmpt -i "$song" -ar 44100 -c:a pcm_s16le "$work/render.wav"
sox "$work/render.wav" "$work/song.wav" gain -n -1
ffmpeg -loglevel error -i "$work/song.wav" -b:a 192k "$work/song44.mp3"
ffmpeg -loglevel error -i "$work/song.wav" -ar 22050 -b:a 192k "$work/song22.mp3"
ffmpeg -loglevel error -i "$work/song.wav" -ar 48000 -sample_fmt s16 "$work/song48.flac"
describe() { # file -> "22050 Hz 160 kbit/s"
  ffprobe -v error -select_streams a:0 -show_entries stream=sample_rate,bit_rate -of csv=p=0 "$1" |
    awk -F, '{ printf "%s Hz", $1; if ($2 != "N/A") printf " %d kbit/s", $2 / 1000 }'
}

# ---- measuring a process --------------------------------------------------------------------
# "<tid> <cpu ns> <name>" for every thread.
thread_times() {
  local pid=$1 task
  for task in /proc/"$pid"/task/*; do
    printf '%s %s %s\n' "${task##*/}" "$(cut -d' ' -f1 "$task/schedstat" 2>/dev/null || echo 0)" \
      "$(tr ' ' '_' < "$task/comm" 2>/dev/null)"
  done | sort -k1,1
}
server_pid() { cat "${PULSE_RUNTIME_PATH:-/nonexistent}/pid" 2>/dev/null || pgrep -n -x pulseaudio || true; }
cpu_ns() { awk '{ s += $2 } END { printf "%.0f\n", s }' <(thread_times "$1"); }

# measure PID [NAME] -> one line: "total ui output decode other rss private anon server" (percent,
# MB).
# Without NAME (a peer whose threads cannot be told apart) only the main thread stands apart.
measure() {
  local pid=$1 name=${2:-} server before after sbefore safter start end
  server=$(server_pid)
  before=$(thread_times "$pid")
  sbefore=$([ -n "$server" ] && cpu_ns "$server" || echo 0)
  start=$(date +%s%N)
  sleep "$seconds"
  after=$(thread_times "$pid")
  safter=$([ -n "$server" ] && cpu_ns "$server" || echo 0)
  end=$(date +%s%N)
  local rollup
  rollup=$(awk '/^Rss:/ { r = $2 } /^Private_(Clean|Dirty):/ { p += $2 } /^Anonymous:/ { a = $2 }
                 END { printf "%.1f %.1f %.1f", r / 1024, p / 1024, a / 1024 }' "/proc/$pid/smaps_rollup")
  join -a 2 -e 0 -o 2.1,1.2,2.2,2.3 <(echo "$before") <(echo "$after") |
    awk -v pid="$pid" -v name="$name" -v wall=$((end - start)) -v mem="$rollup" \
      -v server=$((safter - sbefore)) '
      { used = $3 - $2; total += used
        if ($1 == pid) ui += used
        else if (name == "") rest += used
        else if ($4 == "threaded-ml" || $4 ~ /^SDLAudio/) { if (used > out) { rest += out; out = used } else rest += used }
        else if ($4 == name) { if (used > dec) { rest += dec; dec = used } else rest += used }
        else rest += used }
      END { f = 100 / wall
            if (name == "") { rest += out + dec; o = "-"; d = "-" } else { o = sprintf("%.2f", out * f); d = sprintf("%.2f", dec * f) }
            printf "%.2f %.2f %s %s %.2f %s %.2f\n", total * f, ui * f, o, d, rest * f, mem, server * f }'
}

# ---- the player -----------------------------------------------------------------------------
# Effect boxes, left to right as the user ticks them: equaliser, reverb, gargle, echo, flanger,
# chorus (each box's left edge plus 10, its top plus 8); their flags' offsets in the settings file.
boxes=("114 8" "114 320" "418 72" "418 160" "738 8" "738 216")
flags="0 376 176 264 200 312"

# player_row BUILD FILE EFFECTS(0|1) -> the measure line, or "failed: reason"
player_row() {
  local build=$1 file=$2 effects=$3 window
  local snapshot=$build/Velmorinth.last
  rm -f "$snapshot"
  # Builds from before the lowercase command name have the program as build/Velmorinth.
  local program=$build/velmorinth
  [ -x "$program" ] || program=$build/Velmorinth
  QT_QPA_PLATFORM=xcb "$program" >/dev/null 2>&1 &
  player=$!
  window=$(player_window "$player") || { echo "failed: the player window did not show"; return; }
  sleep 1
  load_and_play "$window" "$file"
  sleep 1
  if ((effects)); then
    for box in "${boxes[@]}"; do
      xdotool mousemove --window "$window" $box click 1
      sleep 0.3
    done
  fi
  sleep "$settle"
  [ "$(pactl list short sink-inputs | wc -l)" -ge 1 ] || { echo "failed: no stream at the sound server"; return; }
  local line
  # The decoding thread carries the program's file name (lowercase in newer builds).
  line=$(measure "$player" "$(basename "$program")")
  xdotool windowactivate --sync "$window" key --clearmodifiers alt+F4 2>/dev/null || true
  for _ in $(seq 50); do kill -0 "$player" 2>/dev/null || break; sleep 0.2; done
  kill -KILL "$player" 2>/dev/null || true
  wait "$player" 2>/dev/null || true
  player=
  local on
  on=$(python3 -c 'import sys; b = open(sys.argv[1], "rb").read(); print(sum(b[int(o)] for o in sys.argv[2:]))' \
    "$snapshot" $flags 2>/dev/null || echo "?")
  [ "$on" = "$((effects * 6))" ] || { echo "failed: $on of the six effect boxes ended up ticked"; return; }
  echo "$line"
}

# ---- Audacious ------------------------------------------------------------------------------
audacious_row() {
  local file=$1
  export XDG_CONFIG_HOME=$work/audacious-config XDG_CACHE_HOME=$work/audacious-cache
  mkdir -p "$XDG_CONFIG_HOME"
  local address
  address=$(dbus-daemon --session --fork --print-address=1 --print-pid=1 > "$work/bus"; sed -n 1p "$work/bus")
  bus=$(sed -n 2p "$work/bus")
  export DBUS_SESSION_BUS_ADDRESS=$address
  DISPLAY= audacious -H "$file" >/dev/null 2>&1 &
  audacious=$!
  for _ in $(seq 50); do [ "$(audtool --playback-status 2>/dev/null)" = playing ] && break; sleep 0.2; done
  audtool --equalizer-activate on
  audtool --equalizer-set 0 3 2 1 0 -1 -2 -1 0 1 2
  sleep "$settle"
  [ "$(audtool --playback-status 2>/dev/null)" = playing ] || { echo "failed: Audacious is not playing"; return; }
  measure "$audacious"
  audtool --shutdown 2>/dev/null || true
  for _ in $(seq 50); do kill -0 "$audacious" 2>/dev/null || break; sleep 0.2; done
  kill -KILL "$audacious" 2>/dev/null || true
  wait "$audacious" 2>/dev/null || true
  audacious=
  kill "$bus" 2>/dev/null || true
  bus=
  unset DBUS_SESSION_BUS_ADDRESS XDG_CONFIG_HOME XDG_CACHE_HOME
}

# ---- the floor under the ui column -----------------------------------------------------------
# A Qt window of the player's size with a 10 Hz timer that does nothing (bench/qt_timer_floor):
# what any such program costs its main thread here. It moves with the machine (twice as much on
# some virtual machines as on others), so the player's ui figure is judged against it.
floor_row() {
  local program=$build/bench/qt_timer_floor line
  [ -x "$program" ] || { echo "failed: build the qt_timer_floor target"; return; }
  QT_QPA_PLATFORM=xcb "$program" >/dev/null 2>&1 &
  player=$! # ended by the cleanup too
  sleep "$settle"
  line=$(measure "$player")
  kill "$player" 2>/dev/null
  wait "$player" 2>/dev/null || true
  player=
  echo "$line"
}

# ---- the table ------------------------------------------------------------------------------
width=52
((${#builds[@]} == 1)) || width=68
rows=()
row() { # label, measure line
  rows+=("$(printf "%-${width}s %s" "$1" "$2")")
  printf "%-${width}s %s\n" "$1" "$2" >&2
}
tag() { # a build's folder, or its parent's when the folder is just "build"
  ((${#builds[@]} == 1)) && return
  local name=${1%/}
  [ "$(basename "$name")" = build ] && name=$(dirname "$name")
  printf '[%s] ' "$(basename "$name")"
}
turn=0
player_rows() { # label, file, effects: one row for each build, taking turns
  local i build
  for ((i = 0; i < ${#builds[@]}; i++)); do
    # The round shifts the order too: with four rows and two builds each round would otherwise
    # repeat the first one's order, and whatever favours the first (or second) player of a row
    # would fall on the same build every time.
    build=${builds[(turn + round + i) % ${#builds[@]}]}
    row "$(tag "$build")Velmorinth, $1" "$(player_row "$build" "$2" "$3")"
  done
  turn=$((turn + 1))
}
echo "measuring $seconds s a row ($(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg))" >&2
for ((round = 0; round < rounds; round++)); do
  player_rows "$(describe "$work/song22.mp3") MP3, all six effects" "$work/song22.mp3" 1
  player_rows "$(describe "$work/song22.mp3") MP3, no effects" "$work/song22.mp3" 0
  player_rows "$(describe "$work/song44.mp3") MP3, no effects" "$work/song44.mp3" 0
  player_rows "$(describe "$work/song48.flac") FLAC, no effects" "$work/song48.flac" 0
  row "Qt window + 10 Hz timer doing nothing (the ui floor)" "$(floor_row)"
  if command -v audacious >/dev/null && command -v audtool >/dev/null; then
    row "Audacious -H, $(describe "$work/song22.mp3") MP3, equaliser on" "$(audacious_row "$work/song22.mp3")"
  else
    row "Audacious" "failed: not installed"
  fi
done

echo
echo "Whole player, real music, the PulseAudio server of this session; CPU in % of one core over $seconds s,"
echo "memory in MB at the end of the row (rss: resident; private: not shared with other processes,"
echo "which depends on what else runs; anon: the process's own heap and stacks, the steady part);"
echo "server: the sound server's own CPU meanwhile. The analyser runs in every Velmorinth row; the"
echo "ui floor row is what a Qt window with a timer of the analyser's period costs on this machine."
printf "%-${width}s %7s %6s %7s %7s %6s %7s %8s %6s %7s\n" "" total ui output decode other rss private anon server
for line in "${rows[@]}"; do
  label=${line:0:width}
  rest=${line:width+1}
  if [[ "$rest" == failed* ]]; then
    printf "%-${width}s %s\n" "$label" "$rest"
  else
    printf "%-${width}s %7s %6s %7s %7s %6s %7s %8s %6s %7s\n" "$label" $rest
  fi
done

echo
echo "Effect chain against SoX's, the same 60 s of audio, side by side (bench/effects_vs_sox.sh):"
if [ -x "$build/bench/render_chain" ]; then
  "$root/bench/effects_vs_sox.sh" "$build" 5 | grep -E '^(5 runs|throughput)'
else
  echo "  build render_chain first"
fi
