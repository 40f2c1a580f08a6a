#!/usr/bin/env bash
# WAYLAND_DISPLAY naming a socket where no compositor listens: with an X display the bar
# says so once and runs there as its X11 panel; without one it ends with a clear message.
source "$(dirname "$0")/lib.sh"

unset QT_QPA_PLATFORM
status=0
env -u DISPLAY WAYLAND_DISPLAY=no-such-compositor "$QXBAR" >"$E2E_TMP/alone.out" 2>&1 || status=$?
((status == 1)) || fail "without any display the bar ended with $status, not 1: $(cat "$E2E_TMP/alone.out")"
grep -q '^qxbar: no Wayland compositor at "no-such-compositor" (.*), and no X display (DISPLAY) is set$' \
  "$E2E_TMP/alone.out" || fail "no clear message without a display: $(cat "$E2E_TMP/alone.out")"
pass "without a compositor or an X display the bar ends with status 1 and says why"

start_x 800 600
WAYLAND_DISPLAY=no-such-compositor start_bar
wait_bar
read -r x y w h < <(geometry "$BAR_WIN")
((y == 0 && h > 0)) || fail "the X11 bar is not docked at the top: $x $y $w $h"
(($(grep -c 'no Wayland compositor' "$E2E_TMP/bar.out") == 1)) ||
  fail "the fallback was not said once: $(cat "$E2E_TMP/bar.out")"
grep -q "no Wayland compositor at \"no-such-compositor\" (.*): the bar runs on the X display $DISPLAY\$" \
  "$E2E_TMP/bar.out" || fail "the fallback message names no display: $(cat "$E2E_TMP/bar.out")"
pass "with an X display the bar says once that no compositor answered and runs as the X11 panel"
