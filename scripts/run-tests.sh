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

echo "== the whole suite"
ctest --test-dir "$root/build" --output-on-failure -j2 --timeout 900 || status=1
exit $status
