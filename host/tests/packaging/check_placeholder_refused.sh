#!/usr/bin/env bash
# Usage: check_placeholder_refused.sh HOST_SOURCE_DIR SCRATCH_DIR
# Configures the host (nothing is built) with an empty front-end export, so
# that it would bundle the placeholder page, and checks that packaging it
# stops with a message that says why, before anything is installed.
set -euo pipefail
source_dir=$1 scratch=$2

rm -rf "$scratch"
mkdir -p "$scratch/empty-export"
cmake -S "$source_dir" -B "$scratch/build" -G Ninja -DSOLITAIRE_EXPORT_DIR="$scratch/empty-export" \
  -DSOLITAIRE_OUTPUT_DIR="$scratch/out" -DSOLITAIRE_TESTS=OFF -DSOLITAIRE_BENCH=OFF > "$scratch/configure.log"

status=0
(cd "$scratch/build" && cpack -G TGZ) > "$scratch/cpack.log" 2>&1 || status=$?
failures=0
if [[ $status -eq 0 ]]; then
  echo "FAIL cpack packaged a placeholder build"; failures=1
fi
if ! grep -q "Refusing to install or package a placeholder build" "$scratch/cpack.log" ||
   ! grep -q "make build" "$scratch/cpack.log"; then
  echo "FAIL cpack's output does not say why"; failures=1
fi
# Nothing reached the staging area or the package folder.
if [[ -n $(find "$scratch/build/_CPack_Packages" "$scratch/out/package" -type f 2>/dev/null) ]]; then
  echo "FAIL files were staged or packaged"; failures=1
fi
cat "$scratch/cpack.log"
exit $failures
