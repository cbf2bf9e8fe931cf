#!/bin/bash
# Fails when the engine's folders include each other in a circle (core -> dsp -> core), or when a
# public header of include/ reaches into the engine's private folders. Prints the folder graph.
# Usage: scripts/check-engine-layers.sh [engine-dir]   (default: the repository's engine/)
set -uo pipefail
engine=${1:-$(cd "$(dirname "$0")/.." && pwd)/engine}
[ -d "$engine" ] || { echo "no such folder: $engine"; exit 2; }

mapfile -t folders < <(find "$engine" -mindepth 1 -maxdepth 1 -type d ! -name include -printf '%f\n' | sort)
((${#folders[@]})) || { echo "no engine folders in $engine"; exit 2; }
is_folder() { local f; for f in "${folders[@]}"; do [ "$f" = "$1" ] && return 0; done; return 1; }

# Edges "from to", one per folder that includes another: tsort reads pairs and fails on a loop.
edges=$(
  for from in "${folders[@]}"; do
    echo "$from $from" # every folder appears, also one that includes nothing
    grep -rhoE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"/]+/' "$engine/$from" 2>/dev/null |
      sed -E 's/.*"([^"/]+)\//\1/' | sort -u | while read -r to; do
        if is_folder "$to" && [ "$to" != "$from" ]; then echo "$from $to"; fi
      done
  done
)
status=0
echo "$edges" | awk '$1 != $2 { print "  " $1 " -> " $2 }'
if ! echo "$edges" | tsort >/dev/null 2>"${TMPDIR:-/tmp}/engine-layers.$$"; then
  echo "engine layers: the folders include each other in a circle:"
  cat "${TMPDIR:-/tmp}/engine-layers.$$"
  status=1
fi
rm -f "${TMPDIR:-/tmp}/engine-layers.$$"

if [ -d "$engine/include" ]; then
  leaks=$(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]*/' "$engine/include" || true)
  if [ -n "$leaks" ]; then
    echo "engine layers: a public header includes a private one:"
    echo "$leaks"
    status=1
  fi
fi
[ $status = 0 ] && echo "engine layers: no include cycle between ${#folders[@]} folders"
exit $status
