#!/usr/bin/env bash
# Measures the three programs in a pty: start-up, typed keys, and waiting at a prompt.
# Usage: bench/pty/run.sh [pty_measure options]   (BUILD_DIR picks the build, default build/)
# Later options win: --bin DIR measures programs of another build. See bench/README.md.
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
build_dir=$(cd "${BUILD_DIR:-$source_dir/build}" 2>/dev/null && pwd) || {
  echo "run.sh: no build directory ${BUILD_DIR:-$source_dir/build}; run: cmake --preset default && cmake --build --preset default" >&2
  exit 2
}
tool=$build_dir/bench/pty_measure
if [[ ! -x $tool ]]; then
  echo "run.sh: $tool is not built; run: cmake --preset default && cmake --build --preset default" >&2
  exit 2
fi
exec "$tool" --bin "$build_dir/bin" --trivial "$build_dir/bench/trivial_terminal_program" \
  --no-sdl "$build_dir/bench/absent-sdl" "$@"
