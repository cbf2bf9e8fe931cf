#!/bin/bash
# Decoding + mixing a 60-second MP3 through the engine in non-real-time mode, next to
# `ffmpeg -i file.mp3 -f null -` on the same file, in one run. Usage: stream_vs_ffmpeg.sh [build dir]
set -euo pipefail
build=${1:-$(cd "$(dirname "$0")/.." && pwd)/build}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mp3="$work/bench-60s.mp3"
sox -n -r 44100 -c 2 -b 16 "$work/in.wav" synth 60 pinknoise mix sine 220 sine 330 norm -3
ffmpeg -nostdin -loglevel error -y -i "$work/in.wav" -c:a libmp3lame -b:a 192k "$mp3"

runs=7
TIMEFORMAT=%3R
ffmpeg_times=()
for _ in $(seq $runs); do
  t=$( { time ffmpeg -nostdin -loglevel error -i "$mp3" -f null - ; } 2>&1 )
  ffmpeg_times+=("$t")
done
ffmpeg_median=$(printf '%s\n' "${ffmpeg_times[@]}" | sort -n | sed -n "$(( (runs + 1) / 2 ))p")

engine_ms=$(VELMORINTH_BENCH_MP3="$mp3" "$build/bench/stream_decode_bench" \
  --benchmark_filter=BM_Mp3StreamDecodeAndMix --benchmark_repetitions=$runs \
  --benchmark_report_aggregates_only=true --benchmark_format=csv 2>/dev/null |
  awk -F, '/_median/ { print $3 }')
engine_s=$(awk -v ms="$engine_ms" 'BEGIN { printf "%.3f", ms / 1000 }')

echo "60 s MP3, median of $runs runs"
echo "ffmpeg -f null:        ${ffmpeg_median} s (wall, includes process start)"
echo "engine decode+mix:     ${engine_s} s"
awk -v f="$ffmpeg_median" -v e="$engine_s" \
  'BEGIN { printf "engine speed / ffmpeg speed = %.2f (target >= 0.8)\n", f / e }'
