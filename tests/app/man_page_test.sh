#!/usr/bin/env bash
# A program's manual page against the program: the page lists exactly the long options that
# PROGRAM --help lists, names the version PROGRAM --version prints, and man and groff format it
# without a warning.
#
#   man_page_test.sh PROGRAM PAGE.1
# Exit code 0 on success, 1 on failure, 77 when a tool is missing (CTest counts that as skipped).
# The tools come from the Debian packages man-db (man) and groff-base (groff).
set -u
program=${1:?usage: man_page_test.sh PROGRAM PAGE.1}
page=${2:?usage: man_page_test.sh PROGRAM PAGE.1}
# shellcheck source-path=SCRIPTDIR source=../support/shell_test.sh
source "$(dirname "$0")/../support/shell_test.sh"
need_tools man_page_test man groff
step=$(basename "$page")  # failures name the page

# The options of the help: its option lines start with "  -x, --name" or "      --name".
from_help=$("$program" --help | sed -n 's/^  \(-[[:alnum:]], \|    \)--\([[:alnum:]-]*\).*/--\2/p' | sort)
[ -n "$from_help" ] || fail "$program --help lists no options"
# The options of the page: the tag lines after .TP in its OPTIONS section, whose roff "\-" is "-".
from_page=$(awk '/^\.SH / { in_options = ($2 == "OPTIONS") } in_options && tagged { print } { tagged = ($0 == ".TP") }' "$page" |
  sed 's/\\-/-/g' | grep -o -- '--[[:alnum:]-]*' | sort)
[ "$from_help" = "$from_page" ] ||
  fail "the options differ from $program --help (< help, > page):"$'\n'"$(diff <(echo "$from_help") <(echo "$from_page"))"

# The page's footer names the version of the build.
version=$("$program" --version | head -n 1 | awk '{ print $2 }')
grep -q "^\.TH [^ ]* 1 .*\"Packlead $version\"" "$page" || fail "its .TH line does not name Packlead $version"

# Formatted without a warning, by groff with every warning on and by man as lintian checks it.
warnings=$(groff -man -Tutf8 -ww -z "$page" 2>&1) || fail "groff failed: $warnings"
[ -z "$warnings" ] || fail "groff warns: $warnings"
warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null) ||
  fail "man failed: $warnings"
[ -z "$warnings" ] || fail "man warns: $warnings"
for section in NAME SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS" EXAMPLES "SEE ALSO"; do
  grep -q "^\.SH \"\{0,1\}$section\"\{0,1\}$" "$page" || fail "it has no section $section"
done
echo "ok ($(basename "$page"): $(echo $from_page))"
