#!/usr/bin/env bash
# Builds with warnings as errors and runs every test. With --sanitize, builds a
# separate AddressSanitizer + UndefinedBehaviorSanitizer tree and runs the tests there.
# JOBS=N caps the parallel compile jobs and test processes (default: one per core).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
args=()
export BUILD_DIR=${BUILD_DIR:-$here/build}
if [ "${1:-}" = "--sanitize" ]; then
  args+=(-DVANTRIC_SANITIZE=ON -DVANTRIC_BENCHMARKS=OFF)
  export BUILD_DIR=$here/build-sanitize
  export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
fi
"$here/scripts/build.sh" "${args[@]}"
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$jobs"
