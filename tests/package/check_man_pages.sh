#!/usr/bin/env bash
# Renders each manual page as man and groff do, and checks what a reader relies on in it.
# Usage: check_man_pages.sh MAN_DIR EXIT_CODES_HEADER
set -euo pipefail
man_dir=$1
numbers_header=$2
programs=(mathdrill mathdrill-fi wordguess)
failures=0
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

for tool in groff man lexgrog; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (groff-base, man-db)" >&2; exit 1; }
done

# The numbers a program ends with, as the header defines them: its own exit codes (0 is a
# normal end) and the run-time error numbers. Each list, sorted and without repeats.
numbers_of() {
  sed -n "s/^inline constexpr int $1[A-Za-z]* = \([0-9]*\);.*/\1/p" "$numbers_header" | sort -nu
}
exit_codes=$( (echo 0; numbers_of Exit) | sort -nu)
error_numbers=$(numbers_of Error)
[ "$(wc -l <<<"$exit_codes")" -ge 5 ] || { echo "FAIL: no exit codes in $numbers_header" >&2; exit 1; }
[ "$(wc -l <<<"$error_numbers")" -ge 5 ] ||
  { echo "FAIL: no run-time error numbers in $numbers_header" >&2; exit 1; }
# The numbers an EXIT STATUS part describes, one per tagged paragraph.
described() { grep -oE '^ +[0-9]+( |$)' | tr -d ' ' | sort -nu; }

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
  # The page describes exactly the header's numbers: its own codes before "Any other
  # number", the run-time errors after it.
  own=$(sed -E '/Any +other +number/,$d' <<<"$exit_section" | described)
  errors=$(sed -En '/Any +other +number/,$p' <<<"$exit_section" | described)
  [ "$own" = "$exit_codes" ] ||
    fail "$program: EXIT STATUS gives the codes $(echo $own), the header $(echo $exit_codes)"
  [ "$errors" = "$error_numbers" ] ||
    fail "$program: EXIT STATUS gives the run-time errors $(echo $errors), the header $(echo $error_numbers)"
  grep -q 'Runtime error NNN at XXXX:XXXX\.' <<<"$exit_section" ||
    fail "$program: the run-time error report is not described"
done

[ "$failures" -eq 0 ] || exit 1
