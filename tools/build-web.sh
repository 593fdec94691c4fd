#!/usr/bin/env bash
# Builds Packlead for web browsers with Emscripten into build-web/, and tests it in node and in
# headless Chromium.
#   tools/build-web.sh                       install what is missing, build zlib for WebAssembly,
#                                            configure and build: the site in build-web/site (the
#                                            page, packlead.js and packlead.wasm, the font and its
#                                            licence), packlead-sim.js for node and the test programs
#   tools/build-web.sh --test                then run the tests (CTest: the test programs in node or
#                                            in headless Chromium, the page end to end), and the
#                                            parity test of packlead-sim.js against the Linux build
#   tools/build-web.sh --test --linux-build DIR
#                                            the same, against the Linux build in DIR
# Without a Linux build (build/packlead-sim) the parity test and the comparison of the diagram's
# pixels with Linux are left out, with a note; a folder given with --linux-build must hold one. Runs
# as root, or through sudo for another user; needs no terminal. The site is served by any static web
# host, for example: python3 -m http.server -d build-web/site (then open http://localhost:8000/).
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$PWD
build_dir=$source_dir/build-web

run_tests=no
linux_build=
linux_build_given=no
while [[ $# -gt 0 ]]; do
  case "$1" in
    --test) run_tests=yes ;;
    --linux-build)
      [[ $# -ge 2 ]] || { echo "build-web.sh: --linux-build needs a folder" >&2; exit 2; }
      linux_build=$2
      linux_build_given=yes
      shift
      ;;
    *) echo "build-web.sh: unknown argument '$1' (see the top of this script)" >&2; exit 2 ;;
  esac
  shift
done
[[ -n "$linux_build" ]] || linux_build=$source_dir/build

# Emscripten (with Debian's clang, lld and node), GoogleTest's sources, the page's font, and for the
# tests Chromium (driven by puppeteer-core from npm) and Python for the local web server. dpkg-dev
# unpacks zlib's Debian sources.
packages=(cmake make emscripten googletest fonts-dejavu-core dpkg-dev xz-utils bzip2 python3)
[[ $run_tests == yes ]] && packages+=(chromium)
# npm from Debian, unless one is there already (with a node of another origin).
[[ $run_tests == yes ]] && ! command -v npm >/dev/null && packages+=(npm)
missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
as_root=()
[[ $(id -u) -ne 0 ]] && as_root=(sudo)
if [[ ${#missing[@]} -gt 0 ]]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  "${as_root[@]}" apt-get update -qq </dev/null
  "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null
fi
# Emscripten's tools run on node and need Debian's node modules (acorn) whichever node is first on
# the PATH.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
mkdir -p "$build_dir"

# zlib (the platform layer writes PNG files) from Debian's sources, compiled with emcc: Emscripten's
# own port downloads its sources from elsewhere. A private source list gives apt-get the sources
# without changing the machine's.
zlib_dir=$build_dir/zlib
if [[ ! -f "$zlib_dir/lib/libz.a" ]]; then
  echo "Building zlib for WebAssembly in $zlib_dir"
  rm -rf "$zlib_dir"
  mkdir -p "$zlib_dir/apt/lists/partial" "$zlib_dir/src" "$zlib_dir/lib" "$zlib_dir/include"
  echo "deb-src http://deb.debian.org/debian bookworm main" >"$zlib_dir/apt/sources.list"
  apt_private=(-o "Dir::Etc::SourceList=$zlib_dir/apt/sources.list" -o Dir::Etc::SourceParts=/dev/null
               -o "Dir::State::Lists=$zlib_dir/apt/lists" -o APT::Sandbox::User=root)
  apt-get -qq "${apt_private[@]}" update </dev/null
  (cd "$zlib_dir/src" && apt-get -qq "${apt_private[@]}" source --download-only zlib </dev/null)
  tar -xf "$zlib_dir"/src/zlib_*.orig.tar.* -C "$zlib_dir/src"
  zlib_src=$(find "$zlib_dir/src" -maxdepth 2 -name zlib.h -printf '%h\n' | head -n 1)
  objects=()
  for c in adler32 compress crc32 deflate infback inffast inflate inftrees trees uncompr zutil; do
    emcc -O2 -c "$zlib_src/$c.c" -o "$zlib_dir/src/$c.o"
    objects+=("$zlib_dir/src/$c.o")
  done
  emar rcs "$zlib_dir/lib/libz.a" "${objects[@]}"
  cp "$zlib_src/zlib.h" "$zlib_src/zconf.h" "$zlib_dir/include/"
fi

emcmake cmake -S "$source_dir" -B "$build_dir" -DCMAKE_BUILD_TYPE=Release \
  -DZLIB_LIBRARY="$zlib_dir/lib/libz.a" -DZLIB_INCLUDE_DIR="$zlib_dir/include" </dev/null
cmake --build "$build_dir" -j"$(nproc)" </dev/null

[[ $run_tests == yes ]] || exit 0

# puppeteer-core in the build folder, pointed at Debian's Chromium: no browser download.
if [[ ! -d "$build_dir/node_modules/puppeteer-core" ]]; then
  (cd "$build_dir" && npm install --no-save --no-audit --no-fund --loglevel=error puppeteer-core </dev/null)
fi

status=0
# The Linux build's picture of the Dog Action window for the page's test to compare its pixels with
# (tests/web/linux_reference.cpp, built against the Linux build's libraries).
unset PACKLEAD_LINUX_REFERENCE
if [[ -x "$linux_build/packlead-sim" && -f "$linux_build/winlet/platform/raster/cairo/libwinlet_raster_cairo.a" ]]; then
  libraries=()
  for library in app/packlead/libpacklead_app.a dog_action/libpacklead_dog_action.a \
                 dog_action/libpacklead_dog_action_bars.a dog_action/libpacklead_dog_action_diagram.a \
                 dog_action/libpacklead_dog_action_keys.a population_history/libpacklead_population_history.a \
                 population_history/libpacklead_history_diagrams.a population_history/libpacklead_history_bits.a \
                 winlet/libwinlet.a winlet/platform/libwinlet_platform.a \
                 winlet/platform/raster/cairo/libwinlet_raster_cairo.a winlet/platform/raster/spans/libwinlet_raster_spans.a \
                 model/libpacklead_model.a; do
    libraries+=("$linux_build/$library")
  done
  mkdir -p "$build_dir/linux-reference"
  # shellcheck disable=SC2046
  c++ -std=c++20 -O1 -I"$source_dir" "$source_dir/tests/web/linux_reference.cpp" -o "$build_dir/linux-reference/linux_reference" \
    -Wl,--start-group "${libraries[@]}" -Wl,--end-group $(pkg-config --libs pangocairo cairo zlib) </dev/null
  # Drawn without a user's GTK font setting (the Linux drawing's font without a display), as CTest runs
  # the Linux tests (tests/CMakeLists.txt): the page has the site's DejaVu Sans.
  mkdir -p "$build_dir/linux-reference/config-home"
  XDG_CONFIG_HOME="$build_dir/linux-reference/config-home" \
    "$build_dir/linux-reference/linux_reference" 5 1240 900 JSS "$build_dir/linux-reference/action-view-jss.png" </dev/null
  export PACKLEAD_LINUX_REFERENCE=$build_dir/linux-reference/action-view-jss.png
else
  echo "build-web.sh: NOTE: no Linux build in $linux_build, so the page's pixels are not compared with Linux's"
fi
export PACKLEAD_PAGE_SHOTS=$build_dir/shots
mkdir -p "$PACKLEAD_PAGE_SHOTS"
ctest --test-dir "$build_dir" --output-on-failure -j"$(nproc)" --timeout 300 </dev/null || status=1

if [[ -x "$linux_build/packlead-sim" ]]; then
  bash "$source_dir/tests/app/packlead-sim/web_parity_test.sh" "$linux_build/packlead-sim" \
    "$build_dir/packlead-sim.js" </dev/null || status=1
elif [[ $linux_build_given == yes ]]; then
  echo "build-web.sh: $linux_build/packlead-sim is missing: build Linux there first" >&2
  status=1
else
  echo "build-web.sh: NOTE: no Linux build in $linux_build, so the Linux/browser parity test of" \
       "packlead-sim did not run (build Linux there first, or give --linux-build DIR)"
fi
exit $status
