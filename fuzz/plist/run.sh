#!/usr/bin/env bash
# A bounded fuzzing campaign on the property-list readers: builds fuzz_plist with
# clang in a build directory of its own, then runs it over the committed corpus and
# seeds. Fails on any crash, leak, sanitizer report, hang (1 s) or read slower than
# PLIST_FUZZ_SLOW_MS (10 ms by default, CPU time, measured by the target itself).
#
#   FUZZ_RUNS      executions (default 1000000)
#   FUZZ_BUILD_DIR build directory (default build-fuzz at the top of the tree)
#   FUZZ_SEED      libFuzzer's random seed (default 1, for a repeatable campaign)
#   FUZZ_MAX_LEN   longest input generated (default 4096 bytes, libFuzzer's own; the
#                  time bound is per input, and the worst time grows with its size)
set -euo pipefail

here=$(cd "$(dirname "$0")/../.." && pwd)
build=${FUZZ_BUILD_DIR:-$here/build-fuzz}
runs=${FUZZ_RUNS:-1000000}

if ! command -v clang++ >/dev/null; then
    echo "run.sh: clang++ is needed (Debian: clang, libclang-rt-dev)" >&2
    exit 1
fi

CC=clang CXX=clang++ cmake -S "$here" -B "$build" -G Ninja -DVANTRIC_BENCHMARKS=OFF -DVANTRIC_FUZZ=ON >/dev/null
cmake --build "$build" --target fuzz_plist

# New inputs go to a working corpus in the build directory; the committed ones are
# only read.
work="$build/fuzz/plist/corpus"
mkdir -p "$work"
log="$build/fuzz/plist/campaign.log"
set +e
PLIST_FUZZ_SLOWEST="$build/fuzz/plist/slowest-input" "$build/fuzz/plist/fuzz_plist" "$work" \
    "$here/fuzz/plist/seeds" "$here/tests/plist/corpus/valid" "$here/tests/plist/corpus/crashers" \
    -runs="$runs" -seed="${FUZZ_SEED:-1}" -max_len="${FUZZ_MAX_LEN:-4096}" \
    -timeout=1 -rss_limit_mb=2048 -detect_leaks=1 \
    -dict="$here/fuzz/plist/plist.dict" -print_final_stats=1 \
    -artifact_prefix="$build/fuzz/plist/" 2>&1 | tee "$log" | grep -E "^#[0-9]+ +(INITED|DONE)|stat::|fuzz_plist:|ERROR|SUMMARY|==[0-9]+=="
status=${PIPESTATUS[0]}
set -e
if [ "$status" -ne 0 ]; then
    echo "run.sh: the campaign failed (status $status); see $log and the artifact in $build/fuzz/plist/" >&2
    exit "$status"
fi
echo "run.sh: campaign passed; log in $log, slowest input in $build/fuzz/plist/slowest-input"
