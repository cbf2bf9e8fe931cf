#!/bin/bash
# Sourced by the run and test scripts: gives the player a sound server and a display when the
# machine has none. Sets VELMORINTH_STARTED_* so that stop_services ends only what it started.

start_sound() {
  if pactl info >/dev/null 2>&1; then return; fi
  # A server we started earlier lives under our own runtime path.
  export PULSE_RUNTIME_PATH=${PULSE_RUNTIME_PATH:-/tmp/velmorinth-pulse}
  if pactl info >/dev/null 2>&1; then return; fi
  echo "services: no sound server running; starting PulseAudio"
  mkdir -p "$PULSE_RUNTIME_PATH"
  local extra=()
  [ "$(id -u)" = 0 ] && extra+=(--system=false --disallow-exit)
  pulseaudio --daemonize=yes --exit-idle-time=-1 --log-target=stderr "${extra[@]}" \
    -n -L module-native-protocol-unix -L module-always-sink 2>/dev/null || true
  for _ in $(seq 50); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
  if ! pactl list short sinks | grep -q .; then
    echo "services: no sound card; the output goes to a null sink"
    pactl load-module module-null-sink sink_name=velmorinth_null >/dev/null
    pactl set-default-sink velmorinth_null
  fi
  VELMORINTH_STARTED_PULSE=1
  # ALSA's default device reaches the sound server through the pulse plugin.
  if [ ! -e "$HOME/.asoundrc" ] && [ ! -e /etc/asound.conf ]; then
    printf 'pcm.!default pulse\nctl.!default pulse\n' > "$HOME/.asoundrc"
    VELMORINTH_WROTE_ASOUNDRC=1
  fi
}

start_display() {
  if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then return; fi
  export DISPLAY=:${VELMORINTH_DISPLAY_NUMBER:-87}
  echo "services: no display; running on the virtual display $DISPLAY (Xvfb)"
  Xvfb "$DISPLAY" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
  VELMORINTH_XVFB_PID=$!
  for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
  openbox >/dev/null 2>&1 &
  VELMORINTH_WM_PID=$!
}

stop_services() {
  [ -n "${VELMORINTH_WM_PID:-}" ] && kill "$VELMORINTH_WM_PID" 2>/dev/null
  [ -n "${VELMORINTH_XVFB_PID:-}" ] && kill "$VELMORINTH_XVFB_PID" 2>/dev/null
  [ -n "${VELMORINTH_STARTED_PULSE:-}" ] && pulseaudio --kill 2>/dev/null
  [ -n "${VELMORINTH_WROTE_ASOUNDRC:-}" ] && rm -f "$HOME/.asoundrc"
  return 0
}
