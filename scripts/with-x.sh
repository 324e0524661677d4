#!/usr/bin/env bash
# Runs a command with an X server: the current display when there is one, otherwise
# a private Xvfb. OpenGL comes from Mesa's software renderer (llvmpipe).
set -euo pipefail
export LIBGL_ALWAYS_SOFTWARE=1
export GALLIUM_DRIVER=llvmpipe
if [ -n "${DISPLAY:-}" ]; then
  exec "$@"
fi
exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" "$@"
