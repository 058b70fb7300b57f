#!/usr/bin/env python3
"""Summary of the benchmark: per export, ns per pixel (µs per call for the
outlines), the ratio to memcpy of the same bytes, the ratio to its peer, and
whether its target is met; the DLL's figures (timed under wine) beside the
native ones.

  bench/summary.py                      # run both programs, then summarise
  bench/summary.py --native-json n.json --dll-json d.json
  bench/summary.py --repetitions 7 --min-time 0.2 --filter BitmapBLT
  bench/summary.py --scalar               # also the scalar build's exports

Regime, for every export and every reference alike: warm, in one process.
Each timed call starts from the same pixels, the bitmaps it uses read
through just before it, outside the timing (bench/cases.h). An export and
its reference count the same pixels, those the export can change; the
ripple circle is counted over its disc, its peer over the disc's box.
The whole-bitmap exports are also timed at 3840 × 2160 and judged against
their own ns/px at 1920 × 1080. The two sizes are not the same regime for
memory: a 1920 × 1080 bitmap (8.3 MB, source and destination together at
most 17 MB) stays in a last-level cache of 32 MB between the warm calls,
while a 3840 × 2160 one (33 MB) streams from memory, so memcpy itself slows
down by its own ratio (about 1.8 to 2.5 here). The scaling table prints that
ratio and each export's ratio over it (×mcpy, the memory-bound floor), and
names the misses that scale no worse than memcpy. A filtered run lists the
targets it could not judge; progress goes to stderr.

The machine is shared and noisy: every figure is the median of the
repetitions, the repetitions of all cases are interleaved over the run, and
ratios are taken within one run (the DLL's memcpy ratio against the DLL
program's own memcpy; its peer ratios against the native run's peers, since
the peer libraries are native only). The two programs take turns over a few
rounds, so that the DLL's figures and those peers share a span of time.
"""
import argparse
import json
import os
import re
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

BLEND_PEERS = {
    0: "pixman:OVER", 1: "pixman:ADD", 2: "pixman:MULTIPLY", 3: "pixman:MULTIPLY",
    4: "pixman:SCREEN", 5: "pixman:OVERLAY", 6: "pixman:SOFT_LIGHT",
    7: "pixman:COLOR_DODGE", 8: "pixman:COLOR_BURN", 9: "pixman:MULTIPLY",
    10: "pixman:MULTIPLY", 11: "pixman:DIFFERENCE", 12: "pixman:MULTIPLY",
}
BLEND_NAMES = ["normal", "add", "subtract", "multiply", "screen", "multiply-or-screen",
               "soft light", "colour dodge", "colour burn", "linear burn", "divide",
               "difference", "dissolve"]
TRANSFER_NAMES = ["over", "replace", "atop", "behind"]


# Blend modes whose limit is tighter than 1.0 × their peer.
BLEND_LIMITS = {6: 0.15, 7: 0.15, 8: 0.15, 3: 0.25, 5: 0.25, 10: 0.3, 12: 0.3}
# Kernels whose limit is tighter than 1.0 × cv::filter2D of the same size.
FILTER_LIMITS = {"binomial5x5": 0.5, "binomial9x9": 0.3}
SCALING_LIMIT = 1.5


def is_export(case):
    return case.startswith(("Bitmap", "Monochrome"))


def target(case):
    """(reference, limit) of a case: the reference is a case name of the same
    run ('memcpy', a peer, or an export case); the target is time per pixel
    (per call for outlines) at most limit × the reference's."""
    export = case.split("/")[0]
    if export in ("BitmapRGBAInvert", "BitmapToGrayscale", "Monochrome", "BitmapColor6Bit",
                  "BitmapRGBABust"):
        return "memcpy", 2.0
    if export in ("BitmapColorBrightness", "BitmapColorContrast", "BitmapColorSaturation",
                  "BitmapTint", "BitmapColorize", "BitmapRGBASepia", "BitmapRGBACarmim"):
        return "cv:convertTo", 1.0
    if case == "BitmapBLT/split-half":
        return None, None  # the split's reference, not a target of its own
    m = re.match(r"BitmapBLT/((narrow|sprite):[^/]+)/", case)
    if m:
        return "pixman:OVER_solid_mask/" + m.group(1), 1.0
    if export in ("BitmapBLT", "BitmapTransferBLT"):
        return "pixman:OVER_solid_mask", 1.0
    if export == "BitmapSimpleBLT":
        return "pixman:SRC", 1.2
    if export in ("BitmapClearRect", "BitmapFillRect"):
        return "pixman:fill", 1.2
    if export == "BitmapBlendBLT":
        mode = int(re.search(r"mode:(\d+)", case).group(1))
        return BLEND_PEERS[mode], BLEND_LIMITS.get(mode, 1.0)
    if export == "BitmapFilter":
        kernel = case.split("/", 1)[1]
        k = re.search(r"(\d+x\d+)", kernel).group(1)
        return "cv:filter2D_" + k, FILTER_LIMITS.get(kernel, 1.0)
    if export == "BitmapFilter33":
        return "cv:filter2D_3x3", 1.0
    if export == "BitmapFilter34":
        return "pixman:projective_nearest/" + case.split("/")[1], 1.0
    if export == "BitmapPixelize":
        return "cv:mosaic_8x8", 0.5
    if export == "BitmapRippleCircle":
        # The export is counted over its disc, the peer over the disc's box.
        return "cv:convertTo_box401", 1.0
    if export == "BitmapTransitionIN":
        return "cv:convertTo", 1.0
    if export in ("BitmapDrawCircle", "BitmapDrawEllipse"):
        t = re.search(r"thickness:(\d+)", case).group(1)
        return ("cv:circle" if export == "BitmapDrawCircle" else "cv:ellipse") + \
            "/thickness:" + t, 1.0
    if export == "BitmapSplit":
        # A transfer of the same pixels: the half rectangle the split moves.
        return "BitmapBLT/split-half", 1.2
    if export == "BitmapTilemap":
        return "BitmapBLT/opacity:255", 1.2
    if export == "BitmapRipple":
        return "BitmapBLT/opacity:255", 1.2 if case.endswith("rows") else 2.0
    return None, None


def label(case):
    m = re.match(r"BitmapBlendBLT/mode:(\d+)/(.*)", case)
    if m:
        return "BitmapBlendBLT/%s/%s" % (BLEND_NAMES[int(m.group(1))], m.group(2))
    m = re.match(r"BitmapTransferBLT/mode:(\d+)/(.*)", case)
    if m:
        return "BitmapTransferBLT/%s/%s" % (TRANSFER_NAMES[int(m.group(1))], m.group(2))
    return case


def load(data):
    """{size: {case: (time_us, pixels, per_call)}} from benchmark JSON; a case
    met in several rounds takes the median of its rounds' medians."""
    times = {}
    out = {}
    # Cases in the order the benchmark registers them (its repetitions come
    # in random order); the DLL program's are in that order already.
    order = lambda b: (b.get("family_index", 0), b.get("per_family_instance_index", 0))
    for b in sorted(data["benchmarks"], key=order):
        if b.get("aggregate_name", "median") != "median":
            continue
        if b.get("run_type") == "iteration" and "aggregate_name" not in b:
            pass
        name = b.get("run_name", b["name"])
        name = re.sub(r"/manual_time$", "", name)
        case, size = name.rsplit("/", 1)
        scale = {"ns": 1e-3, "us": 1.0, "ms": 1e3, "s": 1e6}[b.get("time_unit", "us")]
        times.setdefault((size, case), []).append(b["real_time"] * scale)
        t = sorted(times[(size, case)])
        mid = len(t) // 2
        median = t[mid] if len(t) % 2 else (t[mid - 1] + t[mid]) / 2
        out.setdefault(size, {})[case] = (median, float(b.get("pixels", 0)), bool(b.get("per_call", 0)))
    return out


def run_share(run, args, rounds):
    """One round of `run`: its share of the repetitions."""
    share = argparse.Namespace(**vars(args))
    share.repetitions = max(1, -(-args.repetitions // rounds))
    return run(share)


def merge(data, more):
    """The benchmarks of two runs in one JSON (None where a run is missing)."""
    if data is None or more is None:
        return more if data is None else data
    data["benchmarks"] += more["benchmarks"]
    return data


def native_exe(args):
    return args.bench or os.path.join(ROOT, "build/native/bin/zelt_bench")


def run_native(args):
    exe = native_exe(args)
    # Repetitions in random order over all cases: a case and its reference
    # are sampled over the same span of the run, not minutes apart.
    cmd = [exe, "--benchmark_format=json", "--benchmark_repetitions=%d" % args.repetitions,
           "--benchmark_report_aggregates_only=true",
           "--benchmark_enable_random_interleaving=true",
           "--benchmark_min_time=%g" % args.min_time]
    if args.filter:
        cmd.append("--benchmark_filter=" + args.filter)
    print("running", " ".join(cmd), file=sys.stderr)
    return json.loads(subprocess.run(cmd, check=True, stdout=subprocess.PIPE).stdout)


def native_case_names(args):
    """{size: [case, ...]} of every case the native benchmark has, or None."""
    exe = native_exe(args)
    if not os.path.exists(exe):
        return None
    out = subprocess.run([exe, "--benchmark_list_tests=true"], check=True,
                         stdout=subprocess.PIPE, text=True).stdout
    names = {}
    for line in out.split():
        case, size = re.sub(r"/manual_time$", "", line).rsplit("/", 1)
        names.setdefault(size, []).append(case)
    return names


def run_scalar(args):
    exe = os.path.join(ROOT, "build/scalar/bin/zelt_bench")
    if not os.path.exists(exe):
        print("no %s: build the scalar preset for the scalar column" % exe, file=sys.stderr)
        return None
    regex = "^(Bitmap|Monochrome)"
    if args.filter:
        regex = "(?=%s)(%s)" % (regex, args.filter)
    cmd = [exe, "--benchmark_format=json", "--benchmark_repetitions=%d" % args.repetitions,
           "--benchmark_report_aggregates_only=true",
           "--benchmark_min_time=%g" % args.min_time, "--benchmark_filter=" + regex]
    print("running", " ".join(cmd), file=sys.stderr)
    return json.loads(subprocess.run(cmd, check=True, stdout=subprocess.PIPE).stdout)


def run_dll(args):
    exe = args.dll or os.path.join(ROOT, "build/win32/bin/zelt_dll_timing.exe")
    if not os.path.exists(exe):
        print("no %s: build the win32 preset for the DLL's figures" % exe, file=sys.stderr)
        return None
    env = dict(os.environ)
    env.setdefault("WINEPREFIX", os.path.join(ROOT, "build/win32/wineprefix"))
    env.setdefault("WINEDEBUG", "-all")
    cmd = ["wine", exe, "--repetitions=%d" % args.repetitions, "--min_time=%g" % args.min_time]
    if args.filter:
        cmd.append("--filter=" + args.filter)
    print("running", " ".join(cmd), file=sys.stderr)
    out = subprocess.run(cmd, check=True, stdout=subprocess.PIPE, env=env,
                         cwd=os.path.dirname(exe)).stdout
    return json.loads(out)


def per_unit(entry):
    """ns per pixel, or µs per call for an outline."""
    t, pixels, per_call = entry
    return t if per_call else t * 1e3 / pixels


def ratio(results, case, ref, peers=None):
    if case not in results or ref is None:
        return None
    pool = results if ref in results else (peers or {})
    if ref not in pool:
        return None
    return per_unit(results[case]) / per_unit(pool[ref])


def fmt(v, spec="%.2f"):
    return "-" if v is None else spec % v


def unit(entry):
    if entry is None:
        return "-"
    return "%.1fus" % per_unit(entry) if entry[2] else "%.3f" % per_unit(entry)


MARK = {None: "-", True: "yes", False: "NO"}


def size_key(size):
    return [int(x) for x in size.split("x")]


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--native-json")
    p.add_argument("--dll-json")
    p.add_argument("--bench", help="path of zelt_bench")
    p.add_argument("--dll", help="path of zelt_dll_timing.exe")
    p.add_argument("--no-dll", action="store_true")
    p.add_argument("--scalar", action="store_true",
                   help="also time the scalar build (build/scalar) and show its figures")
    p.add_argument("--scalar-json")
    p.add_argument("--repetitions", type=int, default=5)
    p.add_argument("--rounds", type=int, default=3,
                   help="turns the native and the DLL programs take, sharing the repetitions")
    p.add_argument("--min-time", type=float, default=0.1)
    p.add_argument("--filter", default="")
    p.add_argument("--save", help="directory to keep the JSON of the runs in")
    p.add_argument("--size", default="1920x1080", help="size the targets are judged at")
    p.add_argument("--scaling-size", default="3840x2160",
                   help="size whose figures are judged against their own at --size")
    args = p.parse_args()

    # The native and the DLL programs take turns, a share of the repetitions
    # each round, so that the DLL's figures and the native peers they are
    # compared with come from the same span of time.
    native_raw, dll_raw = None, None
    if args.native_json:
        native_raw = json.load(open(args.native_json))
    if args.dll_json:
        dll_raw = json.load(open(args.dll_json))
    want_dll = not args.no_dll and not args.dll_json
    rounds = args.rounds if want_dll and not args.native_json else 1
    started = time.monotonic()
    steps = rounds * ((not args.native_json) + want_dll)
    step = 0

    def progress(what):
        elapsed = time.monotonic() - started
        left = "" if step == 0 else ", about %.0f min left" % (elapsed / step * (steps - step) / 60)
        print("summary: %s (step %d of %d, %.0f min so far%s)" %
              (what, step + 1, steps, elapsed / 60, left), file=sys.stderr)

    for r in range(rounds):
        if not args.native_json:
            progress("round %d of %d, native" % (r + 1, rounds))
            native_raw = merge(native_raw, run_share(run_native, args, rounds))
            step += 1
        if want_dll:
            progress("round %d of %d, DLL" % (r + 1, rounds))
            dll_raw = merge(dll_raw, run_share(run_dll, args, rounds))
            step += 1
    scalar_raw = None
    if args.scalar_json:
        scalar_raw = json.load(open(args.scalar_json))
    elif args.scalar:
        scalar_raw = run_scalar(args)
    if args.save:
        os.makedirs(args.save, exist_ok=True)
        if scalar_raw:
            json.dump(scalar_raw, open(os.path.join(args.save, "scalar.json"), "w"), indent=1)
        json.dump(native_raw, open(os.path.join(args.save, "native.json"), "w"), indent=1)
        if dll_raw:
            json.dump(dll_raw, open(os.path.join(args.save, "dll.json"), "w"), indent=1)
    native = load(native_raw)
    dll = load(dll_raw) if dll_raw else {}
    scalar = load(scalar_raw) if scalar_raw else {}

    # Every case with a target, whether this run timed it or not.
    names = native_case_names(args) or {s: list(n) for s, n in native.items()}
    with_target = [c for c in names.get(args.size, []) if is_export(c) and target(c)[0]]
    scaled = [c for c in names.get(args.scaling_size, []) if is_export(c)]
    judged = {"native": set(), "DLL": set(), "at floor": set()}
    missed = []

    for size in sorted(native, key=size_key):
        n = native[size]
        d = dll.get(size, {})
        sc = scalar.get(size, {})
        if size == args.scaling_size:
            report_scaling(size, n, d, native.get(args.size, {}), dll.get(args.size, {}),
                           args, judged, missed)
            continue
        judging = size == args.size
        print("\n== %s%s" % (size, "  (targets judged here)" if judging else ""))
        head = "%-46s %9s %7s %-34s %7s %6s %5s | %9s %7s %7s %5s" % (
            "export case", "ns/px", "×mcpy", "peer", "×peer", "target", "met",
            "DLL", "×mcpy", "×peer", "met")
        if sc:
            head += " | %9s %7s" % ("scalar", "speedup")
        print(head)
        print("-" * len(head))
        for case in n:
            if not is_export(case):
                continue
            ref, limit = target(case)
            t = n[case]
            r_mem = None if t[2] else ratio(n, case, "memcpy")
            r_peer = ratio(n, case, ref)
            ok = None if r_peer is None or limit is None else r_peer <= limit
            dt = d.get(case)
            d_mem = None if dt is None or dt[2] else ratio(d, case, "memcpy")
            d_peer = ratio(d, case, ref, peers=n) if dt is not None else None
            d_ok = None if d_peer is None or limit is None else d_peer <= limit
            line = "%-46s %9s %7s %-34s %7s %6s %5s | %9s %7s %7s %5s" % (
                label(case)[:46], unit(t), fmt(r_mem), (ref or "-")[:34], fmt(r_peer),
                limit_text(limit), MARK[ok] if judging else "",
                unit(dt), fmt(d_mem), fmt(d_peer), MARK[d_ok] if judging else "")
            if sc:
                st = sc.get(case)
                speed = None if st is None else per_unit(st) / per_unit(t)
                line += " | %9s %7s" % (unit(st), fmt(speed, "%.1f×"))
            print(line)
            if judging:
                note_verdicts(size, case, ok, d_ok, judged, missed)
        print_anchors(n)
        if "memcpy" in d:
            print("DLL memcpy: %s ns/px, repeated %s ns/px" % (unit(d["memcpy"]),
                                                               unit(d.get("memcpy/repeated"))))

    print("\ntargets missed:%s" % ("" if missed else " none"))
    for build in ("native", "DLL"):
        parts = []
        for size, cases in ((args.size, with_target), (args.scaling_size, scaled)):
            mine = [c for b, s, c in missed if b == build and s == size]
            if mine:
                parts.append("at %s: %s" % (size, grouped(mine, cases)))
            floor = [c for c in mine if (build, size, c) in judged["at floor"]]
            if floor:
                parts.append("of these at the memory floor (scaling no worse than memcpy): %s"
                             % grouped(floor, cases))
        if parts:
            print("  %s, %s" % (build, "; ".join(parts)))
    # What a filtered run, a run without the DLL or a missing reference
    # leaves open is said, not counted as met.
    for build, has_run in (("native", True), ("DLL", bool(dll))):
        parts = []
        for size, cases in ((args.size, with_target), (args.scaling_size, scaled)):
            left = [c for c in cases if (size, c) not in judged[build]]
            if left:
                parts.append("at %s: %s" % (size, grouped(left, cases)))
        if not parts:
            continue
        if not has_run:
            print("not judged on the DLL: no DLL run")
        else:
            print("not judged, %s, %s" % (build, "; ".join(parts)))


def grouped(left, cases):
    """The cases of `left` by export: 'BitmapBLT (all 16)' where every case of
    the export is in it, else the export with its cases."""
    out = []
    for export in dict.fromkeys(c.split("/")[0] for c in left):
        mine = [c for c in left if c.split("/")[0] == export]
        total = sum(1 for c in cases if c.split("/")[0] == export)
        if len(mine) == total and total > 1:
            out.append("%s (all %d)" % (export, total))
        else:
            out.append(", ".join(label(c) for c in mine))
    return ", ".join(out)


def limit_text(limit):
    return "-" if limit is None else "≤" + ("%.1f" % limit if limit * 10 == int(limit * 10) else "%.2f" % limit)


def report_scaling(size, n, d, n_base, d_base, args, judged, missed):
    """The whole-bitmap exports at the scaling size against their own ns/px
    at the judged size. Beside each ratio, that ratio over memcpy's own
    (memcpy at the scaling size over memcpy at the judged size, same build,
    same run): the memory-bound floor. A bitmap at the judged size stays in
    the last-level cache between calls while one at the scaling size streams
    from memory, so memcpy itself slows down by about its ratio; an export at
    or below ×mcpy 1.0 scales no worse than memcpy. The target is judged on
    the plain ratio all the same; a miss at the floor is marked so."""
    floor = scaling_ratio(n, n_base, "memcpy")
    d_floor = scaling_ratio(d, d_base, "memcpy")
    print("\n== %s  (scaling: ns/px against the same case at %s, target ≤%.1f; "
          "memcpy scales %s native, %s DLL)" %
          (size, args.size, SCALING_LIMIT, fmt(floor), fmt(d_floor)))
    head = "%-46s %9s %9s %7s %7s %5s | %9s %9s %7s %7s %5s" % (
        "export case", "ns/px", args.size, "×", "×mcpy", "met",
        "DLL", args.size, "×", "×mcpy", "met")
    print(head)
    print("-" * len(head))
    for case in n:
        if not is_export(case):
            continue
        r = scaling_ratio(n, n_base, case)
        dr = scaling_ratio(d, d_base, case)
        ok = None if r is None else r <= SCALING_LIMIT
        d_ok = None if dr is None else dr <= SCALING_LIMIT
        print("%-46s %9s %9s %7s %7s %5s | %9s %9s %7s %7s %5s" % (
            label(case)[:46], unit(n[case]), unit(n_base.get(case)), fmt(r),
            fmt(over(r, floor)), verdict_text(ok, r, floor),
            unit(d.get(case)), unit(d_base.get(case)), fmt(dr),
            fmt(over(dr, d_floor)), verdict_text(d_ok, dr, d_floor)))
        note_verdicts(size, case, ok, d_ok, judged, missed)
        for build, verdict, x, f in (("native", ok, r, floor), ("DLL", d_ok, dr, d_floor)):
            if verdict is False and at_floor(x, f):
                judged["at floor"].add((build, size, case))
    print_anchors(n)
    print("met: 'floor' is a miss whose ratio is at most memcpy's (×mcpy ≤ 1.00)")


def scaling_ratio(results, base, case):
    """ns/px of `case` in `results` over its ns/px in `base`, or None."""
    if case not in results or case not in base:
        return None
    return per_unit(results[case]) / per_unit(base[case])


def over(r, floor):
    return None if r is None or floor is None else r / floor


def at_floor(r, floor):
    return r is not None and floor is not None and r <= floor


def verdict_text(ok, r, floor):
    if ok is False and at_floor(r, floor):
        return "floor"
    return MARK[ok]


def note_verdicts(size, case, ok, d_ok, judged, missed):
    """Notes which builds judged a case and which missed its target."""
    for build, verdict in (("native", ok), ("DLL", d_ok)):
        if verdict is not None:
            judged[build].add((size, case))
        if verdict is False:
            missed.append((build, size, case))


def print_anchors(results):
    anchors = [c for c in results if not is_export(c)]
    print("anchors: " + ", ".join("%s %s" % (c, unit(results[c]) + ("" if results[c][2] else " ns/px"))
                                  for c in anchors))


if __name__ == "__main__":
    main()
