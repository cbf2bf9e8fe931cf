#!/bin/bash
# Real-time playback figures on the default output (PulseAudio; CI's null sink): CPU of MP3 playback
# over 30 s, then latency and underruns over a long playback with parameter changes.
# Usage: playback_realtime.sh [build dir] [long-run seconds=120]
set -euo pipefail
build=${1:-$(cd "$(dirname "$0")/.." && pwd)/build}
seconds=${2:-120}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sox -n -r 44100 -c 2 -b 16 "$work/in.wav" synth 60 pinknoise mix sine 220 sine 330 norm -3
ffmpeg -nostdin -loglevel error -y -i "$work/in.wav" -c:a libmp3lame -b:a 192k "$work/song.mp3"
pactl info >/dev/null 2>&1 || { echo "no PulseAudio server: start one (scripts/services.sh)"; exit 1; }
echo "== CPU of real-time MP3 playback, 30 s"
"$build/bench/playback_cpu_bench" "$work/song.mp3" 30 2
echo "== latency and underruns, $seconds s with changes every 100 ms"
"$build/bench/playback_latency_bench" "$work/song.mp3" "$seconds" 2
