#!/usr/bin/env bash
# `make fuzz`: runs the libFuzzer targets built in BUILD_DIR at the same time,
# one per core, each for SECONDS, then prints each target's executions and
# rate and the total. New inputs go to BUILD_DIR/corpus/<target>, a finding to
# BUILD_DIR/artifacts/; each target's output is kept in BUILD_DIR/<target>.log.
#
#   scripts/fuzz.sh BUILD_DIR SECONDS
set -euo pipefail
cd "$(dirname "$0")/.."
build=$1
seconds=$2
targets=(serve_request bridge_message)

# A small quarantine keeps freed blocks in cache instead of touching fresh
# pages on every allocation, and ASan's fill of new blocks is left off: most
# of a run's time went there. Use-after-free and overflows are still caught.
export ASAN_OPTIONS=${ASAN_OPTIONS:-quarantine_size_mb=16:max_malloc_fill_size=0}

mkdir -p "$build/artifacts"
pids=()
for target in "${targets[@]}"; do
  mkdir -p "$build/corpus/$target"
  "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -print_final_stats=1 \
    -dict="host/fuzz/$target.dict" -artifact_prefix="$build/artifacts/$target-" \
    "$build/corpus/$target" "host/fuzz/corpus/$target" >"$build/$target.log" 2>&1 &
  pids+=($!)
done

failed=0
total=0
for i in "${!targets[@]}"; do
  target=${targets[$i]}
  if ! wait "${pids[$i]}"; then
    failed=1
    echo "fuzz_$target: FAILED (the end of $build/$target.log follows)"
    tail -n 40 "$build/$target.log"
    continue
  fi
  runs=$(awk '/stat::number_of_executed_units:/ {print $2}' "$build/$target.log")
  rate=$(awk '/stat::average_exec_per_sec:/ {print $2}' "$build/$target.log")
  total=$((total + runs))
  printf 'fuzz_%s: %s executions in %s s, %s a second\n' "$target" "$runs" "$seconds" "$rate"
done
[ "$failed" -eq 0 ] || exit 1
printf 'fuzz: %s executions in all, no finding\n' "$total"
