#!/usr/bin/env bash
# Runs every benchmark and prints each speed goal with its ratio and whether it is
# met, so that the figures can be rerun by anyone:
#
#   bench/report.sh [build-dir]
#
# build-dir defaults to ./build-release under the repository, configured as a
# Release build when it does not exist yet (timings need Release or RelWithDebInfo).
# The runtime's goals, objc_getClass against the GNU Objective-C runtime among them,
# come from bench/runtime/compare.sh in the same command; the others from
# bench_product, bench_plist, bench_render and bench_serve (report.py names them);
# the boot and demo benchmarks are printed alongside. JOBS=N caps the compile jobs. REPETITIONS (default 5) sets how often each
# benchmark runs: the runs are interleaved in random order and the fastest counts,
# since a shared machine's slow spells only ever add time. The load average is
# printed before and after: compare figures of runs at a like load.
# Exit status: 0 every goal met, 3 a goal missed, other values errors.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
build=${1:-$root/build-release}
repetitions=${REPETITIONS:-5}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

script=report
. "$here/timing_build.sh"
prepare_timing_build Release
quietly cmake --build "$build" --target bench_product bench_plist bench_render bench_serve bench_springboard bench_sim

echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
run() {
  local name=$1; shift
  "$@" --benchmark_format=json >"$work/$name.json" 2>"$work/$name.log" || {
    cat "$work/$name.log" >&2
    echo "report: $name failed" >&2
    exit 2
  }
}
interleaved=(--benchmark_repetitions="$repetitions" --benchmark_enable_random_interleaving=true)
run product "$build/bench/product/bench_product" "${interleaved[@]}" --benchmark_min_time=0.2
run plist "$build/bench/plist/bench_plist" "${interleaved[@]}" --benchmark_min_time=0.2
run render "$build/bench/render/bench_render" "${interleaved[@]}" --benchmark_min_time=0.2
run serve "$build/bench/sim/bench_serve" "${interleaved[@]}" --benchmark_min_time=0.2
run springboard "$build/bench/springboard/bench_springboard"
run sim "$build/bench/sim/bench_sim"

status=0
python3 "$here/report.py" "$work"/{product,plist,render,serve,springboard,sim}.json || status=$?
[ "$status" -eq 0 ] || [ "$status" -eq 3 ] || exit "$status"

echo
runtime=0
REPETITIONS=$repetitions "$here/runtime/compare.sh" "$build" || runtime=$?
[ "$runtime" -eq 0 ] || [ "$runtime" -eq 3 ] || exit "$runtime"
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
[ "$status" -eq 0 ] && [ "$runtime" -eq 0 ] || exit 3
