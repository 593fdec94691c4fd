#!/usr/bin/env bash
# The seeded soak of packlead.exe under Wine: packlead-soak, a Linux program, drives the Windows
# program's windows on the X display (run it inside tools/with-xvfb.sh) as it drives packlead on
# Linux, and answers its message boxes as USER's take an answer.
#   packlead_soak_test.sh PACKLEAD-SOAK SECONDS SEED LOG PACKLEAD.EXE WINE-EXEC.SH WINE-PREFIX
# PACKLEAD-SOAK is the soak of a Linux build (tools/build-windows.sh gives its build's; CMake's
# PACKLEAD_LINUX_BUILD): without it the test is skipped (77), as it is without Wine. The log of the
# actions goes to LOG, packlead.exe's standard error to LOG.stderr.
set -u
[ $# -eq 7 ] || { echo "usage: packlead_soak_test.sh PACKLEAD-SOAK SECONDS SEED LOG PACKLEAD.EXE WINE-EXEC.SH WINE-PREFIX" >&2; exit 2; }
soak=$1 seconds=$2 seed=$3 log=$4 packlead=$5 wine_exec=$6 prefix=$7
if [ ! -x "$soak" ]; then
  echo "packlead_soak_test: no Linux packlead-soak at $soak (build Linux first)" >&2
  exit 77
fi
command -v wine >/dev/null || { echo "packlead_soak_test: wine is not installed" >&2; exit 77; }
exec "$soak" --seconds "$seconds" --seed "$seed" --platform wine --log "$log" -- /bin/sh "$wine_exec" "$prefix" "$packlead"
