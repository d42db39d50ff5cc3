#!/usr/bin/env bash
# The game's window on a virtual screen of a given size and scale or text
# scale, placed by
# a real window manager (metacity): the whole window, frame included, lies
# inside the screen, the content is the 800 x 850 layout at the expected size,
# and a screenshot of the content shows the board's green frame on all four
# sides (so no part of the board is cut off). With `drag`, the window is
# then dragged by its title bar, as a player would, until half of it lies
# past the screen's right edge, and must stay where it was let go: the fit is
# for the window's size, its place is the window manager's and the player's.
#
#   screen_fit_test.sh <solitaire> <artifact-dir> <screen WxH> <NAME=VALUE|-> <expected content WxH> [drag]
#
# NAME=VALUE is set for the game: GDK_SCALE for the display's scale,
# GDK_DPI_SCALE for the desktop's text scale; - for neither.
#
# The expected content is in device pixels, as the X server sees the window.
# metacity's title bar is 37 device pixels at any GDK_SCALE.
set -uo pipefail
game=$1 artifacts=$2 screen=$3 setting=$4 expected=$5 drag=${6:-}
mkdir -p "$artifacts"
command -v metacity >/dev/null || { echo "FAIL: metacity is not installed (scripts/install-deps.sh installs it)"; exit 1; }
. "$(dirname "$0")/window_checks.sh"

displayfile=$(mktemp)
Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp 3>"$displayfile" 2>/dev/null &
xvfb=$!
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill -9 "$p" 2>/dev/null; done
  kill "$xvfb" 2>/dev/null
  rm -f "$displayfile"
}
trap cleanup EXIT
for _ in $(seq 100); do [ -s "$displayfile" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n 1 "$displayfile")"

# metacity sets the work area and frames and places windows, as on a desktop.
metacity --replace --sm-disable >"$artifacts/metacity.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done

settings=(GDK_BACKEND=x11)
[ "$setting" = - ] || settings+=("$setting")
env "${settings[@]}" "$game" >"$artifacts/stdout.log" 2>"$artifacts/stderr.log" &
game_pid=$!
pids+=("$game_pid")

await_game_window "$game_pid" "$artifacts/stderr.log"

# Every thread of the given processes and of those they started, as
# "tid:switches", or nothing while one is at work: not asleep, or asleep in
# poll(2) (syscall 7) with a timer due within a second.
sleeping_threads() {
  local pids=("$@") queue=("$@") p child t state call timeout
  while [ ${#queue[@]} -gt 0 ]; do
    p=${queue[0]} queue=("${queue[@]:1}")
    for child in $(cat /proc/"$p"/task/*/children 2>/dev/null); do pids+=("$child") queue+=("$child"); done
  done
  for p in "${pids[@]}"; do
    for t in /proc/"$p"/task/*; do
      state=$(sed 's/.*) //' "$t/stat" 2>/dev/null | cut -d' ' -f1) || return 1
      [ "$state" = Z ] && continue
      [ "$state" = S ] || return 1
      read -r call _ _ timeout _ <"$t/syscall" 2>/dev/null || true
      [ "$call" = running ] && return 1
      if [ "$call" = 7 ]; then
        timeout=$(( $timeout & 0xffffffff ))
        [ "$timeout" -ne $((0xffffffff)) ] && [ "$timeout" -lt 1000 ] && return 1
      fi
      echo "${t##*/}:$(awk '/ctxt_switches/ {n += $2} END {print n}' "$t/status")"
    done
  done
}

# await_settled <pid...>: returns once the processes have nothing left to do
# (all their threads asleep, none woken between two looks). The game and the
# window manager answer each other's configure events until the window's
# size and place are final; when both are settled, neither has anything of
# that still on its way, and the page has drawn at the final size. A slow
# machine only makes this come later.
await_settled() {
  local before="" now
  # Up to a minute: a loaded machine may take that long at twice the scale.
  for _ in $(seq 240); do
    now=$(sleeping_threads "$@") || now=""
    [ -n "$now" ] && [ "$now" = "$before" ] && return 0
    before=$now
    sleep 0.25
  done
  echo "FAIL: the game and the window manager did not settle"; exit 1
}

# The page needs a moment to paint.
shot="$artifacts/screen.png"
for _ in $(seq 60); do
  import -window root "$shot" 2>/dev/null
  [ "$(convert "$shot" -format '%k' info: 2>/dev/null || echo 0)" -ge 64 ] && break
  sleep 0.25
done
await_settled "$game_pid" "${pids[0]}"
import -window root "$shot" 2>/dev/null

# measure: the window's content size and place and its frame, from the X server.
measure() {
  local info
  info=$(xwininfo -id "$window")
  width=$(awk '/^ *Width:/ {print $2}' <<<"$info")
  height=$(awk '/^ *Height:/ {print $2}' <<<"$info")
  left=$(awk '/Absolute upper-left X:/ {print $4}' <<<"$info")
  top=$(awk '/Absolute upper-left Y:/ {print $4}' <<<"$info")
  # _NET_FRAME_EXTENTS: left, right, top, bottom of the window manager's frame.
  read -r fl fr ft fb < <(xprop -id "$window" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
}
measure
screen_w=${screen%x*} screen_h=${screen#*x}
echo "screen ${screen} ($setting): content ${width}x${height} at ${left},${top}; frame $fl $fr $ft $fb"
echo "outer $((left - fl)),$((top - ft)) to $((left + width + fr)),$((top + height + fb))"

check "content is $expected (got ${width}x${height})" test "${width}x${height}" = "$expected"
check "window with its frame lies inside the screen" \
  test $((left - fl)) -ge 0 -a $((top - ft)) -ge 0 -a $((left + width + fr)) -le "$screen_w" -a $((top + height + fb)) -le "$screen_h"

# The content as the player sees it. The board's frame is a 5-pixel border of
# dark green (#0d542b) around the felt; each of its edges is looked for in a
# strip of the content near it.
content="$artifacts/content.png"
convert "$shot" -crop "${width}x${height}+${left}+${top}" +repage "$content"
green_in() {  # green_in <geometry>: how many pixels of the border's green lie in that part of the content
  convert "$content" -crop "$1" +repage -channel RGB \
    -fx 'abs(r-13/255)<0.012 && abs(g-84/255)<0.012 && abs(b-43/255)<0.012 ? 1 : 0' -separate -delete 1,2 \
    -format '%[fx:round(mean*w*h)]' info: 2>/dev/null || echo 0
}
strip=$((width / 10))
band=$((height / 10))
left_edge=$(green_in "${strip}x${height}+0+0")
right_edge=$(green_in "${strip}x${height}+$((width - strip))+0")
top_edge=$(green_in "${width}x${band}+0+0")
bottom_edge=$(green_in "${width}x${band}+0+$((height - band))")
echo "border pixels: left $left_edge, right $right_edge, top $top_edge, bottom $bottom_edge"
# Each edge runs the length of the content and is more than 2 device pixels
# thick even at half size; the felt has only a few pixels of that exact green.
check "the board's left edge shows" test "$left_edge" -ge $((2 * height))
check "the board's right edge shows" test "$right_edge" -ge $((2 * height))
check "the board's top edge shows" test "$top_edge" -ge $((2 * width))
check "the board's bottom edge shows" test "$bottom_edge" -ge $((2 * width))

if [ "$drag" = drag ]; then
  before="$((left - fl)),$((top - ft))"
  # The title bar's middle, and how far to take it for half the window to
  # lie past the right edge.
  grab_x=$((left + width / 2)) grab_y=$((top - ft / 2))
  dx=$((screen_w - width / 2 - left)) dy=20
  xdotool mousemove "$grab_x" "$grab_y" mousedown 1
  for step in $(seq 10); do
    xdotool mousemove $((grab_x + dx * step / 10)) $((grab_y + dy * step / 10))
  done
  # A shell that fights the drag keeps the window manager busy as long as
  # the window is held; the positions still tell how.
  check "the game and the window manager settle while the window is held" \
    eval '(await_settled "$game_pid" "${pids[0]}" >/dev/null)'
  measure
  held="$((left - fl)),$((top - ft))"
  held_right=$((left + width + fr))
  xdotool mouseup 1
  await_settled "$game_pid" "${pids[0]}"
  measure
  after="$((left - fl)),$((top - ft))"
  echo "drag: frame at $before before, $held while held (right edge $held_right), $after after the release"
  check "the drag took the window past the screen's right edge" test "$held_right" -gt "$screen_w"
  check "the window stays where it was let go ($held, got $after)" test "$after" = "$held"
  check "the content keeps its size after the drag (got ${width}x${height})" test "${width}x${height}" = "$expected"
fi

kill "$game_pid"
for _ in $(seq 100); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.1; done
[ "$failures" -gt 0 ] && [ -s "$artifacts/stderr.log" ] && { echo "--- stderr of the game:"; cat "$artifacts/stderr.log"; }
exit $((failures > 0))
