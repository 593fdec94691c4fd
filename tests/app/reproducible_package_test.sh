#!/usr/bin/env bash
# Two builds of one source tree give the same Debian package, byte for byte. The tree (without .git
# and the build folders) is copied into two folders whose names differ in length; the first is built
# in a build folder inside it, as the README builds, the second in one beside it, with another umask
# and a minute or so later. Each is configured with the default build type (the one the README
# packages) and without the tests and benchmarks, built and packaged with `cpack -G DEB`, without
# SOURCE_DATE_EPOCH: a tree outside git dates the package by its changelog entry, which the test
# checks too. When the packages differ, the test names the archive members and the packaged files
# that differ, and the files that hold the name of either build's folder.
#
#   reproducible_package_test.sh SOURCE_DIR CMAKE CPACK CXX_COMPILER
# Exit code 0 on success, 1 on failure, 77 when a tool is missing (CTest counts that as skipped).
set -u
usage="usage: reproducible_package_test.sh SOURCE_DIR CMAKE CPACK CXX_COMPILER"
source_dir=${1:?$usage}
cmake=${2:?$usage}
cpack=${3:?$usage}
cxx=${4:?$usage}

# shellcheck source-path=SCRIPTDIR source=../support/shell_test.sh
source "$(dirname "$0")/../support/shell_test.sh"
need_tools reproducible_package_test "$cmake" "$cpack" "$cxx" make ar dpkg-deb dpkg-shlibdeps tar gzip cmp diff
make_work packlead-reproducible

jobs=$(nproc)
started=$(date +%s)

# package NAME TREE BUILD UMASK: copies the source tree into TREE, builds it in BUILD and packages it;
# the package is $BUILD/package/*.deb.
package() {
  local name=$1 tree=$2 build=$3 mask=$4 began
  began=$(date +%s)
  mkdir -p "$tree" || fail "cannot make $tree"
  tar -C "$source_dir" --exclude=./.git --exclude='./build*' -cf - . | tar -C "$tree" -xf - ||
    fail "copying the source tree into $tree failed"
  (
    umask "$mask"
    unset SOURCE_DATE_EPOCH
    "$cmake" -S "$tree" -B "$build" -DCMAKE_CXX_COMPILER="$cxx" -DBUILD_TESTING=OFF -DPACKLEAD_BENCHMARKS=OFF &&
      "$cmake" --build "$build" -j"$jobs" &&
      cd "$build" && "$cpack" -G DEB -B "$build/package"
  ) >"$work/$name.log" 2>&1 || { tail -n 40 "$work/$name.log" >&2; fail "the $name build failed (the end of its log above)"; }
  echo "the $name build ($build, umask $mask) took $(($(date +%s) - began)) s"
}
package first "$work/a/packlead" "$work/a/packlead/build" 022
package second "$work/second-copy/source" "$work/second-copy/out-of-tree-build" 002

debs=()
for build in "$work/a/packlead/build" "$work/second-copy/out-of-tree-build"; do
  deb=$(ls "$build"/package/*.deb 2>/dev/null)
  [ -f "$deb" ] || fail "cpack made no single .deb in $build/package: '$deb'"
  debs+=("$deb")
done

# unpack DEB FOLDER: the archive's members, and the control and data archives unpacked beside them.
unpack() {
  mkdir -p "$2/control" "$2/data"
  (cd "$2" && ar x "$1") || fail "ar cannot read $1"
  dpkg-deb --ctrl-tarfile "$1" | tar -C "$2/control" -xf - || fail "cannot unpack the control archive of $1"
  dpkg-deb --fsys-tarfile "$1" | tar -C "$2/data" -xf - || fail "cannot unpack the data archive of $1"
}
unpack "${debs[0]}" "$work/unpacked-first"
unpack "${debs[1]}" "$work/unpacked-second"

if ! cmp -s "${debs[0]}" "${debs[1]}"; then
  echo "the packages differ ($(stat -c %s "${debs[0]}") and $(stat -c %s "${debs[1]}") bytes):" >&2
  cmp "${debs[0]}" "${debs[1]}" >&2
  diff <(TZ=UTC ar tv "${debs[0]}") <(TZ=UTC ar tv "${debs[1]}") >&2
  for member in $(ar t "${debs[0]}"); do
    cmp -s "$work/unpacked-first/$member" "$work/unpacked-second/$member" || echo "  member $member differs" >&2
  done
  diff -rq "$work/unpacked-first/control" "$work/unpacked-second/control" >&2
  diff -rq "$work/unpacked-first/data" "$work/unpacked-second/data" >&2
  diff <(dpkg-deb --fsys-tarfile "${debs[0]}" | tar -tv --full-time) \
       <(dpkg-deb --fsys-tarfile "${debs[1]}" | tar -tv --full-time) >&2
  grep -rlF -e "$work/a" -e "$work/second-copy" "$work/unpacked-first/data" "$work/unpacked-second/data" |
    sed 's/^/  holds a build folder: /' >&2
  fail "two builds of the same tree gave different packages"
fi

# Without git and SOURCE_DATE_EPOCH, every entry of the package carries the time of its changelog
# entry.
changelog=$(ls "$work/unpacked-first/data/usr/share/doc/packlead"/changelog*.gz 2>/dev/null | head -n 1)
[ -f "$changelog" ] || fail "the package has no changelog"
stamp=$(gzip -dc "$changelog" | sed -n 's/^ -- .*>  //p' | head -n 1)
want=$(date -u -d "$stamp" '+%Y-%m-%d %H:%M:%S') || fail "the changelog's date '$stamp' cannot be read"
seen=$(dpkg-deb --fsys-tarfile "${debs[0]}" | tar -tv --full-time --utc | awk '{ print $4, $5 }' | sort -u)
[ "$seen" = "$want" ] || fail "the package's files are dated '$(tr '\n' ' ' <<<"$seen")', not the changelog's $want"

echo "ok (two builds gave the same $(basename "${debs[0]}"), $(stat -c %s "${debs[0]}") bytes, in $(($(date +%s) - started)) s)"
