#!/bin/bash
# Dropouts actually heard: plays a steady tone through the engine's default output for a while,
# records the default sink's monitor, and counts the silent gaps in the recording. paplay at the
# same nominal latency runs the same check as a reference for what the sound server sustains.
# Usage: playback_dropouts.sh [build dir] [seconds=20] [paplay latency ms=185]
set -euo pipefail
build=${1:-$(cd "$(dirname "$0")/.." && pwd)/build}
seconds=${2:-20}
reference_ms=${3:-185}
pactl info >/dev/null 2>&1 || { echo "no PulseAudio server: start one (scripts/services.sh)"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sox -n -r 44100 -c 2 -b 16 "$work/tone.wav" synth $((seconds + 5)) sine 440 vol 0.5

count_gaps() { # raw float stereo recording -> "gaps: N, longest M ms"
  python3 - "$1" <<'PY'
import array, sys
samples = array.array('f')
samples.frombytes(open(sys.argv[1], 'rb').read())
left = samples[0::2]
W = 32  # 0.7 ms windows
peaks = [max(abs(x) for x in left[i:i + W]) for i in range(0, len(left) - W, W)]
loud = [i for i, p in enumerate(peaks) if p > 0.05]
if not loud:
    print("no tone recorded"); sys.exit()
gaps, run = [], 0
for p in peaks[loud[0]:loud[-1]]:
    if p < 0.02:
        run += 1
    elif run:
        gaps.append(run * W / 44.1); run = 0
span = (loud[-1] - loud[0]) * W / 44100
print("tone %.1f s, gaps: %d, longest %.0f ms" % (span, len(gaps), max(gaps, default=0)))
PY
}

record() { # command... ; records the monitor while it runs
  parecord --device=@DEFAULT_MONITOR@ --raw --format=float32le --rate=44100 --channels=2 \
    "$work/monitor.raw" &
  local recorder=$!
  sleep 0.5
  "$@" || true
  sleep 0.5
  kill -INT $recorder
  wait $recorder 2>/dev/null || true
}

echo "== engine (output 2), $seconds s"
record "$build/bench/playback_cpu_bench" "$work/tone.wav" "$seconds" 2
count_gaps "$work/monitor.raw"
echo "== paplay --latency-msec=$reference_ms, $seconds s (reference)"
record timeout "$seconds" paplay --latency-msec="$reference_ms" "$work/tone.wav"
count_gaps "$work/monitor.raw"
