#!/usr/bin/env bash
# The teacher's report on a school year of logs (30 children, 200 days, 20 sets a day, every
# problem), against a Python csv read of the same files, in one run; about a minute.
# Usage: bench/report/run.sh [--runs N]   (BUILD_DIR picks the build, default build/)
set -euo pipefail
source "$(dirname "$0")/../support/build_tool.sh"
find_build_tool report_measure
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
"$tool" --bin "$build_dir/bin" --folder "$scratch/class" "$@"
