#!/usr/bin/env python3
"""Prints every benchmark's fastest repetition and each speed goal with its ratio.

Usage: report.py OUT.json [OUT.json ...]

Each OUT.json is one Google Benchmark program's --benchmark_format=json output,
with any number of repetitions; the fastest repetition of each benchmark counts,
since interference on a shared machine only ever adds time. Benchmarks are known by
their full names (with their arguments, e.g. notify_update_layers/32).

Exits 0 when every goal is met, 3 when one is missed or its figures are missing,
and 2 on unreadable input.
"""

import json
import sys

UNIT_NS = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}

# (goal, what is measured, what it is compared with, largest allowed ratio). A
# comparison with None is a budget in nanoseconds. The names are the benchmarks'
# own: bench_product's, bench_plist's, and bench_render's real product screen
# (product_screen) beside the plain cairo frame of its rectangles
# (plain_cairo_frame), that screen while a window is dragged or stretched, the same
# screen with extreme geometry added, and bench_serve's frame of the live page at
# scale 2 (the argument is twice the scale).
GOALS = [
    ("P2 scaled layout pass <= 1.25 x libplist read", "layout_pass/scaled", "libplist_read", 1.25),
    ("P2 resized layout pass <= 1.25 x libplist read", "layout_pass/resized", "libplist_read", 1.25),
    ("P3 stretch movement turn <= 1.5 x layout pass", "stretch_step", "layout_pass/scaled", 1.5),
    ("P4 32-window broadcast <= 50 x libplist read", "notify_update_layers/32", "libplist_read", 50.0),
    ("P6 product screen <= 1.5 x plain cairo frame", "product_screen", "plain_cairo_frame", 1.5),
    ("P6 one live frame within 8 ms", "product_screen", None, 8e6),
    ("P6 live frame, a window dragged, within 8 ms", "product_screen_dragged", None, 8e6),
    ("P6 live frame, a window stretched, within 8 ms", "product_screen_stretched", None, 8e6),
    ("P6 served frame (drawn and JPEG-encoded) within 8 ms", "BM_ServedFrame/scale_x2:4", None, 8e6),
    ("huge-geometry screen within 8 ms", "huge_geometry_screen", None, 8e6),
] + [
    (f"P8 {name} read <= 1.15 x libplist read", f"read_file/{name}", f"libplist_read/{name}", 1.15)
    for name in ("scale_modes_xml", "scale_modes_binary", "theme_xml", "theme_binary")
]


def fail(message):
    print(f"report: {message}", file=sys.stderr)
    sys.exit(2)


def fastest(paths):
    best = {}
    for path in paths:
        try:
            with open(path) as f:
                report = json.load(f)
        except (OSError, ValueError) as e:
            fail(f"cannot read {path}: {e}")
        for run in report.get("benchmarks", []):
            if run.get("run_type", "iteration") != "iteration" or run.get("error_occurred"):
                continue
            name = run.get("run_name", run["name"])
            unit = run.get("time_unit", "ns")
            if unit not in UNIT_NS:
                fail(f"unknown time unit {unit!r} for {name} in {path}")
            ns = float(run["real_time"]) * UNIT_NS[unit]
            best[name] = min(ns, best.get(name, ns))
    return best


def shown(ns):
    for unit, scale in (("s", 1e9), ("ms", 1e6), ("us", 1e3)):
        if ns >= scale:
            return f"{ns / scale:.3g} {unit}"
    return f"{ns:.3g} ns"


def main():
    if len(sys.argv) < 2:
        fail("usage: report.py OUT.json [OUT.json ...]")
    best = fastest(sys.argv[1:])
    width = max([len(n) for n in best] + [len("benchmark")])
    print(f"{'benchmark':<{width}}  fastest")
    for name in sorted(best):
        print(f"{name:<{width}}  {shown(best[name])}")
    print()
    missed = 0
    for label, measured, against, limit in GOALS:
        a = best.get(measured)
        b = best.get(against) if against else limit
        if a is None or b is None:
            print(f"{label}: no figures ({measured}{', ' + against if against else ''}) MISSED")
            missed += 1
            continue
        if against:
            ratio = a / b
            met = ratio <= limit
            print(f"{label}: {ratio:.2f} ({shown(a)} / {shown(b)}) {'met' if met else 'MISSED'}")
        else:
            met = a <= limit
            print(f"{label}: {shown(a)} {'met' if met else 'MISSED'}")
        missed += not met
    sys.exit(3 if missed else 0)


if __name__ == "__main__":
    main()
