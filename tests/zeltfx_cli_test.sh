#!/usr/bin/env bash
# The tool refuses bad input with one error line and a non-zero exit (1 bad
# input, 2 wrong usage, 3 refused by the export), and never leaves a partial
# output or destroys an existing one.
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
    raw = b''.join(b'\0' + bytes(0 if rows == 0 else (x * 7 + y * 3) % 256 for x in range(w * bpp))
                   for y in range(h))
    data = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, depth, ctype, 0, 0, 0))
    if plte: data += chunk(b'PLTE', plte)
    data += chunk(b'IDAT', zlib.compress(raw)) + chunk(b'IEND', b'')
    open(path, 'wb').write(data[: len(data) // 2] if cut else data)
png(f'{d}/rgba.png', 16, 12, 6, 8)
png(f'{d}/blank.png', 16, 12, 6, 8, rows=0)
png(f'{d}/tiles.png', 64, 96, 6, 8)
png(f'{d}/map.png', 96, 64, 6, 8)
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
expect_error BitmapBLT "$work/rgba.png" "$work/rgba.png" 0 0 0 0 4 4 255 --max-mib 0

# One row per behaviour: name, expected exit code, text the output must
# hold, arguments. A row that fails must print exactly one line.
check() {
  local name=$1 rc=$2 want=$3
  shift 3
  local out got
  out=$(cd "$work" && "$zeltfx" "$@" 2>&1)
  got=$?
  [ "$got" -eq "$rc" ] || fail "$name: exit $got, expected $rc: $out"
  [ -z "$want" ] || grep -qF -- "$want" <<<"$out" || fail "$name: no \"$want\" in: $out"
  if [ "$rc" -ne 0 ]; then
    [ "$(printf '%s\n' "$out" | wc -l)" -eq 1 ] || fail "$name: not one line: $out"
  fi
}
k9=1,2,1,2,4,2,1,2,1
ids6=384,385,386,387,388,389
check "help prints the entry"            0 "kernel_width" help BitmapFilter
check "EXPORT --help prints the entry"   0 "denominator" BitmapFilter34 --help
check "help of an unknown export"        1 "unknown export" help NoSuchExport
check "--version"                        0 "zeltfx 0." --version
check "list explains its notation"       0 "name@ a bitmap" list
check "unknown option"                   2 "unknown option" --bogus
check "kernel shorter than it reads"     1 "reads 9 integers" BitmapFilter rgba.png 3 3 1,2,1 16 -o k.png
check "kernel longer than it reads"      1 "12 given" BitmapFilter rgba.png 3 3 $k9,1,1,1 16 -o k.png
check "even kernel width is one less"    0 "always 0" BitmapFilter rgba.png 4 3 $k9 16 -o k.png
check "kernel of the right length"       0 "result: 0" BitmapFilter rgba.png 3 3 $k9 16 -o k.png
check "a kernel of no cells reads none"  0 "result: 0" BitmapFilter rgba.png 0 3 "" 1 -o k0.png
check "tile record too short"            1 "layer_record" BitmapTilemap $ids6 1,1,1,1,1,1 0,0 tiles.png 0 map.png 0 0 1 -o m.png
check "tile ids for another grid"        1 "reads 6 integers" BitmapTilemap 384 1 0,0,1 tiles.png 0 map.png 0 0 1 -o m.png
check "tile map of the right size"       0 "result: 1" BitmapTilemap $ids6 1,1,1,1,1,1 0,0,1 tiles.png 0 map.png 0 0 1 -o m.png
check "no layers read no array element"  0 "result: 1" BitmapTilemap "" "" 0,0,0 tiles.png 0 map.png 0 0 1 -o m0.png
check "refused call exits 3"             3 "refused" BitmapBLT rgba.png rgba.png 0 0 0 0 4 4 0 -o refused.png
check "refused value result exits 3"     3 "length is 0 or less" BitmapRippleCircle rgba.png 4 4 0 0 50 5 -o refused.png
check "bitmap without pixels refuses"    3 "without pixels: destination" BitmapBLT - rgba.png 0 0 0 0 1 1 255 --no-output
check "constant result says so"          0 "always 0" BitmapRGBAInvert rgba.png -o inv.png
check "constant result, no change"       0 "no pixel changed" BitmapColorBrightness - 50 --no-output
check "value result 0 may be a refusal"  0 "refused" BitmapGetPixel rgba.png 99 0 3
check "no -o is an error"                1 "give -o" BitmapRGBAInvert rgba.png
check "--no-output prints the result"    0 "result: 0" BitmapRGBAInvert rgba.png --no-output
check "output format by extension"       1 "PNG files only" BitmapRGBAInvert rgba.png -o inv.jpg
check "-o for a bitmap that is read"     1 "changes no bitmap named source" BitmapBLT rgba.png palette.png 0 0 0 0 4 4 255 -o source=s.png
check "-o for an export changing none"   1 "changes no image" BitmapGetPixel rgba.png 0 0 0 -o g.png
check "split saves both bitmaps"         0 "result: 1" BitmapSplit rgba.png blank.png 1 0 -o first=first.png -o second=second.png
check "same file twice is one bitmap"    0 "result: 1" BitmapRipple rgba.png rgba.png 3 2 0 -o same.png
check "the ripple onto itself clears it" 0 "result: 0" BitmapGetPixel same.png 8 6 3
check "gallery makes missing folders"    0 "scenes rendered" gallery new/deeper/gallery
for f in refused.png inv.jpg s.png g.png; do
  [ ! -e "$work/$f" ] || fail "$f written by a failed or refused run"
done
for f in first.png second.png; do
  [ -s "$work/$f" ] || fail "$f not written"
done
cmp -s "$work/first.png" "$work/rgba.png" && fail "the first bitmap of the split did not change"
cmp -s "$work/second.png" "$work/blank.png" && fail "the second bitmap of the split did not change"
[ -s "$work/new/deeper/gallery/index.html" ] || fail "no gallery page in a new folder"

if [ $failures -eq 0 ]; then echo "1 passed, 0 failed"; else echo "0 passed, 1 failed"; exit 1; fi
