#!/bin/sh
# Runs a program of the Windows build under Wine, in the build's own Wine prefix:
#   wine-run.sh PREFIX PROGRAM.exe [ARGUMENTS...]
# The cross build's toolchain file names this script as the emulator, so CTest and the build steps
# start every .exe through it. PREFIX is made by tools/build-windows.sh.
#
# WINEDEBUG=-all keeps Wine's own diagnostics (such as the note that the 32-bit half is missing) off
# the program's standard error, and the DLL overrides keep Wine from offering to install Mono and
# Gecko and from writing menu entries into the home folder.
set -e
if [ $# -lt 2 ]; then
  echo "usage: wine-run.sh PREFIX PROGRAM.exe [ARGUMENTS...]" >&2
  exit 2
fi
WINEPREFIX=$1
shift
WINEDEBUG=-all
WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export WINEPREFIX WINEDEBUG WINEDLLOVERRIDES
exec wine "$@"
