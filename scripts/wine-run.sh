#!/usr/bin/env bash
# Runs a Windows program of the cross-build under 64-bit Wine, headless:
#   wine-run.sh PROGRAM.exe [ARGS...]
# The Wine prefix is WINEPREFIX, by default build/windows/wine-prefix; it is created
# on first use, once even when several programs start at the same time. Wine
# prints nothing of its own (WINEDEBUG=-all), asks for neither Mono nor Gecko,
# and needs no display: the prefix is set up with Wine's null graphics driver,
# so windows exist (with sizes, styles and messages) but are drawn nowhere.
# The program's exit status is passed on.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
export WINEPREFIX=${WINEPREFIX:-$(realpath -m "$here/../build/windows/wine-prefix")}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
unset DISPLAY WAYLAND_DISPLAY

wine=$(command -v wine64 || true)
[ -n "$wine" ] || [ ! -x /usr/lib/wine/wine64 ] || wine=/usr/lib/wine/wine64
[ -n "$wine" ] || { echo "wine-run.sh: wine64 is not installed (make test-windows installs it)" >&2; exit 127; }

if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$WINEPREFIX"
  (
    flock 9
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
      "$wine" wineboot --init >/dev/null 2>&1 || true
      "$wine" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1
      "$(dirname "$wine")/wineserver" --wait 2>/dev/null || wineserver --wait 2>/dev/null || true
    fi
  ) 9>"$WINEPREFIX.lock"
fi

exec "$wine" "$@"
