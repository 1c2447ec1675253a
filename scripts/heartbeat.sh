# Sourced by the scripts that run long, quiet steps.
#
#   with_heartbeat [--every SECONDS] [--log FILE] LABEL COMMAND [ARGUMENTS...]
#
# Runs the command (a function of the caller too) and, until it ends, writes a line on
# standard error every SECONDS (default 30) with the time so far, so that a quiet step does
# not look hung: "package build with tests: 90 s ...". With --log the command's output and
# errors go into FILE, and each line ends with the last line written there so far; otherwise
# they go where the caller's go. The command's exit status is returned.
with_heartbeat() {
  local every=30 log="" label status=0 beat
  while [ $# -gt 0 ]; do
    case "$1" in
      --every) every=$2; shift 2 ;;
      --log) log=$2; shift 2 ;;
      *) break ;;
    esac
  done
  label=$1
  shift
  # The beats stop with this step, and also when the script that runs it has gone; the
  # sleep between them goes too, so that it holds no output open.
  (
    sleeper=
    trap 'kill "$sleeper" 2>/dev/null; exit 0' TERM
    started=$SECONDS
    while :; do
      sleep "$every" &
      sleeper=$!
      wait "$sleeper"
      kill -0 "$$" 2>/dev/null || break
      line="$label: $((SECONDS - started)) s ..."
      if [ -n "$log" ] && [ -s "$log" ]; then
        last=$(tail -n 1 "$log" | tr -d '\r' | cut -c 1-60)
        [ -z "$last" ] || line="$line ($last)"
      fi
      echo "$line" >&2
    done
  ) >/dev/null &
  beat=$!
  if [ -n "$log" ]; then
    "$@" >"$log" 2>&1 || status=$?
  else
    "$@" || status=$?
  fi
  kill "$beat" 2>/dev/null || true
  wait "$beat" 2>/dev/null || true
  return "$status"
}
