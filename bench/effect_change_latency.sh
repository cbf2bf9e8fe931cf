#!/bin/bash
# Effect change heard, end to end: from the setter call to the change on the sound server's
# monitor, over N flips of an equaliser band by 15 dB under a steady 1 kHz tone; our engine (the
# player's ten-band equaliser at its start values, the player's output settings), and Audacious's
# equaliser measured the same way in the same run where it is installed (headless, its 1 kHz band
# flipped by audtool between -12 and +3 dB; the time includes starting audtool, whose own running
# time is printed beside it).
#
#   bench/effect_change_latency.sh [build dir] [flips]      (defaults: build, 100)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
[[ "$build" = /* ]] || build="$root/$build"
flips=${2:-100}
program=$build/bench/effect_change_latency_bench
[ -x "$program" ] || { echo "build effect_change_latency_bench first ($program)" >&2; exit 1; }
work=$(mktemp -d)
audacious=
bus=
source "$root/scripts/services.sh"
start_sound
cleanup() {
  set +e # everything below runs, whatever fails
  [ -n "$audacious" ] && kill -KILL "$audacious" 2>/dev/null && wait "$audacious" 2>/dev/null
  [ -n "$bus" ] && kill "$bus" 2>/dev/null
  rm -rf "$work"
  stop_services
}
trap cleanup EXIT

sox -n -r 44100 -c 2 -b 16 "$work/tone.wav" synth 60 sine 1000 gain -12

echo "== Velmorinth's engine: $flips flips of the equaliser's 1 kHz band (0 / -15 dB)"
"$program" ours "$work/tone.wav" "$flips"
echo "== Velmorinth's engine, worst case: each flip while the output is relaxed (after a quiet spell)"
"$program" ours-relaxed "$work/tone.wav" "$flips"

if ! command -v audacious >/dev/null || ! command -v audtool >/dev/null; then
  echo "== Audacious: not installed"
  exit 0
fi
echo "== Audacious -H: $flips flips of its equaliser's 1 kHz band (-12 / +3 dB) through audtool"
export XDG_CONFIG_HOME=$work/audacious-config XDG_CACHE_HOME=$work/audacious-cache
mkdir -p "$XDG_CONFIG_HOME"
dbus-daemon --session --fork --print-address=1 --print-pid=1 > "$work/bus"
export DBUS_SESSION_BUS_ADDRESS
DBUS_SESSION_BUS_ADDRESS=$(sed -n 1p "$work/bus")
bus=$(sed -n 2p "$work/bus")
DISPLAY= audacious -H "$work/tone.wav" >/dev/null 2>&1 &
audacious=$!
for _ in $(seq 50); do [ "$(audtool --playback-status 2>/dev/null)" = playing ] && break; sleep 0.2; done
audtool --playlist-repeat-status | grep -q on || audtool --playlist-repeat-toggle
audtool --equalizer-activate on
audtool --equalizer-set 0 0 0 0 0 0 0 0 0 0 0
sleep 1
"$program" command "$flips" -- audtool --equalizer-set-band 5 -12 -- audtool --equalizer-set-band 5 3
audtool --shutdown 2>/dev/null || true
