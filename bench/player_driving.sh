#!/bin/bash
# Sourced by the benchmark scripts that drive the player through its window as a user does.

# player_window PID: prints the id of PID's visible player window, waiting up to 10 s for it;
# fails when none shows.
player_window() {
  local window
  for _ in $(seq 50); do
    window=$(xdotool search --all --onlyvisible --pid "$1" --name '^Velmorinth$' 2>/dev/null | head -1) || true
    [ -n "$window" ] && { echo "$window"; return; }
    sleep 0.2
  done
  return 1
}

# load_and_play WINDOW FILE: "Load file", FILE's path typed into the dialog, then "Play".
load_and_play() {
  xdotool mousemove --window "$1" 776 424 click 1 # Load file
  sleep 2
  xdotool type --delay 5 "$2"
  xdotool key Return
  sleep 1
  xdotool mousemove --window "$1" 776 452 click 1 # Play
}
