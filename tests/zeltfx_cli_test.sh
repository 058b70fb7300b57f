#!/usr/bin/env bash
# The tool refuses bad input with one error line and a non-zero exit, and
# never leaves a partial output or destroys an existing one.
set -u
zeltfx="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

python3 - "$work" <<'PY'
import struct, sys, zlib
d = sys.argv[1]
def chunk(t, b): return struct.pack('>I', len(b)) + t + b + struct.pack('>I', zlib.crc32(t + b) & 0xffffffff)
def png(path, w, h, ctype, depth, rows=None, cut=False, plte=None):
    bpp = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[ctype] * depth // 8
    raw = b''.join(b'\0' + bytes((x * 7 + y * 3) % 256 for x in range(w * bpp)) for y in range(h))
    data = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, depth, ctype, 0, 0, 0))
    if plte: data += chunk(b'PLTE', plte)
    data += chunk(b'IDAT', zlib.compress(raw)) + chunk(b'IEND', b'')
    open(path, 'wb').write(data[: len(data) // 2] if cut else data)
png(f'{d}/rgba.png', 16, 12, 6, 8)
png(f'{d}/grey16.png', 16, 12, 0, 16)
png(f'{d}/palette.png', 16, 12, 3, 8, plte=bytes(range(256)) * 3)
png(f'{d}/cut.png', 16, 12, 6, 8, cut=True)
open(f'{d}/text.png', 'w').write('not an image')
big = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', 60000, 60000, 8, 6, 0, 0, 0))
big += chunk(b'IDAT', zlib.compress(b'\0' * 100)) + chunk(b'IEND', b'')
open(f'{d}/big.png', 'wb').write(big)
PY

expect_error() {
  local out
  out=$("$zeltfx" "$@" 2>&1 >/dev/null)
  local rc=$?
  [ $rc -ne 0 ] || fail "exit 0 for: $*"
  [ "$(printf '%s\n' "$out" | wc -l)" -eq 1 ] || fail "not one error line for: $* -> $out"
  case "$out" in zeltfx:*) ;; *) fail "no error line for: $* -> $out" ;; esac
}

expect_error NoSuchExport 1 2
expect_error BitmapBLT "$work/rgba.png" "$work/rgba.png" 0 0 0 0 4 4
expect_error BitmapBLT "$work/rgba.png" "$work/rgba.png" 0 0 0 0 4 4 twelve
expect_error BitmapBLT "$work/rgba.png" "$work/rgba.png" 0 0 0 0 4 4 99999999999
for bad in cut.png text.png missing.png big.png; do
  expect_error BitmapBLT "$work/$bad" "$work/rgba.png" 0 0 0 0 4 4 255 -o "$work/out.png"
done
[ ! -e "$work/out.png" ] || fail "output written by a failed run"

# Any colour type and depth is read; the output replaces the old file whole.
cp "$work/rgba.png" "$work/keep.png"
"$zeltfx" BitmapBLT "$work/keep.png" "$work/grey16.png" 0 0 0 0 8 8 255 -o "$work/keep.png" \
  >/dev/null || fail "16-bit grey source"
"$zeltfx" BitmapSimpleBLT "$work/rgba.png" "$work/palette.png" 0 0 0 0 8 8 -o "$work/p.png" \
  >/dev/null || fail "palette source"
[ -s "$work/p.png" ] || fail "no output for a palette source"
ls "$work" | grep -q tmp && fail "temporary file left behind"
# An existing output survives a failed run.
cp "$work/p.png" "$work/p.bak"
expect_error BitmapSimpleBLT "$work/cut.png" "$work/rgba.png" 0 0 0 0 8 8 -o "$work/p.png"
cmp -s "$work/p.png" "$work/p.bak" || fail "existing output changed by a failed run"
[ "$("$zeltfx" BitmapBLT - "$work/rgba.png" 0 0 0 0 1 1 255)" = "result: 0" ] ||
  fail "a bitmap without pixels is refused"
expect_error BitmapBLT "$work/rgba.png" "$work/rgba.png" 0 0 0 0 4 4 255 --max-mib 0

if [ $failures -eq 0 ]; then echo "1 passed, 0 failed"; else echo "0 passed, 1 failed"; exit 1; fi
