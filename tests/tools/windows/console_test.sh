#!/usr/bin/env bash
# The tools of the Windows build on a console, under Wine: names in any script reach the console as
# they are, in the lines a tool prints and in its messages. script(1) gives the program a terminal,
# which Wine makes its console; what reaches the console comes back as the terminal's UTF-8. (Wine's
# console shows a character outside the BMP as two replacement characters, one for each half of its
# surrogate pair, so the names here stay inside the BMP.)
#   console_test.sh WINE-RUN.SH WINE-PREFIX PACKLEAD-ICON.EXE WINLET-SNAPSHOT.EXE
set -euo pipefail

if [[ $# -ne 4 ]]; then
  sed -n '7s/^# \{0,1\}//p' "$0" >&2
  exit 2
fi
wine_run=$(realpath "$1")
prefix=$(realpath "$2")
icon=$(realpath "$3")
snapshot=$(realpath "$4")

# shellcheck source-path=SCRIPTDIR source=../../support/shell_test.sh
source "$(dirname "$0")/../../support/shell_test.sh"
need_tools console_test script
make_work tools-console
# The terminal is UTF-8, and so are the arguments, as a user's terminal gives them.
export LC_ALL=C.UTF-8

# Runs a program of the build on a console in $work; what the console showed, without the cursor's
# escape sequences and the carriage returns, and then the exit code. The terminal is wide enough that
# the console breaks no line.
on_console() {
  local command status=0
  command="stty cols 200 rows 50; $(printf '%q ' sh "$wine_run" "$prefix" "$@")"
  (cd "$work" && script -qec "$command" /dev/null </dev/null >"$work/console") || status=$?
  sed 's/\x1b\[[0-9;?]*[A-Za-z]//g' "$work/console" | tr -d '\r'
  echo "exit $status"
}

folder='Ελληνικά 日本語 Jürgen'
shown=$(on_console "$snapshot" "$folder")
expected=
for file in app-icon-colour app-icon-mask app-icon sample-canvas sample-window; do
  expected+="$folder\\$file.png"$'\n'
  [[ -f "$work/$folder/$file.png" ]] || fail "winlet-snapshot wrote no '$folder/$file.png'"
done
[[ "$shown" == "${expected}exit 0" ]] || fail "winlet-snapshot showed: $shown"

shown=$(on_console "$icon" 32 'nowhere-Кириллица/dög-日本.png')
[[ "$shown" == "packlead-icon: cannot write 'nowhere-Кириллица/dög-日本.png': No such file or directory"$'\n'"exit 1" ]] ||
  fail "packlead-icon showed: $shown"
echo "ok (the tools on a Windows console)"
