#!/usr/bin/env bash
# Sets up, builds and starts the editor from the staged tree (under Xvfb when there is no display).
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD_DIR=${ULVO_BUILD_DIR:-$ROOT/build}
bash "$ROOT/scripts/setup.sh"
exec bash "$ROOT/scripts/with-x.sh" "$BUILD_DIR/UlvoEngine/bin/Win32/Research" "$@"
