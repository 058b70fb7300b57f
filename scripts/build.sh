#!/usr/bin/env bash
# Builds the native library, the tool and the Win32 DLL, then renders the
# effects gallery into build/gallery/.
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --preset native >/dev/null
cmake --build --preset native
cmake --preset win32 >/dev/null
cmake --build --preset win32
build/native/bin/zeltfx gallery build/gallery
echo "gallery: $PWD/build/gallery/index.html"
echo "DLL:     $PWD/build/win32/bin/zeltcore.dll"
