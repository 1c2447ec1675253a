#!/usr/bin/env bash
# Measures the three programs in a pty: start-up, typed keys, and waiting at a prompt.
# Usage: bench/pty/run.sh [pty_measure options]   (BUILD_DIR picks the build, default build/)
# Later options win: --bin DIR measures programs of another build. See bench/README.md.
set -euo pipefail
source "$(dirname "$0")/../support/build_tool.sh"
find_build_tool pty_measure
exec "$tool" --bin "$build_dir/bin" --trivial "$build_dir/bench/trivial_terminal_program" \
  --trivial-cxx "$build_dir/bench/trivial_cxx_terminal_program" \
  --no-sdl "$build_dir/bench/absent-sdl" "$@"
