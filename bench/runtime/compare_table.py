#!/usr/bin/env python3
"""Prints the runtime benchmarks beside reference figures, with ratios and goals.

Usage: compare_table.py OURS.json REFERENCE.jsonl

OURS.json is bench_runtime's --benchmark_format=json output, possibly with several
repetitions; the fastest repetition of each benchmark counts, since interference on
a shared machine only ever adds time. REFERENCE.jsonl has one object per line,
{"name": ..., "ns_per_op": ...}, with the names bench_runtime uses; lines starting
with '#' and blank lines are skipped.

Exits 0 when every goal is met, 3 when one is missed or has no figures, and 2 on
unreadable input.
"""

import json
import sys

# Table order: sends first, then what changes or searches the class table.
ORDER = [
    "send_cached_instance",
    "send_class_method",
    "send_nil",
    "send_after_invalidation",
    "objc_getClass",
    "class_addMethod",
    "hook_many_subclasses",
    "hook_many_subclasses_resend",
    "baseline_plain_cache_send",
]

UNIT_NS = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}

# (operation, what it is compared with, largest allowed ratio). A class-method send
# runs the same code as an instance send, through the metaclass's cache, so the two
# differ only by measurement noise; 5% is allowed for that.
GOALS = [
    ("send_cached_instance", "reference", 0.6),
    ("send_nil", "reference", 0.2),
    ("send_class_method", "send_cached_instance", 1.05),
    ("objc_getClass", "reference", 1.0),
]


def fail(message):
    print(f"compare: {message}", file=sys.stderr)
    sys.exit(2)


def read_ours(path):
    try:
        with open(path) as f:
            report = json.load(f)
    except (OSError, ValueError) as e:
        fail(f"cannot read {path}: {e}")
    best = {}
    for run in report.get("benchmarks", []):
        if run.get("run_type", "iteration") != "iteration" or run.get("error_occurred"):
            continue
        name = run["name"].split("/")[0]
        unit = run.get("time_unit", "ns")
        if unit not in UNIT_NS:
            fail(f"unknown time unit {unit!r} for {name}")
        ns = float(run["real_time"]) * UNIT_NS[unit]
        best[name] = min(ns, best.get(name, ns))
    if not best:
        fail(f"{path} holds no benchmark results")
    return best


def read_reference(path):
    figures = {}
    try:
        with open(path) as f:
            lines = f.readlines()
    except OSError as e:
        fail(f"cannot read {path}: {e}")
    for number, line in enumerate(lines, 1):
        line = line.strip()
        if not line or line.startswith("#"):
            continue
        try:
            row = json.loads(line)
            name, ns = row["name"], float(row["ns_per_op"])
        except (ValueError, KeyError, TypeError) as e:
            fail(f"{path}:{number}: not a {{\"name\", \"ns_per_op\"}} line ({e})")
        if ns <= 0:
            fail(f"{path}:{number}: ns_per_op must be positive")
        figures[name] = min(ns, figures.get(name, ns))
    return figures


def fmt(ns):
    return "-" if ns is None else f"{ns:.2f}" if ns < 100 else f"{ns:.0f}"


def main():
    if len(sys.argv) != 3:
        fail("usage: compare_table.py OURS.json REFERENCE.jsonl")
    ours = read_ours(sys.argv[1])
    reference = read_reference(sys.argv[2])

    known = [n for n in ORDER if n in ours or n in reference]
    names = known + sorted(n for n in set(ours) | set(reference) if n not in ORDER)
    width = max(len(n) for n in names + ["operation"])
    print(f"{'operation':<{width}}  {'ours ns/op':>11}  {'ref ns/op':>10}  {'ours/ref':>8}")
    for name in names:
        a, b = ours.get(name), reference.get(name)
        ratio = f"{a / b:.2f}" if a is not None and b is not None else "-"
        print(f"{name:<{width}}  {fmt(a):>11}  {fmt(b):>10}  {ratio:>8}")

    print()
    missed = 0
    for name, against, limit in GOALS:
        a = ours.get(name)
        b = reference.get(name) if against == "reference" else ours.get(against)
        label = f"{name} <= {limit:g} x {against if against != 'reference' else 'reference ' + name}"
        if a is None or b is None:
            # A goal that cannot be judged is not met (e.g. the recorded reference
            # has no figure for it when gobjc is missing).
            print(f"goal {label}: no figures MISSED")
            missed += 1
            continue
        ratio = a / b
        met = ratio <= limit
        missed += not met
        print(f"goal {label}: {ratio:.2f} {'met' if met else 'MISSED'}")
    sys.exit(3 if missed else 0)


if __name__ == "__main__":
    main()
