#!/usr/bin/env bash
# Builds the Debian package from a built tree, checks what it holds and runs the programs
# extracted from it. Nothing is installed on the machine: everything happens in a
# temporary folder.
# Usage: check_package.sh BUILD_DIR SOURCE_DIR VERSION
set -euo pipefail
build_dir=$1
source_dir=$2
version=$3
package=lasten-oppimisohjelmat
programs=(mathdrill mathdrill-fi wordguess)

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
die() { echo "FAIL: $*" >&2; exit 1; }

for tool in cpack dpkg-deb dpkg-shlibdeps setsid timeout file gzip man lintian hardening-check objdump; do
  command -v "$tool" >/dev/null || die "$tool is missing"
done
for program in "${programs[@]}"; do
  [ -x "$build_dir/bin/$program" ] || die "$build_dir/bin/$program is not built: build the tree first"
done

# --- Building ---------------------------------------------------------------------------
(cd "$scratch" && cpack -G DEB --config "$build_dir/CPackConfig.cmake" -B "$scratch/out") \
  >"$scratch/cpack.log" 2>&1 || { cat "$scratch/cpack.log" >&2; die "cpack failed"; }
architecture=$(dpkg --print-architecture)
deb=$scratch/out/${package}_${version}_${architecture}.deb
[ -f "$deb" ] || die "no $(basename "$deb"); cpack made: $(ls "$scratch/out")"
others=$(find "$scratch/out" -maxdepth 1 -name '*.deb' ! -path "$deb")
[ -z "$others" ] || fail "more than one package: $others"
! grep -qiE 'CMake (Error|Warning)|Syntax error|Invalid escape' "$scratch/cpack.log" ||
  fail "cpack complained: $(grep -iE -A3 'CMake (Error|Warning)|Syntax error' "$scratch/cpack.log")"

# --- Debian's own checks ------------------------------------------------------------------
# lintian: not one error or warning. As root it wants to be told that root is meant.
lintian_options=(--fail-on error,warning)
[ "$(id -u)" -ne 0 ] || lintian_options+=(--allow-root)
lintian "${lintian_options[@]}" "$deb" >"$scratch/lintian.log" 2>&1 ||
  fail "lintian: $(cat "$scratch/lintian.log")"

# --- Control fields ---------------------------------------------------------------------
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = "$package" ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)', the project is $version"
[ "$(field Architecture)" = "$architecture" ] || fail "Architecture is '$(field Architecture)'"
[ "$(field Section)" = education ] || fail "Section is '$(field Section)'"
[[ "$(field Maintainer)" =~ ^[^\<]+\ \<[^@\>]+@example\.com\>$ ]] ||
  fail "Maintainer is '$(field Maintainer)'"
# The C++ runtime is linked into the programs, so only the C library is a dependency.
depends=$(field Depends)
for library in libc6; do
  [[ ",$depends," =~ ,\ ?"$library"[\ ,] ]] || fail "Depends '$depends' lacks $library"
done
# Without ALSA's library or SDL2 the programs run silent: the package must ask for one.
[[ "$depends, $(field Recommends)," =~ (^|,\ ?)libasound2\ \|\ libsdl2-2\.0-0[\ ,] ]] ||
  fail "neither Depends nor Recommends names libasound2 | libsdl2-2.0-0"
# The summary is one short line and the long description follows it.
description=$(field Description)
summary=$(head -n 1 <<<"$description")
[ ${#summary} -le 80 ] || fail "the summary is longer than 80 characters: $summary"
[ "$(wc -l <<<"$description")" -ge 2 ] || fail "no long description"

# --- Contents: exactly these, with these modes and owners --------------------------------
doc=./usr/share/doc/$package
expected=$(sort <<EOF
drwxr-xr-x root/root ./usr/
drwxr-xr-x root/root ./usr/bin/
-rwxr-xr-x root/root ./usr/bin/mathdrill
-rwxr-xr-x root/root ./usr/bin/mathdrill-fi
-rwxr-xr-x root/root ./usr/bin/wordguess
drwxr-xr-x root/root ./usr/share/
drwxr-xr-x root/root ./usr/share/doc/
drwxr-xr-x root/root $doc/
-rw-r--r-- root/root $doc/changelog.gz
-rw-r--r-- root/root $doc/copyright
drwxr-xr-x root/root ./usr/share/man/
drwxr-xr-x root/root ./usr/share/man/man6/
-rw-r--r-- root/root ./usr/share/man/man6/mathdrill-fi.6.gz
-rw-r--r-- root/root ./usr/share/man/man6/mathdrill.6.gz
-rw-r--r-- root/root ./usr/share/man/man6/wordguess.6.gz
EOF
)
actual=$(dpkg-deb -c "$deb" | awk '{ print $1, $2, $6 }' | sort)
[ "$actual" = "$expected" ] ||
  fail "package contents differ (< expected, > actual):
$(diff <(echo "$expected") <(echo "$actual") | grep '^[<>]')"

# --- Extracted files --------------------------------------------------------------------
root=$scratch/root
dpkg-deb -x "$deb" "$root"
for program in "${programs[@]}"; do
  # hardening-check fails on any protection that is missing. Its stack clash test knows
  # only the probe loop of frames beyond 16 KiB and says "unknown" for smaller ones, so
  # here no frame may grow by more than a page at once: larger ones are probed page by
  # page.
  hardening-check "$root/usr/bin/$program" >"$scratch/hardening.log" 2>&1 ||
    fail "hardening-check on $program: $(cat "$scratch/hardening.log")"
  # "sub rsp,0xffffffffffffff80" is the compiler's short form of adding 128: a 16-digit
  # immediate is a negative one, which shrinks the frame.
  unprobed=$(objdump -d -M intel --no-show-raw-insn "$root/usr/bin/$program" |
    perl -ne 'print if /\ssub\s+rsp,0x([0-9a-f]{1,15})$/ && hex($1) > 4096')
  [ -z "$unprobed" ] || fail "$program grows its stack by more than a page unprobed: $unprobed"
  kind=$(file -b "$root/usr/bin/$program")
  [[ $kind == ELF*executable* ]] || fail "$program is not an ELF executable: $kind"
  [[ $kind == *", stripped"* ]] || fail "$program is not stripped: $kind"

  page=$root/usr/share/man/man6/$program.6.gz
  gzip -dc "$page" | cmp -s - "$source_dir/man/$program.6" ||
    fail "$program.6.gz is not man/$program.6"
  # man reads the compressed page by itself, as it will once installed.
  rendered=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>"$scratch/man.err" </dev/null) ||
    fail "man cannot show $program.6.gz"
  [ ! -s "$scratch/man.err" ] || fail "man warns on $program.6.gz: $(cat "$scratch/man.err")"
  grep -q "^NAME" <<<"$rendered" || fail "$program.6.gz shows no NAME section"
done
gzip -dc "$root/$doc/changelog.gz" | head -n 1 | grep -qF "$package ($version) " ||
  fail "the changelog's latest entry is not $package ($version)"
# The copyright file is machine-readable (DEP-5) and grants the licence in LICENSE, word
# for word.
copyright=$root/$doc/copyright
head -n 1 "$copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  fail "the copyright file is not in the machine-readable format"
grep -qx 'License: Expat' "$copyright" || fail "the copyright file names no Expat (MIT) licence"
granted=$(awk '/^License: Expat$/ { text = "" ; inside = 1; next }
               inside && /^ / { line = substr($0, 2); text = text (line == "." ? "" : line) "\n" }
               inside && !/^ / { inside = 0 }
               END { printf "%s", text }' "$copyright")
[ "$granted" = "$(sed -n '/^Permission/,$p' "$source_dir/LICENSE")" ] ||
  fail "the copyright file's licence text differs from LICENSE"

# --- Running the extracted programs without a terminal ----------------------------------
# A session of its own has no controlling terminal; stdin is not a terminal either. Each
# program must refuse at once: a message on standard error, exit code 1, nothing on
# standard output and no file left in the folder it was started in.
for program in "${programs[@]}"; do
  work=$scratch/run-$program
  mkdir "$work"
  status=0
  (cd "$work" && setsid -w timeout 20 "$root/usr/bin/$program" \
      </dev/null >"$scratch/$program.out" 2>"$scratch/$program.err") || status=$?
  if [ "$status" -eq 124 ]; then
    fail "$program hung without a terminal"
    continue
  fi
  [ "$status" -eq 1 ] || fail "$program exited with $status without a terminal, not 1"
  grep -q "$program: .*terminal" "$scratch/$program.err" ||
    fail "$program did not say on standard error that it needs a terminal: $(cat "$scratch/$program.err")"
  [ ! -s "$scratch/$program.out" ] || fail "$program wrote to standard output: $(cat "$scratch/$program.out")"
  [ -z "$(ls -A "$work")" ] || fail "$program left files behind: $(ls -A "$work")"
done

# --- cmake --install with a prefix --------------------------------------------------------
prefix=$scratch/prefix
cmake --install "$build_dir" --prefix "$prefix" >"$scratch/install.log" 2>&1 ||
  { cat "$scratch/install.log" >&2; die "cmake --install failed"; }
for path in bin/mathdrill bin/mathdrill-fi bin/wordguess \
            share/man/man6/mathdrill.6.gz share/man/man6/mathdrill-fi.6.gz \
            share/man/man6/wordguess.6.gz share/doc/$package/copyright; do
  [ -f "$prefix/$path" ] || fail "cmake --install put no $path under the prefix"
done
for program in "${programs[@]}"; do
  [ -x "$prefix/bin/$program" ] || fail "$prefix/bin/$program is not executable"
done

[ "$failures" -eq 0 ] || exit 1
