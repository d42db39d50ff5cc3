#!/usr/bin/env bash
# Runs a Windows program of the cross-build under Wine on a virtual X screen
# (Xvfb) of VIRTUAL_SCREEN pixels (WIDTHxHEIGHT, 2560x1600 when unset), with
# Wine's X11 graphics driver, in the Wine prefix WINEPREFIX, which must be
# one of its own: the null driver the other tests use offers a 1024 x 768
# screen only, and Wine keeps a window within the screen, so the game's
# window could not show its full size there.
#   [VIRTUAL_SCREEN=1366x768] on_virtual_screen.sh <wine-run.sh> PROGRAM.exe [ARGS...]
# The program's exit status is passed on.
set -euo pipefail
emulator=$1
shift
: "${WINEPREFIX:?on_virtual_screen.sh needs a WINEPREFIX of its own}"
screen=${VIRTUAL_SCREEN:-2560x1600}
[[ $screen =~ ^[0-9]+x[0-9]+$ ]] || { echo "on_virtual_screen.sh: VIRTUAL_SCREEN must be WIDTHxHEIGHT, not '$screen'" >&2; exit 2; }

wine=$(command -v wine64 || true)
[ -n "$wine" ] || wine=/usr/lib/wine/wine64
wineserver=$(dirname "$wine")/wineserver
[ -x "$wineserver" ] || wineserver=wineserver
command -v Xvfb >/dev/null || { echo "on_virtual_screen.sh: Xvfb is not installed (scripts/install-deps.sh installs it)" >&2; exit 127; }

# The prefix is made the way every test's is, then draws through X11. The
# server is stopped so that no process keeps the null driver's desktop.
"$emulator" cmd /c exit >/dev/null 2>&1 || { echo "on_virtual_screen.sh: Wine did not start in $WINEPREFIX" >&2; exit 1; }
WINEDEBUG=-all "$wine" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d x11 /f >/dev/null 2>&1 || { echo "on_virtual_screen.sh: Wine's registry in $WINEPREFIX could not be written" >&2; exit 1; }
"$wineserver" -k 2>/dev/null || true
"$wineserver" -w 2>/dev/null || true

displayfile=$(mktemp)
Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp 3>"$displayfile" 2>/dev/null &
xvfb=$!
cleanup() {
  # Waited for: the next run in this prefix starts Wine at once, and a
  # server still on its way out makes that start fail.
  "$wineserver" -k 2>/dev/null || true
  "$wineserver" -w 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
  rm -f "$displayfile"
}
trap cleanup EXIT
for _ in $(seq 100); do
  [ -s "$displayfile" ] && break
  sleep 0.1
done
[ -s "$displayfile" ] || { echo "on_virtual_screen.sh: Xvfb did not start" >&2; exit 1; }

status=0
DISPLAY=":$(head -n 1 "$displayfile")" WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml= "$wine" "$@" || status=$?
exit "$status"
