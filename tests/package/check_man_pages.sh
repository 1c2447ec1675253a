#!/usr/bin/env bash
# Renders each manual page as man and groff do, and checks what a reader relies on in it.
# Usage: check_man_pages.sh MAN_DIR CONSOLE_HEADER
set -euo pipefail
man_dir=$1
console_header=$2
programs=(mathdrill mathdrill-fi wordguess)
failures=0
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

for tool in groff man lexgrog; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (groff-base, man-db)" >&2; exit 1; }
done

# The exit codes that are not run-time error numbers, as the console defines them.
mapfile -t exit_codes < <(sed -n 's/^inline constexpr int Exit[A-Za-z]* = \([0-9]*\);.*/\1/p' \
                            "$console_header")
[ ${#exit_codes[@]} -ge 4 ] || { echo "FAIL: no exit codes found in $console_header" >&2; exit 1; }

for program in "${programs[@]}"; do
  page=$man_dir/$program.6
  [ -f "$page" ] || { fail "$page is missing"; continue; }

  warnings=$(groff -man -Tutf8 -ww -z "$page" 2>&1) || fail "$program: groff failed"
  [ -z "$warnings" ] || fail "$program: groff warns: $warnings"

  rendered=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>"$scratch/man.err" \
               </dev/null) || fail "$program: man -l failed"
  man_warnings=$(cat "$scratch/man.err")
  [ -z "$man_warnings" ] || fail "$program: man warns: $man_warnings"

  # whatis and apropos find the page by its NAME line.
  whatis_line=$(lexgrog "$page" 2>&1) || fail "$program: lexgrog cannot parse the NAME section"
  case $whatis_line in
    *": \"$program - "*) ;;
    *) fail "$program: NAME line is not '$program - ...': $whatis_line" ;;
  esac

  for section in NAME SYNOPSIS DESCRIPTION FILES "EXIT STATUS" "SEE ALSO"; do
    grep -qx "$section" <<<"$rendered" || fail "$program: no $section section"
  done
  exit_section=$(sed -n '/^EXIT STATUS$/,/^[^ ]/p' <<<"$rendered" | sed '1d;$d')
  for code in 0 "${exit_codes[@]}"; do
    grep -qE "^ +$code( |$)" <<<"$exit_section" || fail "$program: exit status $code is not described"
  done
  grep -q 'Runtime error NNN at XXXX:XXXX\.' <<<"$exit_section" ||
    fail "$program: the run-time error report is not described"
done

[ "$failures" -eq 0 ] || exit 1
