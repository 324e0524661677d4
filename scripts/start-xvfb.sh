#!/usr/bin/env bash
# Sourced: starts one Xvfb for the caller when there is no display, exports DISPLAY,
# and stops the server when the caller's shell exits. OpenGL on that private server is
# Mesa's software renderer (llvmpipe); a display the caller already has keeps its own driver.
if [ -z "${DISPLAY:-}" ]; then
  ULVO_XVFB_FD_FILE=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$ULVO_XVFB_FD_FILE" >/dev/null 2>&1 &
  ULVO_XVFB_PID=$!
  trap 'kill "$ULVO_XVFB_PID" 2>/dev/null || true; rm -f "$ULVO_XVFB_FD_FILE"' EXIT
  for _ in $(seq 1 200); do
    [ -s "$ULVO_XVFB_FD_FILE" ] && break
    sleep 0.05
  done
  if [ ! -s "$ULVO_XVFB_FD_FILE" ]; then
    echo "Xvfb did not start" >&2
    exit 1
  fi
  export DISPLAY=":$(head -n1 "$ULVO_XVFB_FD_FILE")"
  export LIBGL_ALWAYS_SOFTWARE=1
  export GALLIUM_DRIVER=llvmpipe
fi
