#!/usr/bin/env bash
# Usage: check_rebuilds.sh TOOL HOST_CMAKE_DIR PROJECT_DIR FIXTURE_DIR SCRATCH_DIR
# Builds a bundle from a copy of FIXTURE_DIR, then edits the copy and checks
# after each step whether the bundle tool ran.
set -euo pipefail
tool=$1 cmake_dir=$2 project=$3 fixture=$4 scratch=$5

rm -rf "$scratch"
mkdir -p "$scratch"
cp -r "$fixture" "$scratch/export"
cmake -S "$project" -B "$scratch/build" -G Ninja -DBUNDLE_TOOL="$tool" \
  -DHOST_CMAKE_DIR="$cmake_dir" -DEXPORT_DIR="$scratch/export" > "$scratch/configure.log"

failures=0
# build STEP EXPECTED: EXPECTED is "runs" or "idle".
build() {
  local log="$scratch/build-$1.log"
  cmake --build "$scratch/build" > "$log" 2>&1 || { echo "FAIL $1: build failed"; cat "$log"; exit 1; }
  if grep -q "solitaire-bundle: scratch_bundle:" "$log"; then got=runs; else got=idle; fi
  if [[ $got == "$2" ]]; then
    echo "ok   $1: tool $got"
  else
    echo "FAIL $1: tool $got, expected $2"; cat "$log"; failures=$((failures + 1))
  fi
}

build first-build runs
build unchanged idle
echo "new" > "$scratch/export/added.txt"
build file-added runs
build unchanged-again idle
echo "changed" >> "$scratch/export/index.txt"
build file-changed runs
rm "$scratch/export/cards/AS.svg"
build file-removed runs
mkdir "$scratch/export/deeper"
cp -p "$scratch/export/added.txt" "$scratch/export/deeper/old-timestamp.txt"
touch -d '2001-01-01' "$scratch/export/deeper/old-timestamp.txt"
build old-file-added runs
build unchanged-at-last idle
exit $((failures > 0))
