#!/usr/bin/env bash
# Makes the pictures of the README and docs/ (screenshots/*.png): builds and stages the tree, then
# lets the editor open every sample on an X server of its own and saves what the screen shows.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD_DIR=${ULVO_BUILD_DIR:-$ROOT/build}
cmake --build "$BUILD_DIR" --target ReadmePictures
export GSETTINGS_BACKEND=memory
cd "$BUILD_DIR/UlvoEngine/bin/Tests"
bash "$ROOT/scripts/with-x.sh" --private ./ReadmePictures "$ROOT/screenshots"
