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
# and minima of wall and CPU time, and the throughput ratios (SoX time / our time). On a busy
# machine the CPU-time ratio is the steadier figure.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
[[ "$build" = /* ]] || build="$root/$build"
runs=${2:-9}
reference=${BENCH_REFERENCE:-$root/bench/sox-reference}
driver="$build/bench/render_chain"
[ -x "$driver" ] || { echo "build render_chain first ($driver)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$reference/." "$work/"
bash "$work/make_input.sh" >/dev/null 2>&1
sox "$work/in.wav" -t f32 "$work/in.f32"
source "$work/chain.sh"

sox_wall=() sox_cpu=() start_wall=() start_cpu=() soxeq_wall=() soxeq_cpu=()
for i in $(seq "$runs"); do
  t=$( { TIMEFORMAT='%3R %3U %3S'; time sox -D --single-threaded "$work/in.wav" -n $FULL 2>/dev/null; } 2>&1 )
  sox_wall+=("$(echo "$t" | awk '{print $1}')")
  sox_cpu+=("$(echo "$t" | awk '{print $2 + $3}')")
  t=$("$driver" "$work/in.f32")
  start_wall+=("$(echo "$t" | awk '{print $1}')")
  start_cpu+=("$(echo "$t" | awk '{print $2}')")
  t=$("$driver" "$work/in.f32" --sox-eq)
  soxeq_wall+=("$(echo "$t" | awk '{print $1}')")
  soxeq_cpu+=("$(echo "$t" | awk '{print $2}')")
done

stats() { # label, values...
  local label=$1; shift
  printf '%s\n' "$@" | sort -n | awk -v l="$label" '{a[NR]=$1} END {
    m = (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2
    printf "%-46s median %7.4f s  min %7.4f s  max %7.4f s  realtime x%7.1f\n", l, m, a[1], a[NR], 60 / m }'
}
median() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}'; }
ratio() { awk -v s="$(median "${@:2:$1}")" -v o="$(median "${@:$(($1 + 2))}")" 'BEGIN {printf "x%.1f", s / o}'; }

echo "$runs runs each, 60 s stereo 44.1 kHz ($(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg))"
stats "SoX reference chain, wall (whole process)" "${sox_wall[@]}"
stats "SoX reference chain, cpu (whole process)" "${sox_cpu[@]}"
stats "ours, player start values, wall (processing)" "${start_wall[@]}"
stats "ours, player start values, cpu (processing)" "${start_cpu[@]}"
stats "ours, SoX EQ gains, wall (processing)" "${soxeq_wall[@]}"
stats "ours, SoX EQ gains, cpu (processing)" "${soxeq_cpu[@]}"
n=${#sox_wall[@]}
echo "throughput vs SoX (medians): start values $(ratio "$n" "${sox_wall[@]}" "${start_wall[@]}") wall," \
  "$(ratio "$n" "${sox_cpu[@]}" "${start_cpu[@]}") cpu; SoX EQ gains" \
  "$(ratio "$n" "${sox_wall[@]}" "${soxeq_wall[@]}") wall, $(ratio "$n" "${sox_cpu[@]}" "${soxeq_cpu[@]}") cpu"
