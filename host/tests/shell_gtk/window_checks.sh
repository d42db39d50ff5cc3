# What the window tests share: checks that count their failures, and finding
# the game's X window. Sourced, not run.

failures=0
check() {  # check <description> <command...>
  local what=$1; shift
  if "$@"; then echo "ok: $what"; else echo "FAIL: $what"; failures=$((failures + 1)); fi
}

# await_game_window <pid> <stderr file>: sets `window` to the game's window
# once it is mapped; ends the test when none appears or the game ends first.
await_game_window() {
  local pid=$1 stderr_file=$2
  window=""
  for _ in $(seq 150); do
    window=$(xdotool search --name '^solitaire by tarnwick$' 2>/dev/null | head -n1)
    [ -n "$window" ] && return 0
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.2
  done
  echo "FAIL: no window titled \"solitaire by tarnwick\" appeared"; cat "$stderr_file"; exit 1
}
