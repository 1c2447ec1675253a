#!/usr/bin/env bash
# Checks a built Debian package: Debian's own tools, its control fields, exactly what it
# holds, and the files unpacked from it. Nothing is installed on the machine: the package is
# unpacked into a temporary folder.
# Usage: check_package.sh DEB SOURCE_DIR
set -euo pipefail
deb=$1
source_dir=$2
package=lasten-oppimisohjelmat
version=$(dpkg-parsechangelog -l "$source_dir/debian/changelog" -S Version)
programs=(mathdrill mathdrill-fi wordguess)

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
die() { echo "FAIL: $*" >&2; exit 1; }

for tool in dpkg-deb dpkg-parsechangelog setsid timeout file gzip man lintian hardening-check \
            objdump readelf desktop-file-validate appstreamcli; do
  command -v "$tool" >/dev/null || die "$tool is missing"
done
[ -f "$deb" ] || die "no package $deb"
architecture=$(dpkg --print-architecture)

# --- Debian's own checks ------------------------------------------------------------------
# lintian, with the pedantic and experimental tags too: not a single tag. As root it wants
# to be told that root is meant.
lintian_options=(--pedantic -I -E)
[ "$(id -u)" -ne 0 ] || lintian_options+=(--allow-root)
# Its own temporary files go with the scratch folder: it leaves one behind in /tmp.
TMPDIR=$scratch lintian "${lintian_options[@]}" "$deb" >"$scratch/lintian.log" 2>&1 ||
  fail "lintian failed: $(cat "$scratch/lintian.log")"
[ ! -s "$scratch/lintian.log" ] || fail "lintian: $(cat "$scratch/lintian.log")"

# --- Control fields ---------------------------------------------------------------------
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = "$package" ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)', the project is $version"
[ "$(field Architecture)" = "$architecture" ] || fail "Architecture is '$(field Architecture)'"
[ "$(field Section)" = games ] || fail "Section is '$(field Section)'"
[[ "$(field Maintainer)" =~ ^[^\<]+\ \<[^@\>]+@example\.com\>$ ]] ||
  fail "Maintainer is '$(field Maintainer)'"
# The programs link the system's C and C++ runtimes, and dpkg-shlibdeps names them.
depends=$(field Depends)
for library in libc6 libstdc++6 libgcc-s1; do
  [[ ",$depends," =~ ,\ ?"$library"[\ ,] ]] || fail "Depends '$depends' lacks $library"
done
# Without ALSA's library or SDL2 the programs run silent: the package must ask for one.
[[ "$depends, $(field Recommends)," =~ (^|,\ ?)libasound2\ \|\ libsdl2-2\.0-0[\ ,] ]] ||
  fail "neither Depends nor Recommends names libasound2 | libsdl2-2.0-0"
# --speak loads eSpeak NG and its voices the same way.
for speech in libespeak-ng1 espeak-ng-data; do
  [[ "$(field Recommends)," =~ (^|,\ ?)"$speech"[\ ,] ]] || fail "Recommends lacks $speech"
done
# The summary is one short line and the long description follows it.
description=$(field Description)
summary=$(head -n 1 <<<"$description")
[ ${#summary} -le 80 ] || fail "the summary is longer than 80 characters: $summary"
[ "$(wc -l <<<"$description")" -ge 2 ] || fail "no long description"

# --- Contents: exactly these, with these modes and owners --------------------------------
doc=./usr/share/doc/$package
hicolor=./usr/share/icons/hicolor
words=./usr/share/games/$package
word_lists=(sanat-fi.txt words-en.txt)
icon_sizes=(16 24 32 48 64 128 256)
expected=$(
  {
    for d in / /usr/ /usr/games/ /usr/share/ /usr/share/applications/ /usr/share/doc/ \
             "${doc#.}/" /usr/share/icons/ "${hicolor#.}/" "${hicolor#.}/scalable/" \
             "${hicolor#.}/scalable/apps/" /usr/share/man/ /usr/share/man/man6/ \
             /usr/share/metainfo/ /usr/share/games/ "${words#.}/" /usr/share/lintian/ \
             /usr/share/lintian/overrides/; do
      echo "drwxr-xr-x root/root .$d"
    done
    for size in "${icon_sizes[@]}"; do
      echo "drwxr-xr-x root/root $hicolor/${size}x${size}/"
      echo "drwxr-xr-x root/root $hicolor/${size}x${size}/apps/"
    done
    echo "-rw-r--r-- root/root $doc/changelog.gz"
    echo "-rw-r--r-- root/root $doc/copyright"
    echo "-rw-r--r-- root/root ./usr/share/metainfo/com.example.lasten_oppimisohjelmat.metainfo.xml"
    for list in "${word_lists[@]}"; do
      echo "-rw-r--r-- root/root $words/$list"
    done
    echo "-rw-r--r-- root/root ./usr/share/lintian/overrides/$package"
    for program in "${programs[@]}"; do
      echo "-rwxr-xr-x root/root ./usr/games/$program"
      echo "-rw-r--r-- root/root ./usr/share/applications/$program.desktop"
      echo "-rw-r--r-- root/root ./usr/share/man/man6/$program.6.gz"
      echo "-rw-r--r-- root/root $hicolor/scalable/apps/$program.svg"
      for size in "${icon_sizes[@]}"; do
        echo "-rw-r--r-- root/root $hicolor/${size}x${size}/apps/$program.png"
      done
    done
  } | sort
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
  hardening-check "$root/usr/games/$program" >"$scratch/hardening.log" 2>&1 ||
    fail "hardening-check on $program: $(cat "$scratch/hardening.log")"
  # "sub rsp,0xffffffffffffff80" is the compiler's short form of adding 128: a 16-digit
  # immediate is a negative one, which shrinks the frame.
  unprobed=$(objdump -d -M intel --no-show-raw-insn "$root/usr/games/$program" |
    perl -ne 'print if /\ssub\s+rsp,0x([0-9a-f]{1,15})$/ && hex($1) > 4096')
  [ -z "$unprobed" ] || fail "$program grows its stack by more than a page unprobed: $unprobed"
  kind=$(file -b "$root/usr/games/$program")
  [[ $kind == ELF*executable* ]] || fail "$program is not an ELF executable: $kind"
  [[ $kind == *", stripped"* ]] || fail "$program is not stripped: $kind"
  needed=$(readelf -d "$root/usr/games/$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
  grep -qx 'libstdc++.so.6' <<<"$needed" || fail "$program does not link the shared libstdc++: $needed"
  ! readelf -sW "$root/usr/games/$program" | grep -q '_ZNSt8ios_base4InitC1Ev$' ||
    fail "$program carries a copy of the C++ runtime"

  entry=$root/usr/share/applications/$program.desktop
  desktop-file-validate "$entry" >"$scratch/desktop.log" 2>&1 ||
    fail "desktop-file-validate on $program.desktop: $(cat "$scratch/desktop.log")"
  [ ! -s "$scratch/desktop.log" ] || fail "desktop-file-validate on $program.desktop: $(cat "$scratch/desktop.log")"
  grep -qx "Exec=/usr/games/$program .*" "$entry" || fail "$program.desktop does not start /usr/games/$program"
  grep -qx "Icon=$program" "$entry" || fail "$program.desktop names another icon"
  for size in "${icon_sizes[@]}"; do
    kind=$(file -b "$root/$hicolor/${size}x${size}/apps/$program.png")
    [[ $kind == "PNG image data, $size x $size,"* ]] || fail "$program's ${size}-pixel icon is $kind"
  done

  page=$root/usr/share/man/man6/$program.6.gz
  gzip -dc "$page" | cmp -s - "$source_dir/man/$program.6" ||
    fail "$program.6.gz is not man/$program.6"
  # man reads the compressed page by itself, as it will once installed.
  rendered=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>"$scratch/man.err" </dev/null) ||
    fail "man cannot show $program.6.gz"
  [ ! -s "$scratch/man.err" ] || fail "man warns on $program.6.gz: $(cat "$scratch/man.err")"
  grep -q "^NAME" <<<"$rendered" || fail "$program.6.gz shows no NAME section"
done
# The starter word lists, as they are in the source.
for list in "${word_lists[@]}"; do
  cmp -s "$root/$words/$list" "$source_dir/words/$list" || fail "$words/$list is not words/$list"
done
metainfo=$root/usr/share/metainfo/com.example.lasten_oppimisohjelmat.metainfo.xml
appstreamcli validate --no-net --pedantic "$metainfo" >"$scratch/appstream.log" 2>&1 ||
  fail "appstreamcli validate: $(cat "$scratch/appstream.log")"
grep -q 'Validation was successful\.$' "$scratch/appstream.log" ||
  fail "appstreamcli validate: $(cat "$scratch/appstream.log")"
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
  (cd "$work" && setsid -w timeout 20 "$root/usr/games/$program" \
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

[ "$failures" -eq 0 ] || exit 1
