#!/usr/bin/env bash
# EXIT WINDOWS on the Wayland panel without a QXBAR_EXIT_COMMAND: under sway the compositor is
# asked to end (the test's own headless sway ends), elsewhere logind is; loginctl and
# systemctl are recorders here, so a fault records instead of ending a session.
source "$(dirname "$0")/sway_lib.sh"
: "${QXBAR:?QXBAR must name the program under test}"
: "${QXBAR_TEST_BIN_DIR:?QXBAR_TEST_BIN_DIR must name the test helpers}"

sway_start 1024 768
# A headless sway has no pointer of its own to click with.
sway_spawn "$SWAY_TMP/pointer.out" "$QXBAR_TEST_BIN_DIR/virtual_pointer"
sway_wait_for "$SWAY_TMP/pointer.out" '^ready' || fail "no virtual pointer: $(cat "$SWAY_TMP/pointer.out")"
fakebin=$SWAY_OUT/bin
mkdir -p "$fakebin"
for name in loginctl systemctl; do ln -s "$QXBAR_TEST_BIN_DIR/recorder" "$fakebin/$name"; done
record=$SWAY_OUT/records.jsonl
ini=$SWAY_OUT/bar.ini
printf '[Options]\r\nNum_Buttons=3\r\nButton_Size=32\r\nLocation=1\r\nConfirm_Win_Exit=NO\r\n[Button_01]\r\nLeft=EXIT WINDOWS\r\n' >"$ini"
[[ -n ${SWAY_USER:-} ]] && chown -R "$SWAY_USER:" "$SWAY_OUT"

# bar [ENV...]: the bar with the ways of ending other than EXIT WINDOWS turned off, waited
# for until its edge is reserved.
bar() {
  local i
  sway_spawn "$SWAY_TMP/bar.out" env PATH="$fakebin:$PATH" QXBAR_RECORD="$record" \
    QXBAR_RESTART_COMMAND= QXBAR_REBOOT_COMMAND= QXBAR_EXITRUN_COMMAND= "$@" "$QXBAR" /I "$ini"
  BAR=$SWAY_PID
  for ((i = 0; i < 50; i++)); do
    sway_run swaymsg -t get_workspaces -r | grep -q '"y": 34' && return 0
    sleep 0.1
  done
  fail "the bar did not reserve the top edge: $(cat "$SWAY_TMP/bar.out")"
}
click() {
  sway_run swaymsg seat seat0 cursor set 48 17 >/dev/null
  sway_run swaymsg seat seat0 cursor press button1 >/dev/null
  sway_run swaymsg seat seat0 cursor release button1 >/dev/null
}

# Not under sway (no SWAYSOCK): logind ends the session, here its recorder.
bar env -u SWAYSOCK -u XDG_SESSION_ID
click
sway_wait_for "$record" '"argv"' || fail "nothing was started for EXIT WINDOWS: $(cat "$SWAY_TMP/bar.out")"
grep -q '"argv":\["[^"]*/loginctl","terminate-user",' "$record" ||
  fail "EXIT WINDOWS off sway did not ask logind to end the user's session: $(cat "$record")"
pass "off sway EXIT WINDOWS ends the session through logind"
kill "$BAR" && wait "$BAR" 2>/dev/null || true
for ((i = 0; i < 50; i++)); do
  sway_run swaymsg -t get_workspaces -r | grep -q '"y": 0' && break
  sleep 0.1
done
: >"$record"

# Under sway: sway itself ends, and logind is not asked.
bar
click
for ((i = 0; i < 100; i++)); do
  kill -0 "$SWAY_COMPOSITOR" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$SWAY_COMPOSITOR" 2>/dev/null && fail "sway is still running after EXIT WINDOWS: $(cat "$SWAY_TMP/bar.out")"
[[ -s $record ]] && fail "logind was asked as well: $(cat "$record")"
pass "under sway EXIT WINDOWS ends sway's session"
