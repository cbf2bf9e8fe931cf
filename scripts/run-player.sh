#!/bin/bash
# Sets everything up, builds, and starts the player (on a virtual display and a null sound sink
# when the machine has neither).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh" "$root/build"
source "$root/scripts/services.sh"
start_sound
start_display
trap stop_services EXIT
"$root/build/velmorinth"
