#!/usr/bin/env bash
# Installs, with apt-get, the Debian 12 packages that Packlead needs and that are missing.
#   tools/install-deps.sh          what building and running the programs needs
#   tools/install-deps.sh --test   also what the tests need (a virtual display, a window manager,
#                                  input and screenshot tools, and for the Debian package and its
#                                  checks dpkg-dev, lintian, appstream and file; for the cluster
#                                  tests a one-machine Slurm, munge and GNU parallel)
# Runs as root, or through sudo for another user.
set -euo pipefail

packages=(build-essential cmake pkg-config libgtk-3-dev libx11-dev libxtst-dev libgtest-dev libgmock-dev
          libbenchmark-dev fonts-dejavu-core)
if [[ "${1:-}" == "--test" ]]; then
  packages+=(xvfb openbox xdotool imagemagick x11-utils desktop-file-utils dpkg-dev lintian appstream file
            man-db groff-base slurm-wlm munge parallel)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

as_root=()
if [[ $(id -u) -ne 0 ]]; then
  as_root=(sudo)
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
