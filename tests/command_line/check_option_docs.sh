#!/usr/bin/env bash
# Every option that a program's --help lists is described in its manual page and in the
# README, so that a new option cannot go out undocumented.
# Usage: check_option_docs.sh BIN_DIR MAN_DIR README
set -euo pipefail
bin_dir=$1
man_dir=$2
readme=$3
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

for program in mathdrill mathdrill-fi wordguess; do
  help=$("$bin_dir/$program" --help)
  mapfile -t options < <(grep -oE '(^|[ ,])--?[a-zA-Z][a-z-]*' <<<"$help" | tr -d ' ,' | sort -u)
  [ ${#options[@]} -ge 6 ] || fail "$program: --help lists only ${options[*]}"
  page=$(LC_ALL=C.UTF-8 MANWIDTH=200 man -E UTF-8 -l "$man_dir/$program.6" 2>/dev/null </dev/null)
  options_section=$(sed -n '/^OPTIONS$/,/^[A-Z]/p' <<<"$page")
  for option in "${options[@]}"; do
    grep -qE -- "(^|[^a-z-])$option([^a-z-]|$)" <<<"$options_section" ||
      fail "$program: $option is not in the OPTIONS of its manual page"
    grep -qE -- "(^|[^a-z-])$option([^a-z-]|$)" "$readme" || fail "$program: $option is not in the README"
  done
done
[ "$failures" -eq 0 ]
