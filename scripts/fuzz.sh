#!/usr/bin/env bash
# Fuzzes every export family with libFuzzer under AddressSanitizer,
# UndefinedBehaviorSanitizer and LeakSanitizer (build preset `fuzz`, clang).
#
#   scripts/fuzz.sh                  short run: a fixed number of executions
#                                    per target from its checked-in corpus
#                                    fuzz/corpus/<family> (part of scripts/test.sh)
#   scripts/fuzz.sh --long [SECONDS] long run: every target for SECONDS
#                                    (default 3600) with 2 workers; new inputs
#                                    are kept in build/fuzz/corpus/<family>
#   scripts/fuzz.sh [--long [S]] FAMILY...   only the named families
#                                    (compose color draw filter effects)
#
# A finding stops the run; its input is written to build/fuzz/findings/ and
# can be replayed with build/fuzz/bin/fuzz_<family> <file> (set
# ZELT_FUZZ_VERBOSE=1 to print the decoded call). Add it to
# fuzz/corpus/<family>/ once fixed, so the short run keeps checking it.
# ZELT_FUZZ_STATS=1 prints the number of calls and the slowest call of each
# export at the end of a run.
set -euo pipefail
cd "$(dirname "$0")/.."

long=0
seconds=3600
if [ "${1:-}" = "--long" ]; then
  long=1
  shift
  if [[ "${1:-}" =~ ^[0-9]+$ ]]; then seconds=$1; shift; fi
fi
families=("$@")
[ ${#families[@]} -gt 0 ] || families=(compose color draw filter effects)

# Executions of the short run per target: about 10 to 20 s each here.
declare -A short_runs=([compose]=100000 [color]=120000 [draw]=120000 [filter]=40000 [effects]=80000)

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

export ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=1:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"
findings=$PWD/build/fuzz/findings
mkdir -p "$findings"

for family in "${families[@]}"; do
  bin=$PWD/build/fuzz/bin/fuzz_$family
  seeds=$PWD/fuzz/corpus/$family
  common=(-timeout=5 -rss_limit_mb=4096 -print_final_stats=1
          -artifact_prefix="$findings/$family-")
  if [ "$long" -eq 1 ]; then
    work=$PWD/build/fuzz/corpus/$family
    mkdir -p "$work" "$PWD/build/fuzz/logs/$family"
    echo "== fuzz $family: $seconds s, 2 workers (corpus $work)"
    (cd "$PWD/build/fuzz/logs/$family" &&
      "$bin" "${common[@]}" -max_total_time="$seconds" -jobs=2 -workers=2 "$work" "$seeds")
  else
    work=$PWD/build/fuzz/short/$family
    rm -rf "$work"
    mkdir -p "$work"
    runs=${ZELT_FUZZ_RUNS:-${short_runs[$family]}}
    echo "== fuzz $family: $runs executions"
    "$bin" "${common[@]}" -seed=1 -runs="$runs" "$work" "$seeds" 2>&1 |
      grep -E '^(Done|stat::number_of_executed_units|zelt-fuzz|==[0-9]+==|SUMMARY)|ERROR|INFO: seed corpus' || true
    status=${PIPESTATUS[0]}
    if [ "$status" -ne 0 ]; then
      echo "fuzz $family failed (exit $status); inputs in $findings" >&2
      exit "$status"
    fi
  fi
done
