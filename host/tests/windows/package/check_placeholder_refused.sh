#!/usr/bin/env bash
# Configures the cross-build afresh with an empty front-end export, so that
# the program would bundle the placeholder page, and checks that building
# the Windows packages then stops with a message that says why, and writes
# no package:
#   check_placeholder_refused.sh <host source dir> <scratch dir> <cmake -D option>...
# The options are the cross-build's own (toolchain, Brotli, WebView2 SDK).
set -uo pipefail
source_dir=$1 scratch=$2
shift 2
rm -rf "$scratch" && mkdir -p "$scratch/empty-export"
failures=0
fail() { echo "FAIL: $*"; failures=1; }

cmake -S "$source_dir" -B "$scratch/build" -G Ninja "$@" -DSOLITAIRE_EXPORT_DIR="$scratch/empty-export" \
  -DSOLITAIRE_OUTPUT_DIR="$scratch/bin" -DSOLITAIRE_WINDOWS_PACKAGE_DIR="$scratch/package" \
  -DSOLITAIRE_TESTS=OFF -DSOLITAIRE_BENCH=OFF >"$scratch/configure.log" 2>&1 \
  || { cat "$scratch/configure.log"; echo "FAIL: the placeholder build does not configure"; exit 1; }
status=0
cmake --build "$scratch/build" --target windows_packages >"$scratch/build.log" 2>&1 || status=$?
cat "$scratch/build.log"
[[ $status -ne 0 ]] || fail "the Windows packages of a placeholder build were built"
grep -q "Refusing to package a placeholder build" "$scratch/build.log" && grep -q "make package-windows" "$scratch/build.log" \
  || fail "the build does not say why it stopped"
[[ -z $(find "$scratch/package" -type f 2>/dev/null) ]] || fail "files were written to $scratch/package"
exit $failures
