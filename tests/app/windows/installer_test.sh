#!/usr/bin/env bash
# The Windows installer under Wine: a silent install puts the programs under Program Files, lists
# Packlead with the installed programs (the uninstall key and its values) and, with packlead.exe,
# makes the Start-menu shortcut; the silent uninstall that the key names removes all of it again.
#   installer_test.sh SETUP.EXE WINE-RUN.SH WINE-PREFIX VERSION BUILD-DIR PROGRAM...
# PROGRAM... are the names of the programs the installer holds (packlead-sim.exe, ...).
set -euo pipefail

setup=$1 wine_run=$2 prefix=$3 version=$4 build=$5
shift 5
programs=("$@")

fail() {
  echo "installer_test: $*" >&2
  exit 1
}
wine_run() { sh "$wine_run" "$prefix" "$@"; }

key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Packlead'
folder="$prefix/drive_c/Program Files/Packlead"
shortcut="$prefix/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Packlead.lnk"
[[ -e "$folder" ]] && fail "Packlead is installed in the prefix already: $folder"

# After a failed check, the next run must find the prefix as before: uninstall what is left.
clean_up() {
  local status=$?
  if [[ $status -ne 0 ]]; then
    [[ -x "$folder/uninstall.exe" ]] && wine_run 'C:\Program Files\Packlead\uninstall.exe' /S </dev/null >/dev/null 2>&1
    for _ in $(seq 1 100); do
      [[ -e "$folder/uninstall.exe" ]] || break
      sleep 0.1
    done
    rm -rf "$folder" "$shortcut"
    wine_run reg delete "$key" /f </dev/null >/dev/null 2>&1 || true
  fi
  exit $status
}
trap clean_up EXIT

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
out=$(wine_run "$folder/packlead-sim.exe" --version </dev/null 2>&1 | tr -d '\r')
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
for _ in $(seq 1 300); do
  [[ -e "$folder" ]] || break
  sleep 0.1
done
[[ ! -e "$folder" ]] || fail "the folder is still there 30 s after the uninstall: $(ls "$folder")"
[[ ! -e "$shortcut" ]] || fail "the Start-menu shortcut is still there after the uninstall"
if wine_run reg query "$key" </dev/null >/dev/null 2>&1; then
  fail "the uninstall key is still there after the uninstall"
fi
echo "installer_test: installed ${programs[*]} as $version and uninstalled them"
