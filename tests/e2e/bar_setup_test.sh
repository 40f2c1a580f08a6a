# "Configure QXBar" on the real bar, by keyboard: "Use QXBar as Shell" writes the running
# program into system.ini and the next qxbar-session runs it; OK moves the bar at once.
source "$(dirname "$0")/lib.sh"

session="$(dirname "$0")/../../session/qxbar-session"
unset QXBAR_SESSION QXBAR_SESSION_RUNFILE XDG_SESSION_ID

start_x 1024 768
start_wm
wait_until 10 "xprop -root _NET_SHOWING_DESKTOP | grep -q '= '" || fail "openbox is not managing"

mkdir -p "$XDG_CONFIG_HOME/qxbar"
ini="$XDG_CONFIG_HOME/qxbar/qxbar.ini"
write_ini "$ini" <<INI
[Options]
Num_Buttons=3
Location=1
Justification=1
Button_Size=32
Use_HotKey=NO
INI
ini_value() { sed -n "s/^$1=\(.*\)\r\$/\1/p" "$ini" | head -n 1; }
setup_window() { xdotool search --onlyvisible --name '^Configure QXBar$' 2>/dev/null | head -n 1; }

start_bar
wait_bar
[[ $(geometry "$BAR_WIN") == "0 0 "* ]] || fail "bar not at the top: $(geometry "$BAR_WIN")"

# Ctrl + left click on button 0 opens the bar setup.
xdotool mousemove 16 16 keydown ctrl click 1 keyup ctrl
wait_until 10 '[[ -n $(setup_window) ]]' || fail "Ctrl + left on button 0 opened no bar setup"
win=$(setup_window)
xdotool windowactivate --sync "$win" 2>/dev/null || true

# Alt+L is the location list; one Shift+Tab back is "Use QXBar as Shell".
xdotool key --window "$win" alt+l
xdotool key shift+Tab space
wait_until 10 "grep -q 'installed as shell' '$QXBAR_MESSAGE_LOG'" || fail "no installation message"
grep -q '^QXBar|64|QXBar installed as shell. Change will take place next time you restart windows$' \
  "$QXBAR_MESSAGE_LOG" || fail "installation message text"
wait_until 10 "xdotool search --onlyvisible --name '^QXBar\$'" || fail "no message box"
xdotool key Return
wait_until 10 "! xdotool search --onlyvisible --name '^QXBar\$'" || fail "the message box stayed"
shell=$(sed -n 's/^shell=\(.*\)\r$/\1/p' "$QXBAR_WINDOWS_DIR/system.ini")
[[ $shell == "$(readlink -f "$QXBAR")" ]] || fail "shell=$shell, not the running program"
[[ $(sed -n 's/^Old_Shell=\(.*\)\r$/\1/p' "$ini") == progman.exe ]] || fail "Old_Shell not kept"
pass "Use QXBar as Shell writes the running program as shell="

# Location Bottom and Enter (OK): the bar moves at once.
xdotool windowactivate --sync "$win" 2>/dev/null || true
xdotool key alt+l Down Down Return
wait_until 10 '[[ -z $(setup_window) ]]' || fail "OK left the bar setup open"
wait_until 10 '[[ "$(geometry "$BAR_WIN")" == "0 734 "* ]]' ||
  fail "bar at $(geometry "$BAR_WIN") after OK with Bottom"
[[ $(ini_value Location) == 3 ]] || fail "Location=$(ini_value Location) after OK"
pass "OK moves the running bar to the bottom"

# The next session runs what system.ini names: this very program, as its shell.
kill "$BAR_PID"
wait "$BAR_PID" 2>/dev/null || true
wait_until 10 '[[ -z $(bar_window) ]]' || fail "the first bar did not go"
"$session" >"$E2E_TMP/session.out" 2>&1 &
session_pid=$!
E2E_PIDS+=("$session_pid")
wait_bar
pid=$(xdotool getwindowpid "$BAR_WIN")
[[ $(readlink -f /proc/"$pid"/exe) == "$(readlink -f "$QXBAR")" ]] || fail "the session ran another shell"
tr '\0' '\n' </proc/"$pid"/environ | grep -qx 'QXBAR_SESSION=1' || fail "the bar runs outside the session"
pass "qxbar-session runs the bar as its shell"
kill "$pid"
wait_until 10 '! kill -0 $session_pid' || fail "the session did not end with its shell"
