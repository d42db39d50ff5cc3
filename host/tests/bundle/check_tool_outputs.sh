#!/usr/bin/env bash
# Usage: check_tool_outputs.sh TOOL FIXTURE_DIR SCRATCH_DIR
# Bundles a copy of FIXTURE_DIR, then checks that runs which must not
# finish (an unreachable file name; a run killed while writing) leave the
# three outputs of that good run exactly as they were.
set -euo pipefail
tool=$1 fixture=$2 scratch=$3

rm -rf "$scratch"
mkdir -p "$scratch"
cp -r "$fixture" "$scratch/export"
out=$scratch/gen
failures=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }

bundle() {
  "$tool" --input "$scratch/export" --output "$out" --name scratch --function scratch::bundle \
    > "$scratch/stdout" 2> "$scratch/stderr"
}
outputs() { (cd "$out" && sha256sum scratch.bin scratch.S scratch.cpp); }

bundle || { echo "FAIL the fixture does not bundle"; cat "$scratch/stderr"; exit 1; }
good=$(outputs)

# expect_refused WHAT NEEDLE...: the run fails, stderr holds every NEEDLE, the outputs stay.
expect_refused() {
  local what=$1 status=0
  shift
  bundle || status=$?
  if [[ $status -ne 1 ]]; then fail "$what: exit status $status, expected 1"; cat "$scratch/stderr"; fi
  for needle in "$@"; do
    grep -qF -- "$needle" "$scratch/stderr" || { fail "$what: stderr does not name $needle"; cat "$scratch/stderr"; }
  done
  [[ $(outputs) == "$good" ]] || fail "$what: the outputs changed"
  echo "ok   $what"
}

echo "x" > "$scratch/export/cards/a\\b.js"
expect_refused "backslash in a name" "$scratch/export/cards/a\\b.js: the name holds a backslash"
echo "x" > "$scratch/export/caf"$'\xe9'".txt"
expect_refused "backslash and invalid UTF-8" \
  "$scratch/export/cards/a\\b.js: the name holds a backslash" \
  "$scratch/export/caf\\xE9.txt: the name is not valid UTF-8"
rm "$scratch/export/cards/a\\b.js"
expect_refused "invalid UTF-8 in a name" "$scratch/export/caf\\xE9.txt: the name is not valid UTF-8"
rm "$scratch/export/caf"$'\xe9'".txt"

# A file far larger than the size limit set below: the kernel stops the tool
# with SIGXFSZ part way through writing its outputs, as an interrupted build would.
head -c 400000 /dev/urandom > "$scratch/export/noise.bin"
status=0
(ulimit -f 200 && bundle) || status=$?
if [[ $status -eq 0 ]]; then
  fail "interrupted write: the tool finished under the size limit"
else
  [[ $(outputs) == "$good" ]] || fail "interrupted write: the outputs changed (exit status $status)"
  echo "ok   interrupted write (exit status $status)"
fi

# And the next, uninterrupted run replaces all three.
bundle || { fail "rerun: $(cat "$scratch/stderr")"; }
[[ $(outputs) != "$good" ]] && grep -q "noise" "$out/scratch.bin" && echo "ok   rerun" || fail "rerun: outputs not replaced"
exit $((failures > 0))
