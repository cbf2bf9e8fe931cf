#!/bin/bash
# CPU use of the idle player (picture scrolling, analyser running, nothing playing), in percent of
# one core, over a window of N seconds (default 30), read from /proc/<pid>/stat.
# Usage: bench/idle_cpu.sh [build dir] [seconds]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
seconds=${2:-30}
source "$root/scripts/services.sh"
start_sound
start_display
# End the player for sure, whatever state the window is in.
trap 'kill -KILL "$player" 2>/dev/null; wait "$player" 2>/dev/null; stop_services' EXIT

QT_QPA_PLATFORM=xcb "$build/velmorinth" >/dev/null 2>&1 &
player=$!
sleep 5 # start-up is not idle time

cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$player/stat"; }
# "<thread id> <ticks> <thread name>" for every thread of the player.
thread_ticks() {
  for task in /proc/$player/task/*; do
    echo "${task##*/} $(awk '{ print $14 + $15 }' "$task/stat") $(cat "$task/comm")"
  done | sort -k1,1
}
hz=$(getconf CLK_TCK)
before=$(cpu_ticks)
threads_before=$(thread_ticks)
start=$(date +%s.%N)
sleep "$seconds"
after=$(cpu_ticks)
threads_after=$(thread_ticks)
end=$(date +%s.%N)
awk -v t="$((after - before))" -v hz="$hz" -v a="$start" -v b="$end" \
  'BEGIN { printf "idle player: %.2f %% of one core over %.1f s (%d ticks)\n", 100 * t / hz / (b - a), b - a, t }'
echo "by thread (ticks of 1/$hz s in the window):"
join <(echo "$threads_before") <(echo "$threads_after") |
  awk '$4 - $2 > 0 { printf "  %-16s %-8s %d\n", $3, $1, $4 - $2 }'
