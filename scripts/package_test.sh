#!/usr/bin/env bash
# Installs the native and the win32 build into a temporary prefix and builds
# a small consumer against each (CMake find_package and pkg-config; for
# win32 also against the MSVC-style import library), runs the consumers (the
# win32 ones under wine), builds the release archive, and compiles the
# README's host example as written and runs it under wine beside the DLL.
# Run after both builds (scripts/test.sh does).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export WINEDEBUG=-all
fail() { echo "package: $*" >&2; exit 1; }
quiet() { "$@" >"$tmp/log" 2>&1 || { cat "$tmp/log" >&2; fail "failed: $*"; }; }

echo "== package: native"
quiet cmake --install build/native --prefix "$tmp/native"
quiet cmake -S tests/package -B "$tmp/native-cmake" -DCMAKE_PREFIX_PATH="$tmp/native"
quiet cmake --build "$tmp/native-cmake"
"$tmp/native-cmake/consumer" | grep -q "consumer: ok" || fail "native find_package consumer"
pc_flags=$(PKG_CONFIG_PATH="$tmp/native/lib/pkgconfig" pkg-config --cflags --libs zeltcore)
# shellcheck disable=SC2086
quiet cc -std=c11 -Wall -Wextra -Werror -pedantic tests/package/consumer.c $pc_flags \
  -Wl,-rpath,"$tmp/native/lib" -o "$tmp/native-pc"
"$tmp/native-pc" | grep -q "consumer: ok" || fail "native pkg-config consumer"

echo "== package: win32"
quiet cmake --install build/win32 --prefix "$tmp/win32"
for f in bin/zeltcore.dll lib/zeltcore.def lib/libzeltcore.dll.a lib/zeltcore.lib \
  include/zeltcore.h include/zeltcore_host.h lib/cmake/zeltcore/zeltcoreConfig.cmake \
  lib/pkgconfig/zeltcore.pc share/doc/zeltcore/README.md share/doc/zeltcore/reference.md; do
  [ -s "$tmp/win32/$f" ] || fail "the win32 install lacks $f"
done
i686-w64-mingw32-objdump -h "$tmp/win32/bin/zeltcore.dll" | grep -q '\.debug' &&
  fail "the installed DLL is not stripped"
i686-w64-mingw32-nm "$tmp/win32/bin/zeltcore.dll" 2>&1 | grep -q "no symbols" ||
  fail "the installed DLL keeps its symbol table"
wine_run() { (cd "$(dirname "$1")" && wine "./$(basename "$1")"); }
quiet cmake -S tests/package -B "$tmp/win32-cmake" \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw32.cmake" \
  -Dzeltcore_DIR="$tmp/win32/lib/cmake/zeltcore" -DCMAKE_EXE_LINKER_FLAGS=-static
quiet cmake --build "$tmp/win32-cmake"
cp "$tmp/win32/bin/zeltcore.dll" "$tmp/win32-cmake/"
wine_run "$tmp/win32-cmake/consumer.exe" | grep -q "consumer: ok" || fail "win32 find_package consumer"
mkdir -p "$tmp/win32-pc" "$tmp/win32-msvc"
pc_flags=$(PKG_CONFIG_LIBDIR="$tmp/win32/lib/pkgconfig" pkg-config --cflags --libs zeltcore)
# shellcheck disable=SC2086
quiet i686-w64-mingw32-gcc -std=c11 -Wall -Wextra -Werror tests/package/consumer.c $pc_flags \
  -static -o "$tmp/win32-pc/consumer.exe"
quiet i686-w64-mingw32-gcc -std=c11 -Wall -Wextra -Werror tests/package/consumer.c \
  -I"$tmp/win32/include" "$tmp/win32/lib/zeltcore.lib" -static -o "$tmp/win32-msvc/consumer.exe"
for d in win32-pc win32-msvc; do
  cp "$tmp/win32/bin/zeltcore.dll" "$tmp/$d/"
  wine_run "$tmp/$d/consumer.exe" | grep -q "consumer: ok" || fail "$d consumer"
done

echo "== package: release archive"
quiet cpack --config build/win32/CPackConfig.cmake -B "$tmp/release"
python3 - "$tmp/release/zeltcore-"*"-win32.zip" <<'PY' || fail "release archive"
import sys, zipfile
names = zipfile.ZipFile(sys.argv[1]).namelist()
for want in ("bin/zeltcore.dll", "lib/zeltcore.lib", "lib/zeltcore.def", "include/zeltcore.h",
             "share/doc/zeltcore/reference.md"):
    assert any(n.endswith(want) for n in names), want
PY

echo "== README host example"
mkdir -p "$tmp/readme"
sed -n '/<!-- host example/,/^```$/p' README.md | sed '1,2d;$d' > "$tmp/readme/host.c"
[ -s "$tmp/readme/host.c" ] || fail "no host example in the README"
quiet i686-w64-mingw32-gcc -Wall -Werror "$tmp/readme/host.c" -Iinclude -o "$tmp/readme/host.exe"
cp build/win32/bin/zeltcore.dll "$tmp/readme/"
out=$(wine_run "$tmp/readme/host.exe") || fail "the README host example exits non-zero: $out"
grep -q "BitmapBLT: 1; pixel (10, 20): blue 255, red 127" <<<"$out" ||
  fail "the README host example printed: $out"
echo "package: all consumers ok"
