#!/usr/bin/env bash
# The bar's own Wayland panel surface under a headless sway (no X server): a coloured strip
# docked at the top edge shows there (grim), reserves its edge (the workspace starts below
# it), takes clicks from the seat's cursor and Shift and Ctrl from a virtual keyboard,
# paints itself sharp at scale 2, moves to the right end with its justification, sleeps
# while idle, and ends cleanly when the compositor goes.
source "$(dirname "$0")/sway_lib.sh"
: "${QXBAR_TEST_BIN_DIR:?QXBAR_TEST_BIN_DIR must name the test helpers}"
STRIP=$QXBAR_TEST_BIN_DIR/wayland_strip
POINTER=$QXBAR_TEST_BIN_DIR/virtual_pointer

sway_start 1024 768
record=$SWAY_OUT/strip.log

# A mouse for the seat first: without one sway gives no client a pointer.
sway_spawn "$SWAY_TMP/pointer.out" "$POINTER"
sway_wait_for "$SWAY_TMP/pointer.out" '^ready' || fail "no virtual pointer: $(cat "$SWAY_TMP/pointer.out")"

sway_spawn "$SWAY_TMP/strip.out" "$STRIP" --location 1 --justification 1 --size 300x34 \
  --keyboard --record "$record"
strip_pid=$SWAY_PID
sway_wait_for "$record" '^configured' || fail "the strip was never configured: $(cat "$SWAY_TMP/strip.out")"
grep -q '^configured 1024x34 bar-at 0,0 scale 1' "$record" ||
  fail "configured otherwise: $(grep configured "$record")"
pass "the layer surface is configured as a 1024 x 34 strip along the top"

# The compositor shows it: red, green and blue thirds from the top-left corner, the rest of
# the edge and what lies below it the background.
shot=$SWAY_OUT/top.png
sleep 0.3
sway_run grim "$shot" || fail "grim took no screenshot"
cp "$shot" "${QXBAR_WAYLAND_SHOT:-/dev/null}" 2>/dev/null || true
expect_pixel() {
  local got
  got=$(sway_pixel "$1" "$2" "$3")
  [[ ${got^^} == "$4" ]] || fail "pixel ($2, $3) of $(basename "$1") is $got, not $4"
}
expect_pixel "$shot" 5 5 FF0000
expect_pixel "$shot" 150 20 00FF00
expect_pixel "$shot" 295 33 0000FF
expect_pixel "$shot" 400 10 3F3F3F
expect_pixel "$shot" 5 34 3F3F3F
pass "grim sees the strip's pixels at the top edge and the background beside and below it"

# The edge is reserved: the workspace's area starts below the strip.
area=$(sway_run swaymsg -t get_workspaces -r | tr -d ' \n')
[[ $area == *'"rect":{"x":0,"y":34,"width":1024,"height":734}'* ]] ||
  fail "the workspace area does not start below the strip: $area"
pass "the workspace area starts at y = 34"

# A click of the seat's cursor on the green third reaches the pointer callback, in the
# bar's coordinates; one beside the bar goes through to the desktop.
sway_run swaymsg seat seat0 cursor set 160 17 >/dev/null
sway_run swaymsg seat seat0 cursor press button1 >/dev/null
sway_run swaymsg seat seat0 cursor release button1 >/dev/null
sway_wait_for "$record" '^release button=1 buttons=0 at=160,17' ||
  fail "no click reached the strip: $(cat "$record")"
grep -q '^press button=1 buttons=1 at=160,17' "$record" || fail "no press before the release"
sway_run swaymsg seat seat0 cursor set 600 17 >/dev/null
sway_run swaymsg seat seat0 cursor press button3 >/dev/null
sway_run swaymsg seat seat0 cursor release button3 >/dev/null
sleep 0.3
grep -q 'button=2' "$record" && fail "a click beside the bar reached it: $(grep button=2 "$record")"
pass "a click on the strip reaches its callback; one beside it does not"

# Shift held on the (virtual) keyboard while clicking, the focus elsewhere (the last click
# was beside the bar): the click itself gives the strip the keyboard on demand, and with
# it the modifiers. Then Ctrl+P comes as Qt's key.
if command -v wtype >/dev/null; then
  sway_command wtype -M shift -s 3000 -m shift
  "${SWAY_CMD[@]}" &
  wtype_pid=$!
  sleep 1
  sway_run swaymsg seat seat0 cursor set 160 17 >/dev/null
  sway_run swaymsg seat seat0 cursor press button1 >/dev/null
  sway_run swaymsg seat seat0 cursor release button1 >/dev/null
  wait "$wtype_pid" || fail "wtype failed"
  grep -q '^press button=1 buttons=1 at=160,17 mods=33554432 ' "$record" ||
    fail "no Shift + click reached the strip: $(grep -E '^(press|release)' "$record")"
  # A pause first: a new virtual keyboard sends its keymap before its keys count.
  sway_run wtype -s 500 -M ctrl p -m ctrl || fail "wtype failed"
  sway_wait_for "$record" '^key press qt=0x50 mods=67108864' ||
    fail "no Ctrl+P reached the strip: $(grep '^key' "$record")"
  pass "Shift + click comes with the Shift modifier, Ctrl+P as Key_P with Control"
else
  [[ $(id -u) == 0 ]] && fail "wtype is not installed (scripts/install-deps installs it)"
  echo "note: no wtype, the keyboard is left unchecked"
fi

# At output scale 2 the strip is painted anew at two device pixels a pixel: sharp edges
# where the thirds and the strip end, the reserved edge still 34 pixels of the layout.
sway_run swaymsg output HEADLESS-1 scale 2 >/dev/null
{ sway_wait_for "$record" '^configured 512x34 bar-at 0,0' && sway_wait_for "$record" '^scale 2'; } ||
  fail "not configured again at scale 2: $(tail -n 5 "$record")"
sleep 0.3
sway_run grim "$shot" || fail "grim took no screenshot"
cp "$shot" "${QXBAR_WAYLAND_SHOT2:-/dev/null}" 2>/dev/null || true
expect_pixel "$shot" 199 60 FF0000
expect_pixel "$shot" 200 60 00FF00
expect_pixel "$shot" 599 67 0000FF
expect_pixel "$shot" 600 67 3F3F3F
expect_pixel "$shot" 10 68 3F3F3F
area=$(sway_run swaymsg -t get_workspaces -r | tr -d ' \n')
[[ $area == *'"rect":{"x":0,"y":34,"width":512,"height":350}'* ]] ||
  fail "at scale 2 the workspace area does not start below the strip: $area"
pass "at scale 2 the strip is drawn sharp at 600 x 68 device pixels and still reserves 34"
sway_run swaymsg output HEADLESS-1 scale 1 >/dev/null

# Restarted at the right end: the bar sits at the strip's end, still reserving the edge.
kill "$strip_pid"
wait "$strip_pid" 2>/dev/null || true
sway_run rm -f "$record"
sway_spawn "$SWAY_TMP/strip.out" "$STRIP" --location 1 --justification 2 --size 300x34 \
  --record "$record"
strip_pid=$SWAY_PID
sway_wait_for "$record" '^configured 1024x34 bar-at 724,0' || fail "not at the right end: $(cat "$record")"
sleep 0.3
sway_run grim "$shot" || fail "grim took no screenshot"
expect_pixel "$shot" 723 10 3F3F3F
expect_pixel "$shot" 724 10 FF0000
expect_pixel "$shot" 1023 10 0000FF
pass "justified to the end, the strip ends at the right edge"

# Idle, the strip sleeps: not one wake-up in two seconds (the socket is read only when the
# compositor writes, and nothing polls).
switches() { awk '/ctxt_switches/ { n += $2 } END { print n }' "/proc/$strip_pid/status"; }
sleep 0.5
before=$(switches)
sleep 2
after=$(switches)
((after == before)) || fail "the idle strip woke $((after - before)) times in 2 s"
pass "the idle strip woke 0 times in 2 s"

# The compositor goes: the client says so and ends at once, without spinning.
kill "$SWAY_COMPOSITOR"
for ((i = 0; i < 50; i++)); do
  kill -0 "$strip_pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$strip_pid" 2>/dev/null && fail "the strip outlived its compositor"
status=0
wait "$strip_pid" || status=$?
((status == 3)) || fail "the strip ended with $status, not 3 (compositor gone)"
grep -q '^disconnected' "$record" || fail "the strip did not say the compositor went"
pass "the compositor's end ends the strip cleanly (status 3)"
