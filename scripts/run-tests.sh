#!/bin/bash
# Sets everything up, builds, and runs the whole test suite: the normal build, then the engine's
# tests under AddressSanitizer with UBSan and under ThreadSanitizer. Ends on ctest's summary.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh" "$root/build" || exit 1
source "$root/scripts/services.sh"
start_sound
start_display
trap stop_services EXIT

status=0
for kind in address thread; do
  dir="$root/build-$kind"
  cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELMORINTH_ENGINE_ONLY=ON \
    -DVELMORINTH_SANITIZE=$kind -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >/dev/null || exit 1
  cmake --build "$dir" || exit 1
  echo "== engine tests under the $kind sanitizer"
  TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" ASAN_OPTIONS="detect_leaks=1" \
    ctest --test-dir "$dir" --output-on-failure -j2 --timeout 600 -LE nosanitize > "$dir/ctest.log" 2>&1 || status=1
  tail -n 3 "$dir/ctest.log"
  [ $status = 0 ] || grep -E -A40 'FAILED|\*\*\*Failed|Timeout' "$dir/ctest.log" | head -200
done

# ---- Fuzzing the loaders --------------------------------------------------------------------
# Builds the libFuzzer harnesses with clang, replays the saved regression inputs, then fuzzes each
# harness for a bounded time from the shared corpus. VELMORINTH_FUZZ_SECONDS sets the time.
fuzz_dir="$root/build-fuzz"
fuzz_seconds=${VELMORINTH_FUZZ_SECONDS:-60}
if cmake -S "$root" -B "$fuzz_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
     -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DVELMORINTH_ENGINE_ONLY=ON \
     -DVELMORINTH_FUZZ=ON -DVELMORINTH_BENCH=OFF -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >/dev/null &&
   cmake --build "$fuzz_dir" --target loader_fuzz; then
  fuzz_work=$(mktemp -d)
  mapfile -t saved < <(find "$root/tests/sources/regressions" -type f ! -name '*.md' | sort)
  echo "== fuzz: replaying ${#saved[@]} saved inputs, then ${fuzz_seconds} s of fuzzing"
  "$root/fuzz/make-seeds.sh" "$root/../shared/corpus" "$fuzz_work/seeds" >/dev/null
  mkdir -p "$fuzz_work/corpus"
  fuzz_ok=1
  # Without file arguments the harness would fuzz instead of replaying.
  if ((${#saved[@]})); then
    "$fuzz_dir/fuzz/loader_fuzz" "${saved[@]}" > "$fuzz_dir/replay.log" 2>&1 || fuzz_ok=0
  fi
  if ((fuzz_ok)); then
    "$fuzz_dir/fuzz/loader_fuzz" -max_total_time="$fuzz_seconds" -timeout=30 -rss_limit_mb=3072 \
      -max_len=200000 -artifact_prefix="$fuzz_dir/" "$fuzz_work/corpus" "$fuzz_work/seeds" \
      > "$fuzz_dir/fuzz.log" 2>&1 || fuzz_ok=0
  fi
  if ((!fuzz_ok)); then
    status=1
    echo "fuzz: a fault was found (input saved in $fuzz_dir; logs replay.log and fuzz.log)"
    tail -n 40 "$fuzz_dir/replay.log" "$fuzz_dir/fuzz.log" 2>/dev/null
  fi
  rm -rf "$fuzz_work"
else
  status=1
  echo "fuzz: the harnesses did not build"
fi
# ---- end of fuzzing ------------------------------------------------------------------------------

echo "== the whole suite"
ctest --test-dir "$root/build" --output-on-failure -j2 --timeout 900 || status=1
exit $status
