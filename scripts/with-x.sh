#!/usr/bin/env bash
# Runs a command with an X server: the current display, or a private Xvfb when there is
# none or when --private is given (tests: screenshots never see another test's windows).
# With --window-manager (after --private) a window manager (openbox) runs on the private
# server before the command starts, as on a user's desktop.
# On the private Xvfb OpenGL is Mesa's software renderer (llvmpipe); on a display of the
# caller's it is that display's own driver.
set -euo pipefail
if [ "${1:-}" = "--private" ]; then
  shift
  unset DISPLAY
  if [ "${1:-}" = "--window-manager" ]; then
    shift
    export ULVO_WINDOW_MANAGER=openbox
  fi
fi
source "$(dirname "${BASH_SOURCE[0]}")/start-xvfb.sh"
"$@"
