#!/usr/bin/env bash
# WAYLAND_DISPLAY naming a socket where no compositor listens: with an X display the bar
# says so once and runs there as its X11 panel; without one it ends with a clear message. A
# compositor without the layer shell: the bar says so once and runs through the X display.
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
kill "$BAR_PID"
wait "$BAR_PID" 2>/dev/null || true

# A compositor without the layer shell (a server of wl_shm alone), the X display beside it.
: "${QXBAR_TEST_BIN_DIR:?QXBAR_TEST_BIN_DIR must name the test helpers}"
"$QXBAR_TEST_BIN_DIR/plain_compositor" plain-wayland >"$E2E_TMP/plain.out" 2>&1 &
E2E_PIDS+=($!)
wait_until 10 "grep -q ready '$E2E_TMP/plain.out'" || fail "the plain compositor did not start: $(cat "$E2E_TMP/plain.out")"
WAYLAND_DISPLAY=plain-wayland start_bar
wait_bar
(($(grep -c 'layer shell' "$E2E_TMP/bar.out") == 1)) ||
  fail "the missing layer shell was not said once: $(cat "$E2E_TMP/bar.out")"
grep -q 'offers no layer shell (zwlr_layer_shell_v1): the bar runs through XWayland as an X11 panel$' \
  "$E2E_TMP/bar.out" || fail "the fallback message is not the one: $(cat "$E2E_TMP/bar.out")"
pass "a compositor without the layer shell: said once, and the bar runs on the X display"
