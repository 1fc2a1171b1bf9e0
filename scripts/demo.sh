#!/usr/bin/env bash
# Builds the simulator and runs its bundled demo; output goes to out/demo.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/build.sh"
"${BUILD_DIR:-$here/build}/sim/vantric-sim" demo --out "$here/out/demo" "$@"
