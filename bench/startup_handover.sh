#!/bin/bash
# Start-up and hand-over of the player, warm cache, side by side in one run:
#   start-up   `velmorinth FILE` until its player window shows with FILE's name as caption and
#              the player says (MPRIS PlaybackStatus) it is playing;
#   no file    `velmorinth` until its window shows (the same start without loading anything);
#   floor      `velmorinth --version` to its end (starting the process and its libraries);
#   hand-over  a second `velmorinth FILE2` while a player runs, until it returns (and until the
#              running window shows FILE2).
# Runs on its own session bus (dbus-run-session) and on the display and sound server that
# scripts/services.sh gives. Prints the median, lowest and highest of each, in milliseconds.
# Usage: bench/startup_handover.sh [program] [runs]   (default: build/velmorinth, 10 runs)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
program=${1:-$root/build/velmorinth}
runs=${2:-10}
[ -x "$program" ] || { echo "no program at $program (build first)" >&2; exit 1; }

if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ] || [ -z "${VELMORINTH_BENCH_OWN_BUS:-}" ]; then
  source "$root/scripts/services.sh"
  start_sound
  start_display
  trap stop_services EXIT
  VELMORINTH_BENCH_OWN_BUS=1 dbus-run-session -- "$0" "$program" "$runs"
  exit $?
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sox -n -r 44100 -c 2 -b 16 "$work/a.wav" synth 30 sine 440 vol 0.5
sox -n -r 44100 -c 2 -b 16 "$work/b.wav" synth 30 sine 880 vol 0.5
export QT_QPA_PLATFORM=xcb XDG_STATE_HOME="$work/state"

now() { date +%s%N; }
ms() { echo $((($2 - $1) / 1000000)); }
shown() { xdotool search --onlyvisible --pid "$1" --name "^$2\$" >/dev/null 2>&1; }
playing() {
  gdbus call --session --dest org.mpris.MediaPlayer2.velmorinth --object-path /org/mpris/MediaPlayer2 \
    --method org.freedesktop.DBus.Properties.Get org.mpris.MediaPlayer2.Player PlaybackStatus \
    2>/dev/null | grep -q Playing
}
# Polls a condition as fast as it can be asked; gives up after 20 s.
wait_for() {
  local deadline=$(($(now) + 20000000000))
  until "$@"; do
    (($(now) < deadline)) || { echo "timed out waiting for: $*" >&2; exit 1; }
  done
}
stop_player() {
  kill "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
  # The bus name goes with the process.
  while gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
      --method org.freedesktop.DBus.NameHasOwner org.mpris.MediaPlayer2.velmorinth 2>/dev/null |
      grep -q true; do sleep 0.01; done
}
summary() { # name, then the figures
  local name=$1
  shift
  printf '%s\n' "$@" | sort -n | awk -v name="$name" '
    { v[NR] = $1 } END { printf "%-28s median %5d ms   lowest %5d   highest %5d   (%d runs)\n",
      name, v[int((NR + 1) / 2)], v[1], v[NR], NR }'
}

declare -a startup nofile floor handover handover_shown
for run in $(seq $((runs + 2))); do
  warm=$((run <= 2)) # two runs to warm the caches, not counted

  t0=$(now)
  "$program" "$work/a.wav" >/dev/null 2>&1 &
  pid=$!
  wait_for shown "$pid" a.wav
  wait_for playing
  t1=$(now)
  ((warm)) || startup+=("$(ms "$t0" "$t1")")

  t0=$(now)
  "$program" "$work/b.wav" >/dev/null 2>&1
  t1=$(now)
  wait_for shown "$pid" b.wav
  t2=$(now)
  ((warm)) || { handover+=("$(ms "$t0" "$t1")"); handover_shown+=("$(ms "$t0" "$t2")"); }
  stop_player "$pid"

  t0=$(now)
  "$program" >/dev/null 2>&1 &
  pid=$!
  wait_for shown "$pid" Velmorinth
  t1=$(now)
  ((warm)) || nofile+=("$(ms "$t0" "$t1")")
  stop_player "$pid"

  t0=$(now)
  "$program" --version >/dev/null
  t1=$(now)
  ((warm)) || floor+=("$(ms "$t0" "$t1")")
done

echo "program: $program"
summary "start-up with a file" "${startup[@]}"
summary "start-up without a file" "${nofile[@]}"
summary "floor (--version)" "${floor[@]}"
summary "hand-over: second start" "${handover[@]}"
summary "hand-over: new file shown" "${handover_shown[@]}"
