#!/usr/bin/env bash
# Builds the native library, the tool and the Win32 DLL, then renders the
# effects gallery into build/gallery/ and the export reference into
# build/docs/ (reference.json for tools, reference.md beside the gallery),
# and builds the playground into build/playground/.
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --preset native >/dev/null
cmake --build --preset native
cmake --preset win32 >/dev/null
cmake --build --preset win32
build/native/bin/zeltfx gallery build/gallery
mkdir -p build/docs
build/native/bin/zeltfx reference --markdown ../gallery > build/docs/reference.md
bash scripts/playground.sh
echo "gallery: $PWD/build/gallery/index.html"
echo "playground: $PWD/build/playground/index.html"
echo "reference: $PWD/docs/reference.md (JSON: build/docs/reference.json)"
echo "DLL:     $PWD/build/win32/bin/zeltcore.dll"
