#!/usr/bin/env bash
# Runs the Windows program through the emulator and reads its resources back:
#   check_program.sh <emulator> <solitaire.exe> <wrestool> <objdump> <version> <scratch-dir>
# With no WebView2 runtime in the prefix the shell fails before any window
# exists: status 101 and the fatal start-up message on standard error. The executable is a GUI one
# and carries the version block, icon group 32512 and the manifest.
set -uo pipefail
emulator=$1 exe=$2 wrestool=$3 objdump=$4 version=$5 scratch=$6
rm -rf "$scratch" && mkdir -p "$scratch"
failures=0
fail() { echo "FAIL: $*"; failures=1; }

"$emulator" "$exe" >"$scratch/stdout" 2>"$scratch/stderr.crlf"
status=$?
tr -d '\r' <"$scratch/stderr.crlf" >"$scratch/stderr"  # the C runtime writes text as CRLF
echo "exit status $status; standard error:"; cat "$scratch/stderr"
[[ $status -eq 101 ]] || fail "exit status $status, expected 101"
expected="solitaire: error while running the application: The Microsoft Edge WebView2 Runtime is not installed, and the game needs it to show its window. Get the Evergreen Runtime from https://developer.microsoft.com/microsoft-edge/webview2/ and start the game again."
grep -qxF "$expected" "$scratch/stderr" || fail "standard error lacks: $expected"
[[ ! -s "$scratch/stdout" ]] || fail "wrote to standard output: $(cat "$scratch/stdout")"

headers=$("$objdump" -p "$exe")
grep -q '^Subsystem.*(Windows GUI)' <<<"$headers" || fail "not a GUI-subsystem program"

listing=$("$wrestool" -l "$exe")
echo "$listing"
grep -q -- '--type=14 --name=32512 ' <<<"$listing" || fail "no icon group 32512"
grep -q -- '--type=24 --name=1 ' <<<"$listing" || fail "no manifest with id 1"
grep -q -- '--type=16 --name=1 ' <<<"$listing" || fail "no version block"

# The version block's strings, UTF-16 in the file, one per line.
"$wrestool" -x --raw --type=16 --name=1 "$exe" >"$scratch/version.bin"
strings -e l "$scratch/version.bin" >"$scratch/version.txt"
cat "$scratch/version.txt"
for pair in "CompanyName tarnwick" "FileDescription solitaire by tarnwick" \
            "ProductName solitaire by tarnwick" "FileVersion $version" "ProductVersion $version"; do
  key=${pair%% *} value=${pair#* }
  grep -A1 -xF "$key" "$scratch/version.txt" | tail -n 1 | grep -qxF "$value" \
    || fail "version block: $key is not \"$value\""
done
manifest=$("$wrestool" -x --raw --type=24 --name=1 "$exe")
grep -q 'version="6.0.0.0"' <<<"$manifest" || fail "the manifest does not ask for common controls 6"
exit $failures
