#!/usr/bin/env bash
# Configures and builds into a build directory (default: build). Warnings are errors
# in every build, so that demo.sh and test.sh configure the same tree alike and the
# second does not rebuild what the first built. Extra arguments go to CMake, e.g.
# -DVANTRIC_SANITIZE=ON. JOBS=N caps the parallel compile jobs (default: one per
# core).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$here/build}
"$here/scripts/setup.sh"
if [ -n "${JOBS:-}" ]; then export CMAKE_BUILD_PARALLEL_LEVEL=$JOBS; fi
cmake -S "$here" -B "$build" -G Ninja -DVANTRIC_WERROR=ON "$@" >/dev/null
cmake --build "$build"
