#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when any is missing, and
# configures and builds the project into build/. Used by run.sh and test.sh.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(build-essential cmake ninja-build pkg-config libsdl2-dev libpng-dev libgtest-dev
          libgmock-dev libbenchmark-dev libsqlite3-dev libcups2-dev pcf2bdf
          xfonts-75dpi xfonts-100dpi xfonts-base xvfb xdotool xclip x11-apps openbox wmctrl clang
          desktop-file-utils
          libclang-rt-14-dev cups-daemon cups-client)
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
    missing+=("$package")
done
if ((${#missing[@]})); then
  echo "Installing missing packages: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}"
fi

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build
