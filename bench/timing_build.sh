# Sourced by the benchmark scripts: their quiet build into a tree fit for timing.
# Expects `root`, `build` and `work` set, and `script` naming the caller in messages.

# Quiet while it works; the whole log when it does not.
quietly() {
  if ! "$@" >"$work/build.log" 2>&1; then
    cat "$work/build.log" >&2
    echo "$script: failed: $*" >&2
    exit 2
  fi
}

# Configures `build` as a `default_type` build when it is new, and refuses a tree
# whose build type would time the wrong code. JOBS=N caps the compile jobs.
prepare_timing_build() {
  local default_type=$1
  if [ ! -f "$build/CMakeCache.txt" ]; then
    quietly cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="$default_type"
  fi
  local build_type
  build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt")
  case "$build_type" in
    Release|RelWithDebInfo) ;;
    *) echo "$script: $build is a '$build_type' build; timings need Release or RelWithDebInfo" >&2; exit 2 ;;
  esac
  if [ -n "${JOBS:-}" ]; then export CMAKE_BUILD_PARALLEL_LEVEL=$JOBS; fi
}
