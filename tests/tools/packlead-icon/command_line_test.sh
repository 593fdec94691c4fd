#!/usr/bin/env bash
# packlead-icon's command line: --help prints the usage and exits 0; an unknown option, a missing
# argument and a size out of range exit 2 with the usage on standard error and write no file; a good
# call writes an 8-bit RGBA PNG of the asked size.
#
#   command_line_test.sh PACKLEAD_ICON
set -u
icon=${1:?usage: command_line_test.sh PACKLEAD_ICON}
# shellcheck source-path=SCRIPTDIR source=../../support/shell_test.sh
source "$(dirname "$0")/../../support/shell_test.sh"
make_work packlead-icon
dir=$work

out=$("$icon" --help 2>/dev/null); rc=$?
[ "$rc" -eq 0 ] || fail "--help exited $rc"
[[ "$out" == "usage: packlead-icon SIZE FILE"* ]] || fail "--help printed '$out'"

while IFS='|' read -r what args; do
  # shellcheck disable=SC2086  # the arguments of each row are split on purpose
  err=$(cd "$dir" && "$icon" $args 2>&1 >/dev/null); rc=$?
  [ "$rc" -eq 2 ] || fail "$what ($args) exited $rc, not 2"
  [[ "$err" == *"usage: packlead-icon SIZE FILE"* ]] || fail "$what ($args) printed '$err'"
done <<'CASES'
an unknown option|--colour 32 out.png
an unknown option after the arguments|32 out.png -v
one argument|32
three arguments|32 out.png extra
a size below 16|15 out.png
a size above 1024|1025 out.png
a size that is not a number|32px out.png
CASES
[ -z "$(ls -A "$dir")" ] || fail "a refused call wrote $(ls -A "$dir")"

"$icon" 24 "$dir/icon.png" || fail "packlead-icon 24 FILE exited $?"
# The PNG header: the signature, then IHDR with width 24, height 24, bit depth 8 and colour type 6 (RGBA).
header=$(od -An -tx1 -j16 -N10 "$dir/icon.png" | tr -d ' \n')
[ "$header" = "00000018000000180806" ] || fail "the PNG's IHDR is $header, not 24 x 24 RGBA at 8 bits"
"$icon" 24 "$dir/missing/icon.png" 2>/dev/null; rc=$?
[ "$rc" -eq 1 ] || fail "writing into a missing folder exited $rc, not 1"
echo "ok (packlead-icon command line)"
