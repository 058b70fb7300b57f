#!/usr/bin/env bash
# Builds and runs every suite: native, native with only the scalar rules,
# ASan + UBSan, the Win32 DLL with its suites under wine, the installed
# package with its consumers, and a short fuzz run of every export family.
# Ends with one summary line.
set -euo pipefail
cd "$(dirname "$0")/.."

passed=0
# Runs one ctest preset and adds its test count to the summary.
run_ctest() {
  local log
  log=$(mktemp)
  ctest --preset "$1" | tee "$log"
  local n
  n=$(sed -n 's/.*tests passed, 0 tests failed out of \([0-9]*\).*/\1/p' "$log" | tail -n 1)
  rm -f "$log"
  passed=$((passed + ${n:-0}))
}

for preset in native scalar asan; do
  echo "== $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  run_ctest "$preset"
done

echo "== win32 (under wine)"
export WINEPREFIX="$PWD/build/win32/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
cmake --preset win32 >/dev/null
cmake --build --preset win32
trap 'wineserver -k 2>/dev/null || true' EXIT
wineboot -i >/dev/null 2>&1 || true
run_ctest win32

echo "== package (install, consumers, release archive, README example)"
bash scripts/package_test.sh
passed=$((passed + 1))

echo "== fuzz (short run)"
bash scripts/fuzz.sh
fuzz_targets=$(ls fuzz/fuzz_*.cpp | wc -l)
passed=$((passed + fuzz_targets))

echo "summary: $passed passed, 0 failed"
