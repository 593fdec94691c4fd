#!/usr/bin/env bash
# The Windows installer under Wine: a silent install puts the programs under Program Files, lists
# Packlead with the installed programs (the uninstall key and its values) and, with packlead.exe,
# makes the Start-menu shortcut, which starts the installed program; the silent uninstall that the
# key names removes all of it again.
#   installer_test.sh SETUP.EXE WINE-RUN.SH WINE-PREFIX VERSION PROGRAM-DIR PROGRAM...
# PROGRAM-DIR holds the programs as the installer took them, PROGRAM... are their names
# (packlead-sim.exe, ...). With
# packlead.exe among them the shortcut opens a window, so the test then needs a display with a window
# manager (tools/with-xvfb.sh gives one) and xdotool, xprop and import; a failed check of that window
# leaves its screenshot in the current folder (installer_test_failure.png; CTest runs the test in the
# build's tests/app folder).
set -euo pipefail

setup=$1 wine_run=$2 prefix=$3 version=$4 build=$5
shift 5
programs=("$@")

# shellcheck source-path=SCRIPTDIR source=../../support/shell_test.sh
source "$(dirname "$0")/../../support/shell_test.sh"
wine_run() { sh "$wine_run" "$prefix" "$@"; }
# A failure shows what the program folder holds, if it is there.
failure_details() { [[ ! -e "$folder" ]] || echo "$folder holds: $(ls "$folder")"; }

key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Packlead'
folder="$prefix/drive_c/Program Files/Packlead"
shortcut="$prefix/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Packlead.lnk"
[[ -e "$folder" ]] && fail "Packlead is installed in the prefix already: $folder"

# After a failed check, the next run must find the prefix as before: end the program the shortcut
# started, if it still runs, and uninstall what is left. shortcut_started is set once the shortcut is
# started, program_pid once its window names the program's process.
program_pid=""
shortcut_started=""
uninstaller_gone() { [[ ! -e "$folder/uninstall.exe" ]]; }
clean_up() {
  if [[ $exit_status -ne 0 ]]; then
    # The program may be up before its window is found: on the test's own display every window
    # with its title is its.
    if [[ -n "$shortcut_started" && -n "${DISPLAY:-}" ]]; then
      for w in $(xdotool search --name '^Packlead>\* : Action view$' 2>/dev/null); do
        program_pid="$program_pid $(xprop -id "$w" _NET_WM_PID 2>/dev/null | awk '{print $3}' || true)"
      done
    fi
    for p in $program_pid; do
      kill "$p" 2>/dev/null || true
    done
    sleep 0.5
    [[ -x "$folder/uninstall.exe" ]] && wine_run 'C:\Program Files\Packlead\uninstall.exe' /S </dev/null >/dev/null 2>&1
    poll 10 uninstaller_gone
    rm -rf "$folder" "$shortcut"
    wine_run reg delete "$key" /f </dev/null >/dev/null 2>&1 || true
  fi
}
at_exit clean_up

# A registry value as reg.exe prints it: "    NAME    TYPE    DATA".
reg_value() {
  wine_run reg query "$key" /v "$1" </dev/null 2>/dev/null | tr -d '\r' |
    awk -v name="$1" '$1 == name { $1 = ""; $2 = ""; sub(/^  /, ""); print; exit }'
}

wine_run "$setup" /S </dev/null >/dev/null 2>&1 || fail "the silent install failed with exit code $?"

# The programs, byte for byte as built, and the uninstaller; nothing else.
[[ -d "$folder" ]] || fail "no folder $folder after the install"
for program in "${programs[@]}"; do
  cmp -s "$build/$program" "$folder/$program" || fail "$program is not installed as built"
done
expected=$(printf '%s\n' "${programs[@]}" uninstall.exe | sort)
installed=$(ls "$folder" | sort)
[[ "$installed" == "$expected" ]] || fail "installed files: $(echo $installed), expected: $(echo $expected)"
# The first line of --version is the program and the version; the licence lines follow.
out=$(wine_run "$folder/packlead-sim.exe" --version </dev/null 2>&1 | tr -d '\r' | head -n 1)
[[ "$out" == "packlead-sim $version" ]] || fail "the installed packlead-sim.exe --version prints '$out'"

# The shortcut exists exactly when the program it starts is installed.
has_packlead=no
[[ " ${programs[*]} " == *" packlead.exe "* ]] && has_packlead=yes
if [[ $has_packlead == yes ]]; then
  [[ -f "$shortcut" ]] || fail "no Start-menu shortcut $shortcut"
  icon='C:\Program Files\Packlead\packlead.exe'
else
  [[ ! -e "$shortcut" ]] || fail "a Start-menu shortcut without packlead.exe"
  icon='C:\Program Files\Packlead\uninstall.exe'
fi

# The shortcut starts the installed packlead.exe, as a click on it in the Start menu would: its main
# window appears and belongs to the program under Program Files, and the close question answered y
# ends that program. (Wine's `start /wait` returns at once for a shortcut, without waiting for the
# program it starts, so the test follows the program by the process id its window names.)
if [[ $has_packlead == yes ]]; then
  [[ -n "${DISPLAY:-}" ]] || fail "no display to start the shortcut on (run the test inside tools/with-xvfb.sh)"
  for tool in xdotool xprop import; do
    command -v "$tool" >/dev/null 2>&1 || fail "$tool, which the check of the shortcut needs, is not installed"
  done
  main_title='^Packlead>\* : Action view$'
  # From here on a failed check keeps a screenshot.
  failure_shot="$PWD/installer_test_failure.png"
  # The visible windows with the main window's title (the close question has it too); xdotool
  # search fails when it finds none.
  main_windows() { xdotool search --onlyvisible --name "$main_title" 2>/dev/null || true; }
  count_main() { main_windows | wc -l; }
  main_window_found() { window=$(main_windows | head -n 1); [[ -n "$window" ]]; }
  question_open() { [[ $(count_main) -ge 2 ]]; }
  [[ $(count_main) -eq 0 ]] || fail "a window titled 'Packlead>* : Action view' is open before the shortcut starts"
  started_by=1
  timeout 30 sh "$wine_run" "$prefix" start 'C:\ProgramData\Microsoft\Windows\Start Menu\Programs\Packlead.lnk' \
    </dev/null >/dev/null 2>&1 && started_by=0
  shortcut_started=yes  # from here on, a failed check ends the program the shortcut started
  [[ $started_by -eq 0 ]] || fail "start on the Start-menu shortcut failed or did not return within 30 s"
  window=""
  wait_until 30 "the Start-menu shortcut opened no window titled 'Packlead>* : Action view' within 30 s" main_window_found
  program_pid=$(xprop -id "$window" _NET_WM_PID | awk '{print $3}')
  [[ "$program_pid" =~ ^[0-9]+$ ]] || fail "the shortcut's window has no _NET_WM_PID"
  started=$(tr '\0' ' ' <"/proc/$program_pid/cmdline" | sed 's/ *$//')
  [[ "$started" == 'C:\Program Files\Packlead\packlead.exe' ]] ||
    fail "the shortcut started '$started', not the installed packlead.exe"
  xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
  xdotool key --clearmodifiers alt+F4
  wait_until 5 "alt+F4 on the window the shortcut opened asked no question" question_open
  sleep 0.3  # the message box must have the keyboard before its answer is typed
  xdotool key y
  wait_until 10 "the program the shortcut started did not end 10 s after the answer y" has_ended "$program_pid"
  [[ $(count_main) -eq 0 ]] || fail "a window titled 'Packlead>* : Action view' stayed after the answer y"
  shortcut_started=""
  program_pid=""
  failure_shot=""
fi

# The uninstall key and its values.
check_value() {
  local got
  got=$(reg_value "$1")
  [[ "$got" == "$2" ]] || fail "$key $1 is '$got', expected '$2'"
}
check_value DisplayName "Packlead"
check_value DisplayVersion "$version"
check_value Publisher "the Packlead developers"
check_value InstallLocation 'C:\Program Files\Packlead'
check_value UninstallString '"C:\Program Files\Packlead\uninstall.exe"'
check_value QuietUninstallString '"C:\Program Files\Packlead\uninstall.exe" /S'
check_value DisplayIcon "$icon"
check_value NoModify 0x1
check_value NoRepair 0x1

# The silent uninstall as Windows would start it from QuietUninstallString. The uninstaller goes on
# in a copy of itself and returns at once, so the test waits until the folder is gone.
wine_run 'C:\Program Files\Packlead\uninstall.exe' /S </dev/null >/dev/null 2>&1 || fail "the silent uninstall failed"
folder_gone() { [[ ! -e "$folder" ]]; }
wait_until 30 "the folder is still there 30 s after the uninstall" folder_gone
[[ ! -e "$shortcut" ]] || fail "the Start-menu shortcut is still there after the uninstall"
if wine_run reg query "$key" </dev/null >/dev/null 2>&1; then
  fail "the uninstall key is still there after the uninstall"
fi
echo "installer_test: installed ${programs[*]} as $version and uninstalled them"
