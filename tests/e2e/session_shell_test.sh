# The real bar as the shell of a qxbar-session session: a refusing application keeps the
# session, RESTART WINDOWS starts the shell again, EXIT WINDOWS ends the session.
source "$(dirname "$0")/lib.sh"

session="$(dirname "$0")/../../session/qxbar-session"
# Under qxbar-session the bar hands the ending to the script; should anything fall back
# to the commands, they end nothing.
export QXBAR_EXIT_COMMAND=false QXBAR_RESTART_COMMAND=false QXBAR_REBOOT_COMMAND=false \
       QXBAR_EXITRUN_COMMAND=false QXBAR_CLOSE_TIMEOUT_MS=1000
unset QXBAR_SESSION QXBAR_SESSION_RUNFILE XDG_SESSION_ID

start_x 1024 768
start_wm
# openbox names its check window before it manages windows; the desktop state comes last.
wait_until 10 "xprop -root _NET_SHOWING_DESKTOP | grep -q '= '" || fail "openbox is not managing"

printf '[boot]\r\nshell=%s\r\n' "$QXBAR" >"$QXBAR_WINDOWS_DIR/system.ini"
mkdir -p "$XDG_CONFIG_HOME/qxbar"
write_ini "$XDG_CONFIG_HOME/qxbar/qxbar.ini" <<INI
[Options]
Num_Buttons=3
Location=5
FloatX=100
FloatY=50
Use_HotKey=NO
Confirm_Win_Exit=NO
Confirm_Win_Restart=NO
[Button_01]
Left=RESTART WINDOWS
[Button_02]
Left=EXIT WINDOWS
INI

# click_button I: a left click on button I of the floating bar (its handle is half a
# button wide, its margin 2 pixels).
click_button() {
  local g
  read -r -a g <<<"$(geometry "$(bar_window)")"
  xdotool mousemove $((g[0] + 2 + 16 + 32 * $1 + 16)) $((g[1] + 18)) click 1
}

bar_pid() { xdotool search --onlyvisible --name "^QX's Button Bar\$" getwindowpid 2>/dev/null | head -n 1; }

"$QXBAR_TEST_BIN_DIR/stubborn_client" --title stubborn --ready "$E2E_TMP/stubborn.ready" 2>"$E2E_TMP/stubborn.err" &
stubborn=$!
E2E_PIDS+=("$stubborn")
wait_until 10 "[[ -s '$E2E_TMP/stubborn.ready' ]]" || { cat "$E2E_TMP/stubborn.err" >&2; fail "the stubborn client did not map"; }

"$session" >"$E2E_TMP/session.out" 2>&1 &
session_pid=$!
E2E_PIDS+=("$session_pid")
wait_bar
first=$(bar_pid)
[[ -n $first ]] || fail "no pid for the bar"

# EXIT WINDOWS while an application refuses: the message, and the session goes on.
click_button 2
wait_until 10 "grep -q 'refused to terminate' '$QXBAR_MESSAGE_LOG'" || fail "no refusal message"
grep -q '^Error Exiting Windows|16|One (or more) application(s) refused to terminate.$' \
  "$QXBAR_MESSAGE_LOG" || fail "refusal message text"
wait_until 10 "xdotool search --onlyvisible --name '^Error Exiting Windows\$'" || fail "no message box"
xdotool key Return
wait_until 10 "! xdotool search --onlyvisible --name '^Error Exiting Windows\$'" || fail "box stayed"
kill -0 "$first" || fail "the bar ended although an application refused"
kill -0 "$session_pid" || fail "the session ended although an application refused"
pass "a refusing application keeps the session"

# The wait for the applications is over: nothing of it wakes the bar any more (its poll
# ran ten times a second).
switches() { cat /proc/"$1"/task/*/status | awk '/ctxt_switches/{n+=$2} END{print n}'; }
quiet_for_a_second() {
  local before after
  before=$(switches "$first"); sleep 1; after=$(switches "$first")
  ((after - before <= 2))
}
wait_until 10 quiet_for_a_second || fail "the bar keeps waking up after the refused exit"
pass "the idle bar has no wake-ups left from the wait"

kill "$stubborn"; wait "$stubborn" 2>/dev/null || true

# RESTART WINDOWS: the bar ends and qxbar-session starts the shell again.
click_button 1
wait_until 10 "! kill -0 $first" || fail "the bar did not end for the restart"
wait_until 20 '[[ -n $(bar_pid) && $(bar_pid) != "$first" ]]' || fail "the shell was not started again"
second=$(bar_pid)
[[ $(tr '\0' '\n' <"/proc/$second/environ") == *QXBAR_SESSION=1* ]] || fail "QXBAR_SESSION not set"
kill -0 "$session_pid" || fail "the session ended on restart"
pass "RESTART WINDOWS starts the shell again"

# EXIT WINDOWS with nothing else open ends the session; the bar unloads as it goes,
# saving where it floats.
wait_bar
xdotool windowmove "$BAR_WIN" 300 200
wait_until 10 '[[ $(geometry "$BAR_WIN") == "300 200 "* ]]' || fail "the bar did not move"
click_button 2
wait_until 10 "! kill -0 $session_pid" || fail "the session did not end"
status=0
wait "$session_pid" || status=$?
((status == 0)) || fail "qxbar-session ended with $status"
[[ -z $(bar_pid) ]] || fail "a bar is still shown"
ini=$(tr -d '\r' <"$XDG_CONFIG_HOME/qxbar/qxbar.ini")
[[ $ini == *$'\nFloatX=300\n'* && $ini == *$'\nFloatY=200'* ]] || fail "float position not saved: $ini"
pass "EXIT WINDOWS ends the session"
