#!/usr/bin/env bash
# Cross-builds Packlead for 64-bit Windows with MinGW-w64 into build-windows/, and tests it under Wine.
#   tools/build-windows.sh                      install what is missing, make the Wine prefix, configure
#                                               and build (the programs and packlead-setup.exe)
#   tools/build-windows.sh --test               then run the Windows tests under Wine (CTest, with the
#                                               installer test and the soak, which is the Linux build's
#                                               packlead-soak), and the Linux/Windows parity test of
#                                               packlead-sim against the Linux build in build/
#   tools/build-windows.sh --test --linux-build DIR
#                                               the same, against the Linux build in DIR
# Without a Linux build (build/packlead-sim) the parity test is left out, with a note; a folder given
# with --linux-build must hold one. Runs as root, or through sudo for another user; needs no terminal.
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$PWD
build_dir=$source_dir/build-windows

run_tests=no
linux_build=
linux_build_given=no
while [[ $# -gt 0 ]]; do
  case "$1" in
    --test) run_tests=yes ;;
    --linux-build)
      [[ $# -ge 2 ]] || { echo "build-windows.sh: --linux-build needs a folder" >&2; exit 2; }
      linux_build=$2
      linux_build_given=yes
      shift
      ;;
    *) echo "build-windows.sh: unknown argument '$1' (see the top of this script)" >&2; exit 2 ;;
  esac
  shift
done
[[ -n "$linux_build" ]] || linux_build=$source_dir/build

# The cross compilers (the -posix ones, which have std::thread), zlib for Windows, GoogleTest's
# sources, NSIS for the installer, Wine to run the tests, and the fonts the Wine prefix gets; the
# tests of the windows packlead.exe opens (its own and the Start-menu shortcut's) run on a private
# Xvfb display with openbox and drive and watch it with xdotool, xprop, xwininfo and ImageMagick.
packages=(cmake make g++-mingw-w64-x86-64-posix libz-mingw-w64-dev googletest nsis wine64 wine fonts-wine
          fonts-dejavu-core xvfb openbox xdotool x11-utils imagemagick)
missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [[ ${#missing[@]} -gt 0 ]]; then
  as_root=()
  [[ $(id -u) -ne 0 ]] && as_root=(sudo)
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  "${as_root[@]}" apt-get update -qq </dev/null
  "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null
fi

# Wine in the build's own prefix, quiet, without the Mono and Gecko installers and without menu
# entries in the home folder (the same settings as tools/wine-run.sh, which the tests go through).
export WINEPREFIX=$build_dir/wine-prefix
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
mkdir -p "$build_dir"
if [[ ! -f "$WINEPREFIX/system.reg" ]]; then
  echo "Making the Wine prefix $WINEPREFIX"
  start=$(date +%s)
  wine wineboot -i </dev/null >"$build_dir/wine-prefix.log" 2>&1
  wineserver -w
  echo "Made the Wine prefix in $(($(date +%s) - start)) s"
fi
# Wine does not read Debian's own Wine fonts; the toolkit's caption font is Tahoma, and DejaVu Sans
# is there for text in any other font.
fonts=$WINEPREFIX/drive_c/windows/Fonts
mkdir -p "$fonts"
cp /usr/share/wine/fonts/tahoma.ttf /usr/share/wine/fonts/tahomabd.ttf "$fonts/"
cp /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf "$fonts/"

cmake -S "$source_dir" -B "$build_dir" -DCMAKE_TOOLCHAIN_FILE="$source_dir/cmake/mingw-w64-x86_64.cmake" \
  -DPACKLEAD_LINUX_BUILD="$(realpath -m "$linux_build")" </dev/null
cmake --build "$build_dir" -j"$(nproc)" </dev/null

[[ $run_tests == yes ]] || exit 0

# A persistent wineserver for the whole run, started with all three standard streams away from the
# caller's: the services Wine starts inherit them, and CTest would wait for those pipes forever. It
# also spares each test Wine's start-up.
wineserver -p </dev/null >/dev/null 2>&1
wine cmd /c exit </dev/null >/dev/null 2>&1
trap 'wineserver -k </dev/null >/dev/null 2>&1 || true' EXIT

status=0
# The tests without a display run side by side; then the ones that open windows, one at a time,
# each on a virtual display of its own and in a Wine session of its own. Wine keeps a session's
# desktop for a while after the last program that used it, bound to the display it was made on (or
# to none): a test that opens windows on another display meanwhile gets that desktop and loses the
# window manager's resizes of its windows.
start_wine_session() {
  wineserver -p </dev/null >/dev/null 2>&1
  wine cmd /c exit </dev/null >/dev/null 2>&1
}
# Under load Wine now and then fails to start a program at all (it ends at once, before the
# program's first line of output): a test that fails is run once more, and fails if it fails again.
# When that happens to a test program while CTest lists its tests, CTest stops before it runs any:
# then the whole step runs once more (and what fails then, fails).
run_parallel_tests() {
  ctest --test-dir "$build_dir" --output-on-failure -j"$(nproc)" --timeout 300 --repeat until-pass:2 -LE wine-display \
    </dev/null 2>&1 | tee "$build_dir/parallel-tests.log"
  return "${PIPESTATUS[0]}"
}
if ! run_parallel_tests; then
  if grep -q 'Error running test executable' "$build_dir/parallel-tests.log"; then
    echo "Wine did not start a test program while CTest listed the tests: once more"
    run_parallel_tests || status=1
  else
    status=1
  fi
fi
for test in $(ctest --test-dir "$build_dir" -N -L wine-display | awk '/Test +#/ {print $3}'); do
  wineserver -k </dev/null >/dev/null 2>&1
  wineserver -w </dev/null >/dev/null 2>&1
  start_wine_session
  ctest --test-dir "$build_dir" --output-on-failure --timeout 300 -R "^${test}\$" </dev/null || status=1
done

if [[ -x "$linux_build/packlead-sim" ]]; then
  bash "$source_dir/tests/app/packlead-sim/windows_parity_test.sh" "$linux_build/packlead-sim" \
    "$build_dir/packlead-sim.exe" "$source_dir/tools/wine-run.sh" "$WINEPREFIX" </dev/null || status=1
elif [[ $linux_build_given == yes ]]; then
  echo "build-windows.sh: $linux_build/packlead-sim is missing: build Linux there first" >&2
  status=1
else
  echo "build-windows.sh: NOTE: no Linux build in $linux_build, so the Linux/Windows parity test of" \
       "packlead-sim did not run (build Linux there first, or give --linux-build DIR)"
fi
exit $status
