#!/bin/bash
# Sets everything up, builds, and runs the whole test suite: the normal build, then the engine's
# tests under AddressSanitizer with UBSan and under ThreadSanitizer. Ends on ctest's summary.
# The suite installs the build into build/installed and checks that tree (validators, icon, a C
# program built with the pkg-config flags, the Debian package), then runs the installed program
# under dbus-run-session on the display and sound server started here.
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
  TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$root/tests/sanitizers/tsan.supp" \
    ASAN_OPTIONS="detect_leaks=1" LSAN_OPTIONS="suppressions=$root/tests/sanitizers/lsan.supp print_suppressions=0" \
    ctest --test-dir "$dir" --output-on-failure -j2 --timeout 600 -LE nosanitize > "$dir/ctest.log" 2>&1 || status=1
  tail -n 3 "$dir/ctest.log"
  [ $status = 0 ] || grep -E -A40 'FAILED|\*\*\*Failed|Timeout' "$dir/ctest.log" | head -200
done

# ---- Fuzzing the loaders --------------------------------------------------------------------
# Builds the libFuzzer harnesses with clang, replays the saved regression inputs, then runs each
# harness for a bounded time from seeds out of the test corpus (tests/data/corpus). VELMORINTH_FUZZ_SECONDS sets the
# time per harness.
fuzz_dir="$root/build-fuzz"
fuzz_seconds=${VELMORINTH_FUZZ_SECONDS:-60}
fuzz_run() { # name, then its seed folders
  local name=$1
  shift
  mkdir -p "$fuzz_work/$name"
  "$fuzz_dir/fuzz/$name" -max_total_time="$fuzz_seconds" -timeout=30 -rss_limit_mb=3072 \
    -max_len=200000 -artifact_prefix="$fuzz_dir/$name-" "$fuzz_work/$name" "$@" \
    > "$fuzz_dir/$name.log" 2>&1
}
if cmake -S "$root" -B "$fuzz_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
     -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DVELMORINTH_ENGINE_ONLY=ON \
     -DVELMORINTH_FUZZ=ON -DVELMORINTH_BENCH=OFF -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >/dev/null &&
   cmake --build "$fuzz_dir" --target fuzzers; then
  fuzz_work=$(mktemp -d)
  mapfile -t saved < <(find "$root/tests/sources/regressions" -type f ! -name '*.md' | sort)
  echo "== fuzz: replaying ${#saved[@]} saved inputs, then ${fuzz_seconds} s per harness"
  "$root/fuzz/make-seeds.sh" "$root/tests/data/corpus" "$fuzz_work/seeds" >/dev/null
  mkdir -p "$fuzz_work/midi-seeds"
  cp "$root"/tests/data/corpus/mid/*.mid "$root"/tests/data/corpus/broken/*.mid "$fuzz_work/midi-seeds/"
  # A saved input that fails again is a regression and fails the run. A new finding of this
  # run's random search is reported loudly with its input kept, to be added to the saved inputs
  # once understood; it does not fail the run, so the result stays reproducible.
  # Without file arguments the harness would fuzz instead of replaying.
  if ((${#saved[@]} == 0)); then
    status=1
    echo "fuzz: no saved inputs in tests/sources/regressions"
  elif ! "$fuzz_dir/fuzz/loader_fuzz" "${saved[@]}" > "$fuzz_dir/replay.log" 2>&1; then
    status=1
    echo "fuzz: a saved input fails again"
    tail -n 40 "$fuzz_dir/replay.log"
  fi
  found=0
  fuzz_run loader_fuzz -dict="$root/fuzz/loader_fuzz.dict" "$fuzz_work/seeds" || found=1
  fuzz_run midi_parse_fuzz "$fuzz_work/midi-seeds" || found=1
  if ((found)); then
    echo "fuzz: NEW FINDING (input saved in $fuzz_dir, beside the harness logs)"
    tail -n 40 "$fuzz_dir"/*.log 2>/dev/null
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
