#!/usr/bin/env bash
# Installs the Debian packages the kit software needs to build, test and run.
# Only what is missing is installed; sudo is used only when not running as root.
set -euo pipefail

packages=(g++ cmake ninja-build pkg-config ccache qt6-base-dev libgl1-mesa-dev
          qt6-charts-dev libqt6opengl6-dev qt6-svg-dev libcli11-dev libftdi1-dev libfftw3-dev nlohmann-json3-dev
          help2man desktop-file-utils appstream man-db
          libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth
          clang clang-tidy libclang-rt-14-dev)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi
echo "Installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
fi
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
