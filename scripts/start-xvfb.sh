#!/usr/bin/env bash
# Sourced: starts one Xvfb for the caller when there is no display, exports DISPLAY,
# and stops the server when the caller's shell exits. OpenGL on that private server is
# Mesa's software renderer (llvmpipe); a display the caller already has keeps its own driver.
# With ULVO_WINDOW_MANAGER=openbox the window manager runs on the new server too, and the
# caller goes on once it manages the screen (it then names itself on the root window).
if [ -z "${DISPLAY:-}" ]; then
  ULVO_XVFB_FD_FILE=$(mktemp)
  # -noreset: by default the server starts over whenever its last client leaves, and drops a client
  # that connected meanwhile (a window manager starting while a probe ends, a program after another).
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$ULVO_XVFB_FD_FILE" >/dev/null 2>&1 &
  ULVO_XVFB_PID=$!
  ULVO_WM_PID=""
  ULVO_WM_LOG=""
  trap 'kill $ULVO_WM_PID "$ULVO_XVFB_PID" 2>/dev/null || true; rm -f "$ULVO_XVFB_FD_FILE" $ULVO_WM_LOG' EXIT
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
  if [ "${ULVO_WINDOW_MANAGER:-}" = "openbox" ]; then
    # Its messages are kept, so that a failure to start says why (it writes some to its output).
    ULVO_WM_LOG=$(mktemp)
    openbox --sm-disable >"$ULVO_WM_LOG" 2>&1 &
    ULVO_WM_PID=$!
    for _ in $(seq 1 200); do
      xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
      kill -0 "$ULVO_WM_PID" 2>/dev/null || break
      sleep 0.05
    done
    if ! xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; then
      if kill -0 "$ULVO_WM_PID" 2>/dev/null; then
        echo "the window manager did not start: openbox still runs but does not manage the screen" >&2
      else
        wait "$ULVO_WM_PID" && wm_status=0 || wm_status=$?
        echo "the window manager did not start: openbox ended with status $wm_status" >&2
      fi
      tail -n 20 "$ULVO_WM_LOG" >&2
      exit 1
    fi
  fi
fi
