#!/usr/bin/env bash
# The install tree: `cmake --install BUILD --prefix P` into a fresh folder gives the two programs,
# the desktop entry under the application's id that desktop-file-validate accepts and whose Exec and
# Icon are installed, the AppStream metainfo that launches that entry, and the icon drawn at 16, 32,
# 48, 64, 128 and 256 pixels with an alpha channel; both programs print the build's version. A second
# install with --strip gives the same programs without their symbols, and they still run.
#
#   install_test.sh BUILD_DIR VERSION
# Exit code 0 on success, 1 on failure, 77 when a tool is missing (CTest counts that as skipped).
set -u
build=${1:?usage: install_test.sh BUILD_DIR VERSION}
version=${2:?usage: install_test.sh BUILD_DIR VERSION}

# shellcheck source-path=SCRIPTDIR source=../support/shell_test.sh
source "$(dirname "$0")/../support/shell_test.sh"
need_tools install_test desktop-file-validate convert identify file
make_work packlead-install

# install PREFIX [--strip]
install_into() {
  cmake --install "$build" --prefix "$@" >"$work/log" 2>&1 || { cat "$work/log" >&2; fail "cmake --install $* failed"; }
}
prefix="$work/plain"
stripped="$work/stripped"
install_into "$prefix"
install_into "$stripped" --strip

# The first line of --version is the program and the version; licence lines may follow.
for program in packlead packlead-sim; do
  for root in "$prefix" "$stripped"; do
    [ -x "$root/bin/$program" ] || fail "bin/$program is not installed in $root"
    out=$("$root/bin/$program" --version 2>&1 | head -n 1)
    [ "$out" = "$program $version" ] || fail "$root/bin/$program --version printed '$out', not '$program $version'"
  done
  file -L "$stripped/bin/$program" | grep -q ', stripped' || fail "the --strip install's $program is not stripped: $(file -L "$stripped/bin/$program")"
  file -L "$prefix/bin/$program" | grep -q ', not stripped' || fail "the plain install's $program lost its symbols"
done

id=org.packlead.Packlead
entry="$prefix/share/applications/$id.desktop"
[ -f "$entry" ] || fail "share/applications/$id.desktop is not installed"
desktop-file-validate "$entry" || fail "desktop-file-validate rejects the entry"
key() { sed -n "s/^$1=//p" "$entry"; }
[ "$(key Name)" = "Packlead" ] || fail "the entry's Name is '$(key Name)'"
[ -n "$(key Comment)" ] || fail "the entry has no Comment"
categories=";$(key Categories)"
[[ "$categories" == *";Education;"* && "$categories" == *";Simulation;"* ]] || fail "the entry's Categories are '$(key Categories)'"
[ -x "$prefix/bin/$(key Exec | cut -d' ' -f1)" ] || fail "the entry's Exec '$(key Exec)' is not installed"
[ "$(key Icon)" = "$id" ] || fail "the entry's Icon is '$(key Icon)', not the application's id $id"

# The metainfo names the application's id and launches the installed entry.
metainfo="$prefix/share/metainfo/$id.metainfo.xml"
[ -f "$metainfo" ] || fail "share/metainfo/$id.metainfo.xml is not installed"
grep -q "<id>$id</id>" "$metainfo" || fail "the metainfo's id is not $id"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" || fail "the metainfo does not launch $id.desktop"

# The icon at each size, drawn on that area: the body, the snout and the nose lie at the same places
# of the 32-unit grid, opaque; the corner outside the head is fully transparent. The pixels are read
# as #RRGGBBAA, which a picture without an alpha channel does not give. 16 x 16 is the 32 x 32
# picture reduced, so its probes lie on pixels whose 2 x 2 source block is of one colour.
for size in 16 32 48 64 128 256; do
  png="$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png"
  [ -f "$png" ] || fail "the ${size} x ${size} icon '$png' is not installed"
  [ "$(identify -format '%w x %h' "$png")" = "$size x $size" ] || fail "the ${size} icon is $(identify -format '%w x %h' "$png")"
  while read -r gx gy colour what; do
    x=$((gx * size / 32)) y=$((gy * size / 32))
    seen=$(convert "$png" -crop "1x1+$x+$y" -depth 8 txt:- | grep -o '#[0-9A-F]\{8\}')
    [ "$seen" = "$colour" ] || fail "the ${size} icon's $what at grid ($gx, $gy), pixel ($x, $y), is '$seen', not $colour"
  done <<'PROBES'
12 8 #EBD200FF body
24 20 #FFE600FF snout
28 20 #000000FF nose
0 0 #00000000 corner
PROBES
done
echo "ok (install tree)"
