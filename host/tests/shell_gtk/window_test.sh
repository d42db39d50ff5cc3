#!/usr/bin/env bash
# Starts the game under the X server of xvfb-run and checks its window from
# the outside: title, 800 x 850 content, fixed size hints, icon, a rendered
# page; then closes it like a window manager would and checks that the
# process ends with status 0 and leaves no web-view process behind.
#
#   window_test.sh <solitaire> <x11-close-window> <artifact-dir>
set -uo pipefail
game=$1 close_window=$2 artifacts=$3
mkdir -p "$artifacts"
. "$(dirname "$0")/window_checks.sh"

"$game" >"$artifacts/stdout.log" 2>"$artifacts/stderr.log" &
pid=$!
cleanup() { kill -0 "$pid" 2>/dev/null && kill -9 "$pid"; }
trap cleanup EXIT

await_game_window "$pid" "$artifacts/stderr.log"
echo "window $window"

info=$(xwininfo -id "$window")
width=$(awk '/^ *Width:/ {print $2}' <<<"$info")
height=$(awk '/^ *Height:/ {print $2}' <<<"$info")
left=$(awk '/Absolute upper-left X:/ {print $4}' <<<"$info")
top=$(awk '/Absolute upper-left Y:/ {print $4}' <<<"$info")
check "content area is 800 x 850 (got $width x $height)" test "$width x $height" = "800 x 850"

hints=$(xprop -id "$window" WM_NORMAL_HINTS)
check "minimum size hint is 800 by 850" grep -q 'minimum size: 800 by 850' <<<"$hints"
check "maximum size hint is 800 by 850" grep -q 'maximum size: 800 by 850' <<<"$hints"
check "window icon is 32 x 32" grep -q 'Icon (32 x 32)' <<<"$(xprop -id "$window" _NET_WM_ICON)"

# The page renders asynchronously; wait for more than a blank surface.
shot="$artifacts/window.png"
colours=0
for _ in $(seq 60); do
  import -window root -crop "${width}x${height}+${left}+${top}" +repage "$shot" 2>/dev/null
  colours=$(convert "$shot" -format '%k' info: 2>/dev/null || echo 0)
  [ "$colours" -ge 16 ] && break
  sleep 0.25
done
sleep 1  # let the board finish its first paint before the kept screenshot
import -window root -crop "${width}x${height}+${left}+${top}" +repage "$shot" 2>/dev/null
colours=$(convert "$shot" -format '%k' info: 2>/dev/null || echo 0)
mean=$(convert "$shot" -colorspace Gray -format '%[fx:mean]' info: 2>/dev/null || echo 1)
echo "screenshot $shot: $colours colours, mean brightness $mean"
check "screenshot is not blank" test "$colours" -ge 16
# The application's pages have a dark background; a page that failed to load
# leaves the web view's white.
check "page background is dark" awk -v m="$mean" 'BEGIN { exit !(m < 0.5) }'

descendants() {  # every process below $1, however deep (sandboxes add a level)
  local child
  for child in $(pgrep -P "$1" || true); do echo "$child"; descendants "$child"; done
}
helpers=$(descendants "$pid" | tr '\n' ' ')
echo "helper processes: $(for h in $helpers; do printf '%s(%s) ' "$h" "$(cat /proc/$h/comm 2>/dev/null)"; done)"
check "web-view helper processes were running" grep -q WebKit <<<"$(for h in $helpers; do cat /proc/$h/comm 2>/dev/null; done)"

"$close_window" "$window"
status=""
for _ in $(seq 100); do
  if ! kill -0 "$pid" 2>/dev/null; then wait "$pid"; status=$?; break; fi
  sleep 0.1
done
check "process ended within 10 s of the close" test -n "$status"
check "exit status is 0 (got ${status:-none})" test "${status:-x}" = 0
left_behind=""
for helper in $helpers; do
  [ -e "/proc/$helper" ] && left_behind+=" $helper($(cat "/proc/$helper/comm" 2>/dev/null))"
done
check "no web-view process left behind${left_behind}" test -z "$left_behind"

# The setup hook always succeeds: a normal start reports no failure.
check "no start-up failure reported" bash -c '! grep -q "Failed to setup app" "$1"' _ "$artifacts/stderr.log"
[ -s "$artifacts/stderr.log" ] && { echo "--- stderr of the game:"; cat "$artifacts/stderr.log"; }
exit $((failures > 0))
