#!/usr/bin/env bash
# Runs the fuzz harnesses of a fuzz build (-DVL_FUZZ=ON, see README "Fuzzing"): the seed
# corpora are made afresh by the program's own writers, every harness runs over its corpus and
# then on fresh inputs for SECONDS. New inputs go to BUILD/fuzz/corpus/<harness>, findings to
# BUILD/fuzz/findings/. Exits non-zero when a harness finds anything.
#
#   tests/fuzz/run.sh BUILD_DIR SECONDS [HARNESS...]      e.g. tests/fuzz/run.sh build-fuzz 3
# An input that takes longer than VL_FUZZ_TIMEOUT seconds (60: shared CI machines stall) counts
# as a finding.
set -euo pipefail
src=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "$1" && pwd)
seconds=$2
shift 2
harnesses=("$@")
if [[ ${#harnesses[@]} -eq 0 ]]; then
  harnesses=(setup course course_source language results users settings highscore wav archive)
fi
bin=$build/fuzz
# The harnesses that write files (users, settings, high scores) run much faster on tmpfs.
if [[ -z "${TMPDIR:-}" && -w /dev/shm ]]; then export TMPDIR=/dev/shm; fi
seeds=$bin/seeds.$$  # this run's own, so that runs side by side do not meet
trap 'rm -rf "$seeds"' EXIT
"$bin/fuzz_seeds" "$seeds" "$src"
mkdir -p "$bin/findings"
status=0
for h in "${harnesses[@]}"; do
  corpus=$bin/corpus/$h
  mkdir -p "$corpus"
  log=$bin/findings/$h.log
  # The UI layer's sanitizer options do not apply here: stop at the first finding.
  if ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
     "$bin/fuzz_$h" -max_total_time="$seconds" -timeout="${VL_FUZZ_TIMEOUT:-60}" -rss_limit_mb=2048 \
       -artifact_prefix="$bin/findings/$h-" -print_final_stats=1 \
       "$corpus" "$seeds/$h" >"$log" 2>&1; then
    stats=$(grep -E '^stat::(number_of_executed_units|new_units_added)' "$log" | awk '{print $2}' | paste -sd/ -)
    cov=$(grep -oE 'cov: [0-9]+' "$log" | tail -1)
    echo "fuzz_$h: ok (runs/new units $stats, $cov)"
  else
    echo "fuzz_$h: FAILED, see $log"
    tail -40 "$log"
    status=1
  fi
done
exit $status
