#!/bin/bash
# Our effect chain against SoX on the same 60 s stereo 44.1 kHz input, side by side in one run.
#
#   bench/effects_vs_sox.sh [build-dir] [runs]     (defaults: build, 9)
#
# SoX runs the reference chain (ten EQ bands, chorus, flanger, echo, tremolo, reverb) exactly as
# the reference scripts do: single-threaded, no dither, output discarded, timed by bash (whole
# process). Our side is render_chain: the player's fifteen units (reverb, gargle, chorus, echo,
# flanger, ten EQ bands) at the player's start values, and again with the SoX chain's EQ gains,
# timing the processing only. Runs alternate so both see the same machine load. Prints medians
# and minima and the throughput ratio (SoX time / our time).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
[[ "$build" = /* ]] || build="$root/$build"
runs=${2:-9}
reference=${BENCH_REFERENCE:-$root/../shared/bench-reference}
driver="$build/bench/render_chain"
[ -x "$driver" ] || { echo "build render_chain first ($driver)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$reference/." "$work/"
bash "$work/make_input.sh" >/dev/null 2>&1
sox "$work/in.wav" -t f32 "$work/in.f32"
source "$work/chain.sh"

sox_times=() start_times=() soxeq_times=()
for i in $(seq "$runs"); do
  t=$( { TIMEFORMAT='%3R'; time sox -D --single-threaded "$work/in.wav" -n $FULL 2>/dev/null; } 2>&1 )
  sox_times+=("$t")
  start_times+=("$("$driver" "$work/in.f32" | awk '{print $1}')")
  soxeq_times+=("$("$driver" "$work/in.f32" --sox-eq | awk '{print $1}')")
done

stats() { # label, values...
  local label=$1; shift
  printf '%s\n' "$@" | sort -n | awk -v l="$label" '{a[NR]=$1} END {
    m = (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2
    printf "%-40s median %7.4f s  min %7.4f s  max %7.4f s  realtime x%7.1f\n", l, m, a[1], a[NR], 60 / m }'
}
median() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}'; }

echo "$runs runs each, 60 s stereo 44.1 kHz ($(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg))"
stats "SoX reference chain (whole process)" "${sox_times[@]}"
stats "ours, player start values (processing)" "${start_times[@]}"
stats "ours, SoX EQ gains (processing)" "${soxeq_times[@]}"
s=$(median "${sox_times[@]}"); a=$(median "${start_times[@]}"); b=$(median "${soxeq_times[@]}")
awk -v s="$s" -v a="$a" -v b="$b" 'BEGIN {
  printf "throughput vs SoX (median): start values x%.1f, SoX EQ gains x%.1f\n", s / a, s / b }'
