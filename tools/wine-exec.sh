#!/bin/sh
# Runs a program of the Windows build under Wine as this very process, for a caller that watches
# the process itself (its id, its processor time, its exit status) and everything on its standard
# error, as packlead-soak does:
#   wine-exec.sh PREFIX PROGRAM.exe [ARGUMENTS...]
# tools/wine-run.sh leaves it to the program's start to bring up the prefix's wineserver and Wine's
# services (the desktop process, the service manager); those inherit the program's streams and may
# write to its standard error, and they live on after it. Here they are started first, with their
# streams sent to /dev/null, then Wine replaces this shell (exec), so the program runs in this
# process with the caller's streams. The settings are tools/wine-run.sh's: WINEDEBUG=-all keeps
# Wine's own diagnostics away, the DLL overrides keep it from offering Mono and Gecko and from
# writing menu entries into the home folder.
set -e
if [ $# -lt 2 ]; then
  echo "usage: wine-exec.sh PREFIX PROGRAM.exe [ARGUMENTS...]" >&2
  exit 2
fi
WINEPREFIX=$1
shift
WINEDEBUG=-all
WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export WINEPREFIX WINEDEBUG WINEDLLOVERRIDES
# A server that stays 30 s after the last program of the prefix ends (one that runs already is
# kept, with its own lifetime), then a program that ends at once, which starts the services on
# this display.
wineserver -p30 </dev/null >/dev/null 2>&1 || true
wine cmd /c exit </dev/null >/dev/null 2>&1 || true
exec wine "$@"
