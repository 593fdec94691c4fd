#!/usr/bin/env bash
# The Debian package: `cpack -G DEB` of the build, into a scratch folder, makes
# packlead_VERSION_amd64.deb whose control fields name the package, its version, amd64 and the GTK
# and font dependencies; its tree under /usr holds the programs (executable, stripped, and the
# simulator runs), the desktop entry, the metainfo, the icon at every size with an alpha channel,
# the copyright and the changelog, every file with the mode its kind wants; lintian reports no error.
# The manual pages come last, so that everything else is checked before they are there.
#
#   package_test.sh CPACK BUILD_DIR VERSION
# Exit code 0 on success, 1 on failure, 77 when a tool is missing (CTest counts that as skipped).
set -u
cpack=${1:?usage: package_test.sh CPACK BUILD_DIR VERSION}
build=${2:?usage: package_test.sh CPACK BUILD_DIR VERSION}
version=${3:?usage: package_test.sh CPACK BUILD_DIR VERSION}

# shellcheck source-path=SCRIPTDIR source=../support/shell_test.sh
source "$(dirname "$0")/../support/shell_test.sh"
need_tools package_test "$cpack" dpkg dpkg-deb dpkg-shlibdeps lintian file gzip od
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

root="$work/root"
dpkg -x "$deb" "$root" || fail "dpkg -x failed"
usr="$root/usr"

for program in packlead packlead-sim packlead-sim-pictures; do
  [ -x "$usr/bin/$program" ] || fail "usr/bin/$program is not in the package"
  file "$usr/bin/$program" | grep -q ', stripped' || fail "usr/bin/$program is not stripped: $(file "$usr/bin/$program")"
done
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

# lintian exits non-zero on an error; its warnings are shown but do not fail the test.
lintian "$deb" >"$work/lintian.log" 2>&1
lintian_rc=$?
grep -v '^running with root privileges' "$work/lintian.log" >&2
grep -q '^E: ' "$work/lintian.log" && fail "lintian reports errors"
[ "$lintian_rc" -eq 0 ] || fail "lintian exited $lintian_rc"

# The manual pages, installed compressed: one for every program in usr/bin.
for page in packlead.1 packlead-sim.1 packlead-sim-pictures.1; do
  [ -f "$usr/share/man/man1/$page.gz" ] || fail "the manual page $page.gz is not in the package"
  gzip -t "$usr/share/man/man1/$page.gz" || fail "the manual page $page.gz is not a gzip file"
done
echo "ok (Debian package)"
