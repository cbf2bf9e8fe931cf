#!/bin/bash
# CPU use of the whole player while it plays a file with the analyser running, in percent of one
# core over N seconds (default 30), read from /proc/<pid>/stat, and by thread from each thread's
# schedstat (nanoseconds, so that the small shares of the user-interface thread are not lost in
# the 10 ms clock ticks; the thread named after the program is the user-interface thread).
# Drives the player as a user does: "Load file", the file's path typed into the dialog, "Play".
# Usage: bench/playing_cpu.sh [build dir] [seconds] [file]   (default file: a 60 s MP3 made with sox)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
seconds=${2:-30}
file=${3:-}
work=$(mktemp -d)
source "$root/scripts/services.sh"
source "$root/bench/player_driving.sh"
start_sound
start_display
trap 'kill -KILL "$player" 2>/dev/null; wait "$player" 2>/dev/null; rm -rf "$work"; stop_services' EXIT
if [ -z "$file" ]; then
  file=$work/tone.mp3
  sox -n -r 44100 -c 2 "$work/tone.wav" synth 60 sine 440 sine 660 gain -6
  ffmpeg -loglevel error -i "$work/tone.wav" -b:a 192k "$file"
fi

QT_QPA_PLATFORM=xcb "$build/velmorinth" >/dev/null 2>&1 &
player=$!
window=$(player_window "$player") || { echo "the player window did not show"; exit 1; }
sleep 1
load_and_play "$window" "$file"
sleep 3
echo "streams on the sound server: $(pactl list short sink-inputs | wc -l)"

cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$player/stat"; }
# "<thread id> <nanoseconds on a CPU> <thread name>" for every thread of the player.
thread_times() {
  for task in /proc/$player/task/*; do
    echo "${task##*/} $(cut -d' ' -f1 "$task/schedstat") $(tr ' ' '_' < "$task/comm")"
  done 2>/dev/null | sort -k1,1
}
hz=$(getconf CLK_TCK)
before=$(cpu_ticks)
threads_before=$(thread_times)
start=$(date +%s.%N)
sleep "$seconds"
after=$(cpu_ticks)
threads_after=$(thread_times)
end=$(date +%s.%N)
title=$(xdotool getwindowname "$window")
awk -v t="$((after - before))" -v hz="$hz" -v a="$start" -v b="$end" -v f="$title" \
  'BEGIN { printf "playing %s: %.2f %% of one core over %.1f s (%d ticks)\n", f, 100 * t / hz / (b - a), b - a, t }'
echo "by thread (% of one core):"
join <(echo "$threads_before") <(echo "$threads_after") |
  awk -v a="$start" -v b="$end" '$4 > $2 { printf "  %-16s %-8s %.3f\n", $3, $1, 100 * ($4 - $2) / 1e9 / (b - a) }'
