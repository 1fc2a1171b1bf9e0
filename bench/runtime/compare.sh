#!/usr/bin/env bash
# Runs the runtime benchmarks and prints them beside reference figures, with the
# ratio ours / reference per operation and whether each goal is met.
#
#   bench/runtime/compare.sh [build-dir] [reference]
#
# build-dir defaults to ./build under the repository; it is configured (RelWithDebInfo
# unless it already has a build type) and bench_runtime is built when missing or out
# of date. reference is a JSON-lines file of {"name", "ns_per_op"} figures, or an
# executable that prints such lines. By default it is gnu_runtime_bench.m beside
# this script, built with Debian's gobjc against the GNU Objective-C runtime and
# run in the same command; without gobjc, the figures in reference_ns.jsonl. REPETITIONS (default 10) sets how often each benchmark runs; the runs are
# interleaved in random order and the fastest counts, since a shared machine's
# slow spells last seconds and only ever add time.
# Exit status: 0 goals met, 3 a goal missed, other values errors.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-$root/build}
reference=${2:-}
repetitions=${REPETITIONS:-10}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

script=compare
. "$here/../timing_build.sh"
prepare_timing_build RelWithDebInfo
quietly cmake --build "$build" --target bench_runtime

if [ -z "$reference" ]; then
  if echo 'int main(void){return 0;}' | gcc -x objective-c - -lobjc -o "$work/probe" 2>/dev/null; then
    quietly gcc -O2 -std=gnu11 -x objective-c "$here/gnu_runtime_bench.m" -lobjc -o "$build/gnu_runtime_bench"
    reference=$build/gnu_runtime_bench
  else
    echo "compare: gobjc not installed (apt-get install gobjc); using recorded figures" >&2
    reference=$here/reference_ns.jsonl
  fi
fi

if [ -x "$reference" ] && [ ! -d "$reference" ]; then
  "$reference" >"$work/reference.jsonl"
elif [ -f "$reference" ]; then
  cp "$reference" "$work/reference.jsonl"
else
  echo "compare: no reference figures at $reference" >&2
  exit 2
fi

# One CPU for the whole run keeps the figures from moving between cores.
pin=()
if command -v taskset >/dev/null; then
  pin=(taskset -c "$(($(nproc) - 1))")
fi
"${pin[@]}" "$build/bench/runtime/bench_runtime" --benchmark_format=json \
  --benchmark_repetitions="$repetitions" --benchmark_min_time=0.05 \
  --benchmark_enable_random_interleaving=true >"$work/ours.json"

python3 "$here/compare_table.py" "$work/ours.json" "$work/reference.jsonl"
