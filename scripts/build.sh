#!/usr/bin/env bash
# Configures and builds into a build directory (default: build). Extra arguments go
# to CMake, e.g. -DVANTRIC_SANITIZE=ON.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$here/build}
"$here/scripts/setup.sh"
cmake -S "$here" -B "$build" -G Ninja "$@" >/dev/null
cmake --build "$build"
