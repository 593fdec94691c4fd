#!/usr/bin/env bash
# The exploit mitigations of the shipped Windows programs, read from their PE headers with objdump
# on the build machine (no Wine): each is a 64-bit image (PE32+) whose DllCharacteristics ask for
# ASLR (DYNAMIC_BASE) with 64-bit addresses (HIGH_ENTROPY_VA) and for data pages that cannot run
# (NX_COMPAT). The linker sets these by default; the test keeps them from being lost to a linker
# option or a change of toolchain. A program can only be moved by ASLR if it keeps its relocations,
# so each PROGRAM must have them too (a base relocation directory, and no "relocations stripped"
# flag). The installer's INSTALLER files are NSIS's own prebuilt stub with the installer's data:
# their flags are checked as well, and whether they keep their relocations is only reported, as
# Debian's NSIS makes its stubs without them.
#   pe_flags_test.sh OBJDUMP PROGRAM... -- INSTALLER...
set -u
objdump=${1:?usage: pe_flags_test.sh OBJDUMP PROGRAM... -- INSTALLER...}
shift

# shellcheck source-path=SCRIPTDIR source=../../support/shell_test.sh
source "$(dirname "$0")/../../support/shell_test.sh"
need_tools pe_flags_test "$objdump"

# The DllCharacteristics bits, and the file header's Characteristics bit of stripped relocations.
declare -A dll_bits=([DYNAMIC_BASE]=0x40 [HIGH_ENTROPY_VA]=0x20 [NX_COMPAT]=0x100)
relocs_stripped=0x1

# check FILE KIND: KIND is program or installer.
check() {
  local file=$1 kind=$2 headers dll characteristics relocations name
  name=$(basename "$file")
  [ -f "$file" ] || fail "$file is missing"
  headers=$("$objdump" -p "$file") || fail "$objdump cannot read $name"
  grep -Eq '^Magic[[:space:]]+020b[[:space:]]+\(PE32\+\)' <<<"$headers" ||
    fail "$name is not a 64-bit image: $(grep -E '^Magic' <<<"$headers")"
  dll=$(awk '$1 == "DllCharacteristics" { print "0x" $2 }' <<<"$headers")
  [[ "$dll" =~ ^0x[0-9a-fA-F]+$ ]] || fail "$name has no DllCharacteristics in objdump's output"
  for flag in DYNAMIC_BASE HIGH_ENTROPY_VA NX_COMPAT; do
    ((dll & dll_bits[$flag])) || fail "$name's DllCharacteristics $dll lack $flag"
  done
  characteristics=$(awk '$1 == "Characteristics" { print $2; exit }' <<<"$headers")
  [[ "$characteristics" =~ ^0x[0-9a-fA-F]+$ ]] || fail "$name has no Characteristics in objdump's output"
  relocations=$(awk '$1 == "Entry" && $2 == "5" { print "0x" $4 }' <<<"$headers")
  if ((characteristics & relocs_stripped)) || [[ -z "$relocations" ]] || ((relocations == 0)); then
    [ "$kind" = installer ] || fail "$name has no relocations (Characteristics $characteristics, base relocation directory of ${relocations:-no} bytes): ASLR cannot move it"
    relocations="none"
  else
    relocations="$((relocations)) bytes"
  fi
  echo "$name: DllCharacteristics $dll (DYNAMIC_BASE HIGH_ENTROPY_VA NX_COMPAT), relocations: $relocations"
}

kind=program
checked=0
for file in "$@"; do
  if [ "$file" = -- ]; then
    kind=installer
    continue
  fi
  check "$file" "$kind"
  checked=$((checked + 1))
done
[ "$checked" -gt 0 ] || fail "no files to check"
echo "ok ($checked Windows images)"
