#!/usr/bin/env bash
# Installs what the builds, the tests, the tool and the benchmarks need on a
# Debian 12 machine. Safe to run again: packages already present are kept.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config python3
  libgtest-dev googletest libbenchmark-dev libpng-dev
  g++-mingw-w64-i686 g++-mingw-w64-i686-win32 binutils-mingw-w64-i686 wine wine32
  clang libclang-rt-14-dev libfuzzer-14-dev
  libpixman-1-dev libopencv-dev
  llvm-14 chromium emscripten
)
# node and npm for the playground's tests (a node installed otherwise is kept)
command -v node >/dev/null || packages+=(nodejs)
command -v npm >/dev/null || packages+=(npm)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  missing+=(wine32)
fi

if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=""
  [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
  $sudo_cmd dpkg --add-architecture i386
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends \
    "${packages[@]}" wine32:i386
fi

# The browser test's driver, pinned in tools/playground/package-lock.json.
# puppeteer-core drives the system's Chromium and downloads no browser.
playground="$(dirname "$0")/../tools/playground"
if [ ! -d "$playground/node_modules/puppeteer-core" ]; then
  (cd "$playground" && npm ci --no-audit --no-fund)
fi
