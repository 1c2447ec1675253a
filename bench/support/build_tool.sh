# Sourced by the benchmarks' run scripts: finds the build (BUILD_DIR, default build/) and one
# of its tools, or says how to build them and exits. Sets source_dir, build_dir and tool.
#   source bench/support/build_tool.sh; find_build_tool NAME
find_build_tool() {
  local script=${BASH_SOURCE[1]}
  source_dir=$(cd "$(dirname "$script")/../.." && pwd)
  build_dir=$(cd "${BUILD_DIR:-$source_dir/build}" 2>/dev/null && pwd) || {
    echo "$(basename "$script"): no build directory ${BUILD_DIR:-$source_dir/build}; run: cmake --preset default && cmake --build --preset default" >&2
    exit 2
  }
  tool=$build_dir/bench/$1
  if [[ ! -x $tool ]]; then
    echo "$(basename "$script"): $tool is not built; run: cmake --preset default && cmake --build --preset default" >&2
    exit 2
  fi
}
