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
#   FUZZ_JOBS      campaigns run in parallel (libFuzzer's -jobs, default 1), each of
#                  FUZZ_RUNS executions with its own seed after the first
#   FUZZ_WORKERS   processes at once for them (-workers, default the smaller of
#                  FUZZ_JOBS and half the cores)
#
# Other arguments go to libFuzzer as they are (`run.sh -jobs=4 -workers=2` also
# works), except those that would loosen the bounds above (-timeout, -rss_limit_mb,
# -malloc_limit_mb, -detect_leaks), which are refused.
set -euo pipefail

here=$(cd "$(dirname "$0")/../.." && pwd)
build=${FUZZ_BUILD_DIR:-$here/build-fuzz}
runs=${FUZZ_RUNS:-1000000}
jobs=${FUZZ_JOBS:-1}
for arg in "$@"; do
    case "$arg" in
        -timeout=*|-rss_limit_mb=*|-malloc_limit_mb=*|-detect_leaks=*)
            echo "run.sh: $arg would loosen the campaign's bounds; refused" >&2
            exit 2 ;;
        -jobs=*) jobs=${arg#-jobs=} ;;
        -*) ;;
        *) echo "run.sh: unexpected argument \"$arg\" (libFuzzer flags are -name=value)" >&2
           exit 2 ;;
    esac
done
if ! [[ "$jobs" =~ ^[1-9][0-9]*$ ]]; then
    echo "run.sh: FUZZ_JOBS / -jobs takes a whole number from 1, not \"$jobs\"" >&2
    exit 2
fi
cores=$(nproc 2>/dev/null || echo 2)
half=$(( cores / 2 > 0 ? cores / 2 : 1 ))
workers=${FUZZ_WORKERS:-$(( jobs < half ? jobs : half ))}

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
out="$build/fuzz/plist"
# Several jobs write a log each (fuzz-N.log, in the folder libFuzzer runs in); the
# slowest input is then each job's to print, not one file's to hold.
rm -f "$out"/fuzz-*.log
# libFuzzer goes into its job mode with any -jobs, even 1, so one job asks for none.
slowest=()
parallel=()
if [ "$jobs" -eq 1 ]; then slowest=(PLIST_FUZZ_SLOWEST="$out/slowest-input"); else parallel=(-jobs="$jobs" -workers="$workers"); fi
set +e
(cd "$out" && env "${slowest[@]}" "$out/fuzz_plist" "$work" \
    "$here/fuzz/plist/seeds" "$here/tests/plist/corpus/valid" "$here/tests/plist/corpus/crashers" \
    -runs="$runs" -seed="${FUZZ_SEED:-1}" -max_len="${FUZZ_MAX_LEN:-4096}" \
    "${parallel[@]}" "$@" \
    -timeout=1 -rss_limit_mb=2048 -detect_leaks=1 \
    -dict="$here/fuzz/plist/plist.dict" -print_final_stats=1 \
    -artifact_prefix="$out/") 2>&1 | tee "$log" | grep -E "^#[0-9]+ +(INITED|DONE)|stat::|fuzz_plist:|ERROR|SUMMARY|==[0-9]+=="
status=${PIPESTATUS[0]}
set -e
if [ "$jobs" -gt 1 ]; then
    # A job that failed says so in its own log, whatever the parent's status.
    grep -hE "fuzz_plist:|ERROR|SUMMARY|stat::" "$out"/fuzz-*.log
    if grep -qE "fuzz_plist: a read took|ERROR: |SUMMARY: |Test unit written|^==[0-9]+== ?ERROR" "$out"/fuzz-*.log; then
        [ "$status" -ne 0 ] || status=1
    fi
fi
if [ "$status" -ne 0 ]; then
    echo "run.sh: the campaign failed (status $status); see $log, $out/fuzz-*.log and the artifact in $out/" >&2
    exit "$status"
fi
if [ "$jobs" -eq 1 ]; then
    echo "run.sh: campaign passed; log in $log, slowest input in $out/slowest-input"
else
    echo "run.sh: $jobs campaigns passed; logs in $out/fuzz-*.log"
fi
