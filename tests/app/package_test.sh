#!/usr/bin/env bash
# The Debian package: `cpack -G DEB` of the build, into a scratch folder, makes
# packlead_VERSION_amd64.deb whose control fields name the package, its version, amd64 and the GTK
# and font dependencies; its tree under /usr holds the programs (executable, stripped, and the
# simulator runs), the desktop entry, the metainfo, the icon at every size with an alpha channel,
# the copyright and the changelog, every file with the mode its kind wants; the programs are hardened
# as Debian's are (position-independent, read-only relocations bound at start-up, a stack that is not
# executable, stack canaries and, where the build fortifies, checked functions); every entry of the
# archive carries one time, the last commit's in a git checkout; lintian reports no error and no
# missing hardening. The manual pages come last, so that everything else is checked before they are
# there.
#
#   package_test.sh CPACK BUILD_DIR VERSION FORTIFIED
# FORTIFIED is 1 when the build fortifies (_FORTIFY_SOURCE, cmake/hardening.cmake) and 0 when not (a
# sanitizer or unoptimised build).
# Exit code 0 on success, 1 on failure, 77 when a tool is missing (CTest counts that as skipped).
set -u
cpack=${1:?usage: package_test.sh CPACK BUILD_DIR VERSION}
build=${2:?usage: package_test.sh CPACK BUILD_DIR VERSION}
version=${3:?usage: package_test.sh CPACK BUILD_DIR VERSION FORTIFIED}
fortified=${4:?usage: package_test.sh CPACK BUILD_DIR VERSION FORTIFIED}

# shellcheck source-path=SCRIPTDIR source=../support/shell_test.sh
source "$(dirname "$0")/../support/shell_test.sh"
need_tools package_test "$cpack" dpkg dpkg-deb dpkg-shlibdeps lintian file gzip od readelf ar tar
make_work packlead-package

# A folder of its own for CPack's staging and output: tests run in parallel.
"$cpack" -G DEB -B "$work/out" --config "$build/CPackConfig.cmake" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; fail "cpack -G DEB failed"; }
debs=$(cd "$work/out" && ls -- *.deb 2>/dev/null)
[ "$debs" = "packlead_${version}_amd64.deb" ] || fail "cpack made '$debs', not packlead_${version}_amd64.deb"
deb="$work/out/$debs"

# The control fields.
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = packlead ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)', not $version"
[ "$(field Architecture)" = amd64 ] || fail "Architecture is '$(field Architecture)'"
[ "$(field Priority)" = optional ] || fail "Priority is '$(field Priority)'"
[ -n "$(field Section)" ] || fail "the package has no Section"
depends=", $(field Depends),"
[[ "$depends" == *", libgtk-3-0 "* ]] || fail "Depends lacks libgtk-3-0: $(field Depends)"
[[ "$depends" == *", fonts-dejavu-core,"* ]] || fail "Depends lacks fonts-dejavu-core: $(field Depends)"
description=$(field Description)
[ "$(wc -l <<<"$description")" -ge 3 ] || fail "the Description has no long text: '$description'"

# The modes and owners of the archive's entries: folders rwxr-xr-x, the programs in usr/bin
# rwxr-xr-x, every other file rw-r--r--, all of them root's.
while read -r mode owner _ _ _ path _; do
  case "$mode:$path" in
    d*) want=drwxr-xr-x ;;
    *:./usr/bin/*) want=-rwxr-xr-x ;;
    *) want=-rw-r--r-- ;;
  esac
  [ "$mode" = "$want" ] || fail "$path has mode $mode, not $want"
  [ "$owner" = root/root ] || fail "$path belongs to $owner"
  case "$path" in ./usr/*) ;; *) fail "$path lies outside /usr" ;; esac
done < <(dpkg -c "$deb")
# The archive's own members (debian-binary, control.tar.*, data.tar.*) are rw-r--r-- whatever the
# umask of the one who packages, as dpkg-deb makes them.
members=$(ar tv "$deb" | awk '$1 != "rw-r--r--" || $2 != "0/0" { print $1, $2, $NF }')
[ -z "$members" ] || fail "archive members with another mode or owner than rw-r--r-- 0/0: $members"

root="$work/root"
dpkg -x "$deb" "$root" || fail "dpkg -x failed"
usr="$root/usr"

for program in packlead packlead-sim packlead-sim-pictures; do
  [ -x "$usr/bin/$program" ] || fail "usr/bin/$program is not in the package"
  file "$usr/bin/$program" | grep -q ', stripped' || fail "usr/bin/$program is not stripped: $(file "$usr/bin/$program")"
done

# The hardening of each program, read from its ELF headers, dynamic section and dynamic symbols.
for program in packlead packlead-sim packlead-sim-pictures; do
  elf="$usr/bin/$program"
  headers=$(readelf -W -h -l "$elf") || fail "readelf cannot read usr/bin/$program"
  grep -Eq '^ *Type: +DYN ' <<<"$headers" ||
    fail "usr/bin/$program is not position-independent: $(grep -E '^ *Type:' <<<"$headers")"
  grep -Eq '^ *GNU_RELRO ' <<<"$headers" || fail "usr/bin/$program has no read-only relocations (no GNU_RELRO)"
  stack=$(awk '$1 == "GNU_STACK" { print $7 }' <<<"$headers")
  [ "$stack" = RW ] || fail "usr/bin/$program's stack is '${stack:-not marked}', not RW (not executable)"
  readelf -W -d "$elf" | grep -Eq '\(FLAGS\) .*BIND_NOW|\(FLAGS_1\) +Flags:.* NOW( |$)' ||
    fail "usr/bin/$program binds its symbols lazily (no BIND_NOW, no FLAGS_1 NOW)"
  symbols=$(readelf -W --dyn-syms "$elf" | awk '{ sub(/@.*/, "", $8); print $8 }')
  grep -qx __stack_chk_fail <<<"$symbols" || fail "usr/bin/$program has no stack canaries (no __stack_chk_fail)"
  checked=$(grep -E '^__[a-z0-9_]+_chk$' <<<"$symbols" | sort -u | tr '\n' ' ')
  if [ "$fortified" = 1 ]; then
    [ -n "$checked" ] || fail "usr/bin/$program calls no checked functions (no __*_chk): not fortified"
  fi
  echo "usr/bin/$program: PIE, GNU_RELRO, BIND_NOW, stack RW, __stack_chk_fail, checked: ${checked:-none}"
done

# One time on every entry of the archive (its members, and the files and folders of the control and
# data archives): SOURCE_DATE_EPOCH, or in a git checkout without it the time of the last commit.
# `ar tv` shows the members' times to the minute only, so they are read from the 60-byte member
# headers after the 8-byte magic: the name in 16 bytes, the time in seconds in 12, the size at 48 in 10.
member_times() {
  local offset=8 total header size
  total=$(stat -c %s "$deb")
  while [ "$offset" -lt "$total" ]; do
    header=$(tail -c +"$((offset + 1))" "$deb" | head -c 60)
    echo "${header:16:12}" | tr -d ' '
    size=$(echo "${header:48:10}" | tr -d ' ')
    offset=$((offset + 60 + size + size % 2))
  done
}
entry_times() {
  dpkg-deb --ctrl-tarfile "$deb" | tar -tv --full-time --utc | awk '{ print $4, $5 }'
  dpkg-deb --fsys-tarfile "$deb" | tar -tv --full-time --utc | awk '{ print $4, $5 }'
}
times=$( (member_times; entry_times | sort -u | while read -r when; do date -u -d "$when" +%s; done) | sort -u)
[ "$(wc -l <<<"$times")" -eq 1 ] || fail "the package's entries carry different times: $(tr '\n' ' ' <<<"$times")"
source_dir=$(sed -n 's/^Packlead_SOURCE_DIR:STATIC=//p' "$build/CMakeCache.txt")
expected=
if [[ "${SOURCE_DATE_EPOCH:-}" =~ ^[0-9]+$ ]]; then
  expected=$SOURCE_DATE_EPOCH
elif command -v git >/dev/null 2>&1 && commit=$(git -C "$source_dir" log -1 --format=%ct 2>/dev/null); then
  expected=$commit
fi
[ -z "$expected" ] || [ "$times" = "$expected" ] ||
  fail "the package's entries are dated $(date -u -d "@$times"), not $(date -u -d "@$expected") (the last commit or SOURCE_DATE_EPOCH)"
out=$("$usr/bin/packlead-sim" --version 2>&1 | head -n 1)
[ "$out" = "packlead-sim $version" ] || fail "the packaged packlead-sim --version printed '$out'"
out=$("$usr/bin/packlead-sim" --seed 1 --encounters 10 2>&1) || fail "the packaged packlead-sim failed: $out"
[[ "$out" == *"encounters=10"* ]] || fail "the packaged packlead-sim --seed 1 --encounters 10 printed '$out'"

id=org.packlead.Packlead
[ -f "$usr/share/applications/$id.desktop" ] || fail "the desktop entry $id.desktop is not in the package"
grep -qx "Icon=$id" "$usr/share/applications/$id.desktop" || fail "the desktop entry's Icon is not $id"
[ -f "$usr/share/metainfo/$id.metainfo.xml" ] || fail "the metainfo $id.metainfo.xml is not in the package"

# Each icon is a PNG of its size whose header (IHDR: width, height, bit depth 8, colour type 6) says
# RGBA.
for size in 16 32 48 64 128 256; do
  png="$usr/share/icons/hicolor/${size}x${size}/apps/$id.png"
  [ -f "$png" ] || fail "the ${size} x ${size} icon is not in the package"
  header=$(od -An -tx1 -j12 -N14 "$png" | tr -d ' \n')
  want=$(printf '49484452%08x%08x0806' "$size" "$size")
  [ "$header" = "$want" ] || fail "the ${size} x ${size} icon's header is $header, not $want (RGBA at 8 bits)"
done

doc="$usr/share/doc/packlead"
copyright="$doc/copyright"
[ -f "$copyright" ] || fail "usr/share/doc/packlead/copyright is not in the package"
[ "$(head -n 1 "$copyright")" = "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ] ||
  fail "the copyright file is not in the machine-readable format: $(head -n 1 "$copyright")"
grep -qx "License: MIT" "$copyright" || fail "the copyright file names no MIT licence"
grep -qx " Permission is hereby granted, free of charge, to any person obtaining a copy" "$copyright" ||
  fail "the copyright file lacks the MIT permission notice"
changelog=$(ls "$doc"/changelog.Debian.gz "$doc"/changelog.gz 2>/dev/null | head -n 1)
[ -n "$changelog" ] || fail "usr/share/doc/packlead has no changelog.Debian.gz or changelog.gz"
gzip -t "$changelog" || fail "$changelog is not a gzip file"
entry=$(gzip -dc "$changelog")
[[ "$(head -n 1 <<<"$entry")" == "packlead ($version) "*"; urgency="* ]] || fail "the changelog starts '$(head -n 1 <<<"$entry")'"
grep -q '^ -- .* <.*@.*>  [A-Z][a-z][a-z], [0-9][0-9] [A-Z][a-z][a-z] [0-9]\{4\} ' <<<"$entry" ||
  fail "the changelog entry has no maintainer line"

# lintian exits non-zero on an error; its warnings and informational tags are shown but do not fail
# the test, except the ones of missing hardening (hardening-no-fortify-functions only where the
# build fortifies).
lintian -I "$deb" >"$work/lintian.log" 2>&1
lintian_rc=$?
grep -v '^running with root privileges' "$work/lintian.log" >&2
grep -q '^E: ' "$work/lintian.log" && fail "lintian reports errors"
missing='hardening-no-(bindnow|pie|relro)'
[ "$fortified" = 1 ] && missing='hardening-no-(bindnow|pie|relro|fortify-functions)'
grep -Eq "^[EWI]: packlead: $missing " "$work/lintian.log" && fail "lintian reports missing hardening"
[ "$lintian_rc" -eq 0 ] || fail "lintian exited $lintian_rc"

# The manual pages, installed compressed: one for every program in usr/bin.
for page in packlead.1 packlead-sim.1 packlead-sim-pictures.1; do
  [ -f "$usr/share/man/man1/$page.gz" ] || fail "the manual page $page.gz is not in the package"
  gzip -t "$usr/share/man/man1/$page.gz" || fail "the manual page $page.gz is not a gzip file"
done
echo "ok (Debian package)"
