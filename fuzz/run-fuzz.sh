#!/bin/sh
# Runs every fuzz target of a fuzz build over its seed corpus (fuzz/corpus/
# <target>) and then for SECONDS more, all targets at once, and prints per
# target the executions it ran and what it found. New inputs the fuzzer
# keeps go to <build>/corpus/<target>, so a later run goes on from them;
# an input that breaks a target is left in <build>/artifacts/.
# Usage: fuzz/run-fuzz.sh <fuzz build> <seconds per target>
set -eu
build=$(cd "$1" && pwd)
seconds=$2
here=$(cd "$(dirname "$0")" && pwd)
targets="drop-files configuration screen keyboard quipvt game-files caller-line"
mkdir -p "$build/artifacts" "$build/logs"
for target in $targets; do
  mkdir -p "$build/corpus/$target"
  # Absolute paths: the targets change their working directory per input.
  ASAN_OPTIONS=detect_leaks=0 "$build/fuzz/$target-fuzz" -max_total_time="$seconds" -max_len=8192 \
    -print_final_stats=1 -artifact_prefix="$build/artifacts/$target-" \
    "$build/corpus/$target" "$here/corpus/$target" >"$build/logs/$target.log" 2>&1 &
done
# What a finding looks like at the start of a line of the log: a sanitizer's
# report (==PID==ERROR: ...), UBSan's file:line:column: runtime error, a broken
# property, and the input libFuzzer writes for any crash. Anchored, so that
# the program's own lines ("target-fuzz: ...", which may quote a fuzzed
# name holding "ERROR: ") are never taken for one.
finding='^==[0-9]+== ?ERROR: |^[^ ]+:[0-9]+:[0-9]+: runtime error:|^fuzz property broken: |^Test unit written'
failed=0
wait || true
for target in $targets; do
  log="$build/logs/$target.log"
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  if grep -q "^Done [0-9]* runs" "$log" && ! grep -aqE "$finding" "$log"; then
    echo "fuzz $target: ${runs:-?} executions, nothing found"
  else
    echo "fuzz $target: ${runs:-?} executions, FOUND a failing input (see $log):"
    grep -aE "$finding" "$log" | head -5
    failed=1
  fi
done
exit $failed
