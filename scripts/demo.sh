#!/usr/bin/env bash
# Builds the simulator and runs its bundled demo; its screenshots and its video
# (demo.webp) go to out/demo. The build is test.sh's (the same tree and flags), so
# either after the other has nothing left to build.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/build.sh"
"${BUILD_DIR:-$here/build}/sim/vantric-sim" demo --out "$here/out/demo" --video "$@"
