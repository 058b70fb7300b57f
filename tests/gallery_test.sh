#!/usr/bin/env bash
# The gallery page: rendered into a new folder, opened at a phone's width in
# headless Chromium, every image loads, every anchor resolves and nothing is
# wider than the screen; and the command shown with each scene repeats it on
# the saved inputs, giving the pictures' bytes.
# The README's zeltfx examples run as written on the rendered gallery.
#   gallery_test.sh ZELTFX [SOURCE_DIR]
set -u
zeltfx=$(realpath "$1")
src="${2:-}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

"$zeltfx" gallery "$work/gallery" >/dev/null || fail "gallery not rendered"

browser=$(command -v chromium || true)
if [ -z "$browser" ]; then
  fail "chromium is not installed (scripts/setup.sh installs it)"
else
  flags=(--headless --disable-gpu --disable-quic --no-first-run --disable-background-networking
         --disable-component-update --disable-sync --user-data-dir="$work/profile"
         --window-size=375,800 --virtual-time-budget=20000 --dump-dom)
  [ "$(id -u)" -ne 0 ] || flags+=(--no-sandbox)
  "$browser" "${flags[@]}" "file://$work/gallery/index.html" >"$work/dom.html" 2>"$work/chromium.log"
  python3 - "$work/dom.html" "$work/gallery/index.html" <<'PY' || fail "gallery page in the browser"
import re, sys
dom, page = open(sys.argv[1]).read(), open(sys.argv[2]).read()
check = re.search(r'<html[^>]*data-check="([^"]*)"', dom)
assert check, "the page's check did not run"
images = len(re.findall(r"<img ", page))
assert check.group(1) == f"ok {images} images", check.group(1)
width = re.search(r'data-width="(\d+) of (\d+)"', dom)
assert width and int(width.group(1)) <= int(width.group(2)), "wider than a phone: " + width.group(0)
PY
fi

python3 - "$zeltfx" "$work/gallery" <<'PY' || fail "gallery commands"
import html, os, re, shlex, shutil, subprocess, sys, tempfile
zeltfx, gallery = os.path.abspath(sys.argv[1]), sys.argv[2]
page = open(os.path.join(gallery, "index.html")).read()
bad = []
for attrs, text in re.findall(r"<pre class=cmd([^>]*)>(.*?)</pre>", page, re.S):
    if "data-random" in attrs:
        continue
    expect = html.unescape(re.search(r'data-expect="([^"]*)"', attrs).group(1))
    args = shlex.split(html.unescape(text))
    assert args[0] == "zeltfx"
    with tempfile.TemporaryDirectory() as d:
        for f in os.listdir(gallery):
            if "-in" in f:
                os.symlink(os.path.join(gallery, f), os.path.join(d, f))
        run = subprocess.run([zeltfx] + args[1:], cwd=d, capture_output=True, text=True)
        pairs = [p.split("=") for p in expect.split()]
        if "data-refused" in attrs:
            if run.returncode != 3 or any(os.path.exists(os.path.join(d, o)) for o, _ in pairs):
                bad.append(f"{text}: a refused scene gave {run.returncode}")
            continue
        if run.returncode != 0:
            bad.append(f"{text}: exit {run.returncode}: {run.stderr.strip()}")
            continue
        for out, picture in pairs:
            a = open(os.path.join(d, out), "rb").read()
            b = open(os.path.join(gallery, picture), "rb").read()
            if a != b:
                bad.append(f"{text}: {out} differs from {picture}")
assert not bad, "\n".join(bad[:5])
PY

if [ -n "$src" ]; then
  # The block after "## zeltfx", with the tool and the gallery of this test.
  sed -n '/^## zeltfx/,/^## /p' "$src/README.md" | sed -n '/^```sh$/,/^```$/p' | sed '1d;$d' |
    sed -e "s#^z=build/native/bin/zeltfx g=build/gallery#z=$zeltfx g=$work/gallery#" \
        -e "s#gallery build/gallery#gallery $work/gallery-again#" >"$work/readme.sh"
  grep -q "^z=$zeltfx" "$work/readme.sh" || fail "no zeltfx examples in the README"
  (cd "$work" && mkdir -p readme && cd readme && bash -e ../readme.sh >../readme.log 2>&1) ||
    fail "the README's zeltfx examples: $(tail -n 1 "$work/readme.log")"
fi

if [ $failures -eq 0 ]; then echo "1 passed, 0 failed"; else echo "0 passed, 1 failed"; exit 1; fi
