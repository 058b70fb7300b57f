#!/usr/bin/env bash
# Builds the playground: the library for WebAssembly (emscripten) and its
# page, put together in build/playground/ with the parameter reference of
# the native zeltfx, which must be built first. Open
# build/playground/index.html in a browser, straight from the disk.
set -euo pipefail
cd "$(dirname "$0")/.."

mkdir -p build/docs
build/native/bin/zeltfx reference --json > build/docs/reference.json.new
# Rewritten only when it changed, so the page is not put together again.
if cmp -s build/docs/reference.json.new build/docs/reference.json; then
  rm build/docs/reference.json.new
else
  mv build/docs/reference.json.new build/docs/reference.json
fi
cmake --preset wasm >/dev/null
cmake --build --preset wasm
