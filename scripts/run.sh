#!/usr/bin/env bash
# `make run`: opens the game window. The game needs a display, so that is
# checked first, before anything is installed or built; then only what the
# game needs is installed and built (`make game`), and the game starts.
set -euo pipefail
cd "$(dirname "$0")/.."

no_display() {
  echo "make run: $1" >&2
  echo "make run: the game opens a window and needs a graphical session (X11 or Wayland)." >&2
  echo "make run: on a machine without one, try: xvfb-run -a make run" >&2
  exit 1
}

if [ -n "${WAYLAND_DISPLAY:-}" ]; then
  socket=$WAYLAND_DISPLAY
  [[ $socket == /* ]] || socket="${XDG_RUNTIME_DIR:-/run/user/$(id -u)}/$socket"
  [ -S "$socket" ] || no_display "no Wayland display at $socket (WAYLAND_DISPLAY=$WAYLAND_DISPLAY)"
elif [ -n "${DISPLAY:-}" ]; then
  if command -v xdpyinfo >/dev/null; then
    xdpyinfo >/dev/null 2>&1 || no_display "cannot open the X display DISPLAY=$DISPLAY"
  elif [[ $DISPLAY =~ ^(unix)?:([0-9]+)(\.[0-9]+)?$ ]]; then
    # A fresh machine may not have xdpyinfo yet; a local display has its socket.
    [ -S "/tmp/.X11-unix/X${BASH_REMATCH[2]}" ] || no_display "no X server at DISPLAY=$DISPLAY"
  fi
else
  no_display "no display: neither DISPLAY nor WAYLAND_DISPLAY is set"
fi

make --no-print-directory game
exec build/solitaire
