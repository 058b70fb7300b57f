#!/usr/bin/env bash
# Builds and runs every suite: native, native with only the scalar rules,
# native with the fast paths capped at SSE2 and at AVX2 (without the 512-bit
# forms), ASan + UBSan, the Win32 DLL with its suites under wine (as built,
# and capped at SSE2 and at AVX2), the installed
# package with its consumers, the WebAssembly build (digests under node, the
# playground in headless Chromium), and a short fuzz run of every export
# family.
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

for preset in native scalar sse2 avx2 asan; do
  echo "== $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  run_ctest "$preset"
done

export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
trap 'for p in win32 win32-sse2 win32-avx2; do WINEPREFIX="$PWD/build/$p/wineprefix" wineserver -k 2>/dev/null || true; done' EXIT
for preset in win32 win32-sse2 win32-avx2; do
  echo "== $preset (under wine)"
  export WINEPREFIX="$PWD/build/$preset/wineprefix"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  wineboot -i >/dev/null 2>&1 || true
  run_ctest "$preset"
done

echo "== package (install, consumers, release archive, README example)"
export WINEPREFIX="$PWD/build/win32/wineprefix"
bash scripts/package_test.sh
passed=$((passed + 1))

echo "== wasm (digests under node, the playground in headless Chromium)"
bash scripts/playground.sh
[ -d tools/playground/node_modules/puppeteer-core ] || (cd tools/playground && npm ci --no-audit --no-fund)
run_ctest wasm

echo "== fuzz (short run)"
bash scripts/fuzz.sh
fuzz_targets=$(ls fuzz/fuzz_*.cpp | wc -l)
passed=$((passed + fuzz_targets))

echo "summary: $passed passed, 0 failed"
