#!/usr/bin/env bash
# Measures `mathdrill --report` on logs of 100 000 and 1 000 000 lines, against `wc -l` and
# a Python csv read of the same file, interleaved in one run: the time of each (median of
# the rounds) and its peak memory, and the report's ratios to the two.
# Usage: bench/results_log/run.sh [ROUNDS]   (BUILD_DIR picks the build, default build/;
# the logs are written to a scratch folder under TMPDIR, about 55 MB)
set -euo pipefail
script_dir=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$script_dir/../.." && pwd)
build_dir=$(cd "${BUILD_DIR:-$source_dir/build}" 2>/dev/null && pwd) || {
  echo "run.sh: no build directory ${BUILD_DIR:-$source_dir/build}; run: cmake --preset default && cmake --build --preset default" >&2
  exit 2
}
[[ -x $build_dir/bin/mathdrill ]] || { echo "run.sh: $build_dir/bin/mathdrill is not built" >&2; exit 2; }
exec python3 "$script_dir/report_measure.py" "$build_dir/bin/mathdrill" "${1:-5}"
