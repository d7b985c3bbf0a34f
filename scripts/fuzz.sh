#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (preset "fuzz") and runs each one
# for the given seconds (default 60) from its seed corpus in
# tests/fuzz/corpus/<target>. What a run finds is written to
# build/fuzz/findings/<target>/; new inputs that reach new code go to
# build/fuzz/corpus/<target>/ (the seed corpus is only read).
#   scripts/fuzz.sh [seconds] [target...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
shift || true
scripts/build.sh fuzz
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for t in tests/fuzz/targets/*.cpp; do
    n=$(basename "$t" .cpp)
    [ "$n" = "fuzz_setup" ] || targets+=("$n")
  done
fi
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
status=0
pids=()
for t in "${targets[@]}"; do
  mkdir -p "build/fuzz/corpus/$t" "build/fuzz/findings/$t"
  # Each target on its own core; -timeout turns a hang into a finding.
  ( build/fuzz/fuzz_"$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="build/fuzz/findings/$t/" "build/fuzz/corpus/$t" "tests/fuzz/corpus/$t" \
      >"build/fuzz/$t.log" 2>&1 ) &
  pids+=($!)
done
for i in "${!targets[@]}"; do
  if wait "${pids[$i]}"; then
    echo "fuzz: ${targets[$i]}: clean, $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "build/fuzz/${targets[$i]}.log" | grep -o '[0-9]*$') inputs"
  else
    echo "fuzz: ${targets[$i]}: FOUND A PROBLEM (build/fuzz/${targets[$i]}.log, build/fuzz/findings/${targets[$i]}/)"
    tail -40 "build/fuzz/${targets[$i]}.log"
    status=1
  fi
done
exit $status
