#!/usr/bin/env bash
# Builds and runs every suite: native, native with only the scalar rules,
# ASan + UBSan, and the Win32 DLL with its suites under wine.
set -euo pipefail
cd "$(dirname "$0")/.."

for preset in native scalar asan; do
  echo "== $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  ctest --preset "$preset"
done

echo "== win32 (under wine)"
export WINEPREFIX="$PWD/build/win32/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
cmake --preset win32 >/dev/null
cmake --build --preset win32
trap 'wineserver -k 2>/dev/null || true' EXIT
wineboot -i >/dev/null 2>&1 || true
ctest --preset win32
