#!/usr/bin/env bash
# A class on one machine: idle sessions' memory, a sound server's CPU, echo and saves while
# fifty others play; first with no sound server, then with a PulseAudio of its own (a null
# sink, no hardware) that this script starts and ends. About 2.5 minutes with the defaults.
# Usage: bench/class/run.sh [class_measure options]   (BUILD_DIR picks the build, default
# build/). Needs pulseaudio and libasound2-plugins (scripts/install-deps check). See
# bench/README.md.
set -euo pipefail
source "$(dirname "$0")/../support/build_tool.sh"
find_build_tool class_measure
command -v pulseaudio >/dev/null || {
  echo "run.sh: pulseaudio is not installed; run: scripts/install-deps check" >&2
  exit 2
}
scratch=$(mktemp -d)
server_pid=
finish() {
  if [[ -n $server_pid ]]; then
    kill "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
  fi
  rm -rf "$scratch"
}
trap finish EXIT
mkdir -p "$scratch/saves" "$scratch/home" "$scratch/runtime"
chmod 700 "$scratch/runtime"

measure() {
  "$tool" --bin "$build_dir/bin" --baseline "$build_dir/bench/baseline_terminal_program" \
    --terminfo-baseline "$build_dir/bench/terminfo_terminal_program" \
    --terminfo-baseline-cxx "$build_dir/bench/terminfo_terminal_program_cxx" \
    --save-bench "$build_dir/bench/fileio_save_bench" --save-folder "$scratch/saves" "$@"
}

echo "machine: $(nproc) CPUs, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2-)"
# The sessions start with a clean environment: no server is named, and the machine's own
# sound (none on a server) is what they find.
measure "$@"

# PulseAudio with a null sink and a socket in the scratch folder, for this run alone. The
# sessions are told its address, as a desktop session's environment does.
socket=$scratch/runtime/native
HOME=$scratch/home XDG_RUNTIME_DIR=$scratch/runtime \
  pulseaudio --daemonize=no -n --use-pid-file=no --exit-idle-time=-1 --disable-shm=yes \
    --log-target=file:"$scratch/pulseaudio.log" \
    -L module-null-sink -L "module-native-protocol-unix socket=$socket auth-anonymous=1" \
    </dev/null >/dev/null 2>&1 &
server_pid=$!
for _ in $(seq 50); do [[ -S $socket ]] && break; sleep 0.1; done
[[ -S $socket ]] || { echo "run.sh: PulseAudio did not start" >&2; exit 1; }
echo
measure --server "PulseAudio (null sink)" --server-pid "$server_pid" \
  --env "PULSE_SERVER=unix:$socket" --env "HOME=$scratch/home" "$@"
