#!/usr/bin/env bash
# The install tree: `cmake --install BUILD --prefix P` into a fresh folder gives the two programs,
# the desktop entry that desktop-file-validate accepts and whose Exec and Icon are installed, and the
# icon drawn at 32, 64 and 128 pixels; both programs print the build's version.
#
#   install_test.sh BUILD_DIR VERSION
# Exit code 0 on success, 1 on failure, 77 when a tool is missing (CTest counts that as skipped).
set -u
build=${1:?usage: install_test.sh BUILD_DIR VERSION}
version=${2:?usage: install_test.sh BUILD_DIR VERSION}

for tool in desktop-file-validate convert identify; do
  command -v "$tool" >/dev/null 2>&1 || { echo "install_test: $tool is not installed" >&2; exit 77; }
done

prefix=$(mktemp -d "${TMPDIR:-/tmp}/packlead-install.XXXXXX")
trap 'rm -rf "$prefix"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >"$prefix.log" 2>&1 || { cat "$prefix.log" >&2; rm -f "$prefix.log"; fail "cmake --install failed"; }
rm -f "$prefix.log"

for program in packlead packlead-sim; do
  [ -x "$prefix/bin/$program" ] || fail "bin/$program is not installed"
  out=$("$prefix/bin/$program" --version 2>&1)
  [ "$out" = "$program $version" ] || fail "$program --version printed '$out', not '$program $version'"
done

entry="$prefix/share/applications/packlead.desktop"
[ -f "$entry" ] || fail "share/applications/packlead.desktop is not installed"
desktop-file-validate "$entry" || fail "desktop-file-validate rejects the entry"
key() { sed -n "s/^$1=//p" "$entry"; }
[ "$(key Name)" = "Packlead" ] || fail "the entry's Name is '$(key Name)'"
[ -n "$(key Comment)" ] || fail "the entry has no Comment"
categories=";$(key Categories)"
[[ "$categories" == *";Education;"* && "$categories" == *";Simulation;"* ]] || fail "the entry's Categories are '$(key Categories)'"
[ -x "$prefix/bin/$(key Exec | cut -d' ' -f1)" ] || fail "the entry's Exec '$(key Exec)' is not installed"

# The icon at each size, drawn on that area: the body, the snout, the nose and the background lie
# at the same places of the 32-unit grid.
for size in 32 64 128; do
  png="$prefix/share/icons/hicolor/${size}x${size}/apps/$(key Icon).png"
  [ -f "$png" ] || fail "the ${size} x ${size} icon '$png' is not installed"
  [ "$(identify -format '%w x %h' "$png")" = "$size x $size" ] || fail "the ${size} icon is $(identify -format '%w x %h' "$png")"
  u=$((size / 32))
  while read -r gx gy colour what; do
    seen=$(convert "$png" -crop "1x1+$((gx * u))+$((gy * u))" -depth 8 txt:- | grep -o '#[0-9A-F]\{6\}')
    [ "$seen" = "$colour" ] || fail "the ${size} icon's $what at grid ($gx, $gy) is $seen, not $colour"
  done <<'PROBES'
12 8 #EBD200 body
25 20 #FFE600 snout
29 20 #000000 nose
12 0 #FFFFFF background
PROBES
done
echo "ok (install tree)"
