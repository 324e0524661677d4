#!/usr/bin/env bash
# Installs the Debian packages the project needs (only those missing), then configures
# and builds the staged tree in build/. Safe to run again: quick when nothing changed.
#   setup.sh [--packages-only [more packages...] | targets...]
# With --packages-only it installs the packages (and the ones named after it) and stops. Targets
# named build only those (scripts/run.sh builds the editor alone); without any, everything is built.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD_DIR=${ULVO_BUILD_DIR:-$ROOT/build}

PACKAGES=(
  g++ cmake ninja-build pkg-config
  libwxgtk3.2-dev libgtk-3-dev libtinyxml-dev libglew-dev
  libgl-dev libegl-dev libegl1-mesa-dev libglu1-mesa-dev libx11-dev libgl1-mesa-dri libglx-mesa0
  xvfb xauth x11-apps x11-utils imagemagick openbox
  libgtest-dev libgmock-dev libbenchmark-dev libtinyobjloader-dev libstb-dev
  clang-format
)
PACKAGES_ONLY=0
TARGETS=()
if [ "${1:-}" = "--packages-only" ]; then
  PACKAGES_ONLY=1
  shift
  PACKAGES+=("$@")
else
  TARGETS=("$@")
fi
missing=()
for package in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

[ "$PACKAGES_ONLY" -eq 1 ] && exit 0

if [ ! -f "$BUILD_DIR/build.ninja" ]; then
  cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$BUILD_DIR" -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" ${TARGETS[@]+--target "${TARGETS[@]}"}
