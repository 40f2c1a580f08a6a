#!/usr/bin/env bash
# A floating bar on the Wayland panel: it stands where FloatX and FloatY put it (grim), and a
# drag of its handle moves it with the pointer and saves the new place, as on X11.
source "$(dirname "$0")/sway_lib.sh"
: "${QXBAR:?QXBAR must name the program under test}"
: "${QXBAR_TEST_BIN_DIR:?QXBAR_TEST_BIN_DIR must name the test helpers}"

sway_start 1024 768
# The pointer takes moves on its input: sway's own cursor commands send none during a drag.
mkfifo "$SWAY_TMP/moves"
exec 7<>"$SWAY_TMP/moves"
sway_command "$QXBAR_TEST_BIN_DIR/virtual_pointer"
"${SWAY_CMD[@]}" <"$SWAY_TMP/moves" >"$SWAY_TMP/pointer.out" 2>&1 &
SWAY_PIDS+=($!)
sway_wait_for "$SWAY_TMP/pointer.out" '^ready' || fail "no virtual pointer: $(cat "$SWAY_TMP/pointer.out")"

ini=$SWAY_OUT/bar.ini
printf '[Options]\r\nNum_Buttons=4\r\nButton_Size=32\r\nLocation=5\r\nFloatX=200\r\nFloatY=300\r\n' >"$ini"
[[ -n ${SWAY_USER:-} ]] && chown "$SWAY_USER:" "$ini"
sway_spawn "$SWAY_TMP/bar.out" env QXBAR_EXIT_COMMAND=false QXBAR_RESTART_COMMAND=false \
  QXBAR_REBOOT_COMMAND=false QXBAR_EXITRUN_COMMAND=false "$QXBAR" /I "$ini"

# at X Y: true when the pixel there is the handle's blue.
at() { sway_run grim "$SWAY_OUT/now.png" && [[ $(sway_pixel "$SWAY_OUT/now.png" "$1" "$2") == 0000C0 ]]; }
wait_at() {
  local i
  for ((i = 0; i < 50; i++)); do at "$1" "$2" && return 0; sleep 0.1; done
  return 1
}
wait_at 203 310 || fail "no handle at FloatX, FloatY (200, 300): $(cat "$SWAY_TMP/bar.out")"
at 196 310 && fail "the handle reaches left of FloatX"
pass "the floating bar stands at FloatX, FloatY"

sway_run swaymsg seat seat0 cursor set 203 310 >/dev/null
sway_run swaymsg seat seat0 cursor press button1 >/dev/null
for ((i = 0; i < 5; i++)); do
  echo "move 20 10" >&7
  sleep 0.05
done
sway_run swaymsg seat seat0 cursor release button1 >/dev/null
# The pointer away: grim shows it too.
sway_run swaymsg seat seat0 cursor set 600 600 >/dev/null
wait_at 303 360 || fail "the bar did not follow the drag to (300, 350): $(grep Float "$ini")"
at 203 310 && fail "the handle is still at its old place"
for ((i = 0; i < 30; i++)); do grep -q '^FloatX=300' "$ini" && break; sleep 0.1; done
grep -q '^FloatX=300' "$ini" && grep -q '^FloatY=350' "$ini" ||
  fail "the dragged place was not saved: $(grep Float "$ini")"
pass "a drag of the handle moves the bar with the pointer and saves FloatX=300, FloatY=350"
