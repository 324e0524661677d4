#!/usr/bin/env bash
# Sets up, builds and starts the editor from the staged tree (under Xvfb when there is no display).
# It builds only what the editor needs (the target UlvoEditor); scripts/test.sh builds the tests.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD_DIR=${ULVO_BUILD_DIR:-$ROOT/build}
bash "$ROOT/scripts/setup.sh" UlvoEditor
# The toolkit's settings (the file dialogs keep some) stay in memory: no session bus is needed,
# and none is asked for.
export GSETTINGS_BACKEND=memory
if [ -z "${DISPLAY:-}" ]; then
  source "$ROOT/scripts/start-xvfb.sh"
  echo "No display: the editor runs on the virtual screen $DISPLAY, which nothing shows." >&2
  echo "To look at it, from another shell: DISPLAY=$DISPLAY import -window root editor.png" >&2
fi
bash "$ROOT/scripts/with-x.sh" "$BUILD_DIR/UlvoEngine/bin/Win32/Research" "$@"
