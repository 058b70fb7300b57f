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
#   scripts/fuzz.sh --each [RUNS]    every export alone for RUNS executions
#                                    (default 1000000), ZELT_FUZZ_JOBS (default
#                                    2) at a time; prints one line per export
#   scripts/fuzz.sh [--long [S]|--each [N]] FAMILY...   only the named
#                                    families (compose color draw filter effects)
#
# A finding stops the run; its input is written to build/fuzz/findings/ and
# can be replayed with build/fuzz/bin/fuzz_<family> <file> (set
# ZELT_FUZZ_VERBOSE=1 to print the decoded call). Add it to
# fuzz/corpus/<family>/ once fixed, so the short run keeps checking it.
# ZELT_FUZZ_ONLY=<export> fuzzes one export of a target alone.
# ZELT_FUZZ_STATS=1 prints the number of calls and the slowest call of each
# export at the end of a run.
set -euo pipefail
cd "$(dirname "$0")/.."

long=0
each=0
seconds=3600
each_runs=1000000
if [ "${1:-}" = "--long" ]; then
  long=1
  shift
  if [[ "${1:-}" =~ ^[0-9]+$ ]]; then seconds=$1; shift; fi
elif [ "${1:-}" = "--each" ]; then
  each=1
  shift
  if [[ "${1:-}" =~ ^[0-9]+$ ]]; then each_runs=$1; shift; fi
fi
families=("$@")
[ ${#families[@]} -gt 0 ] || families=(compose color draw filter effects)

# Executions of the short run per target: about 10 to 20 s each here.
declare -A short_runs=([compose]=100000 [color]=120000 [draw]=120000 [filter]=120000 [effects]=80000)

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

export ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=1:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"
findings=$PWD/build/fuzz/findings
mkdir -p "$findings"

if [ "$each" -eq 1 ]; then
  # The exports of each target, as its source lists them.
  jobs_file=$(mktemp)
  for family in "${families[@]}"; do
    grep -o '"[A-Za-z0-9]*"' "fuzz/fuzz_$family.cpp" | grep -vx '"C"' | tr -d '"' |
      sed "s/^/$family /" >>"$jobs_file"
  done
  mkdir -p build/fuzz/logs/each
  export each_runs findings
  status=0
  xargs -P "${ZELT_FUZZ_JOBS:-2}" -L 1 bash -c '
    family=$0 name=$1
    mkdir -p "build/fuzz/corpus/$family" "build/fuzz/logs/each"
    log=build/fuzz/logs/each/$name.log
    if ZELT_FUZZ_ONLY=$name ZELT_FUZZ_STATS=1 build/fuzz/bin/fuzz_$family -timeout=5 \
         -rss_limit_mb=4096 -print_final_stats=1 -artifact_prefix="$findings/$name-" \
         -runs="$each_runs" "build/fuzz/corpus/$family" "fuzz/corpus/$family" >"$log" 2>&1; then
      echo "$name: $(grep -o "^zelt-fuzz: $name: [0-9]* calls, slowest [0-9.]* ms" "$log" | cut -d" " -f3-) ($(grep -o "number_of_executed_units: [0-9]*" "$log" | cut -d" " -f2) executions)"
    else
      echo "$name: FAILED, see $log"
      exit 255
    fi' <"$jobs_file" || status=$?
  rm -f "$jobs_file"
  exit "$status"
fi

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
