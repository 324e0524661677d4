#!/usr/bin/env bash
# scripts/with-x.sh forces Mesa's software renderer on its private Xvfb only (a command run on
# the caller's display keeps the display's own driver), and runs a window manager there on request.
set -euo pipefail
WITH_X="$(dirname "${BASH_SOURCE[0]}")/../with-x.sh"
failures=0

# What the command sees: DISPLAY, LIBGL_ALWAYS_SOFTWARE, GALLIUM_DRIVER ("-" when unset).
seen() {
  env -u LIBGL_ALWAYS_SOFTWARE -u GALLIUM_DRIVER "$@" bash "$WITH_X" ${PRIVATE:+--private} \
    bash -c 'echo "${DISPLAY:--} ${LIBGL_ALWAYS_SOFTWARE:--} ${GALLIUM_DRIVER:--}"'
}

expect() { # <what> <expected pattern> <actual>
  if [[ "$3" =~ ^$2$ ]]; then
    echo "ok: $1"
  else
    echo "FAILED: $1: expected '$2', got '$3'"
    failures=$((failures + 1))
  fi
}

expect "the caller's display keeps its driver" ':4711 - -' "$(PRIVATE= seen DISPLAY=:4711)"
expect "the private Xvfb renders in software" ':[0-9]+ 1 llvmpipe' "$(PRIVATE=1 seen DISPLAY=:4711)"
expect "without a display the Xvfb renders in software" ':[0-9]+ 1 llvmpipe' "$(PRIVATE= seen -u DISPLAY)"
# Under --window-manager the private server has one: it names itself on the root window before the
# command starts; a plain private server has none.
wm() {
  bash "$WITH_X" --private "$@" bash -c 'xprop -root _NET_SUPPORTING_WM_CHECK | sed "s/.*window id.*/managed/"'
}
expect "a window manager runs on request" 'managed' "$(wm --window-manager)"
expect "no window manager without the request" '.*no such atom.*' "$(wm 2>&1)"
[ "$failures" -eq 0 ]
