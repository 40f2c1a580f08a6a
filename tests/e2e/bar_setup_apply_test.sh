# "Configure QXBar" OK applied to the running bar, by keyboard: the hot key is grabbed and
# released, always-on-top is set and cleared at once, and both are written.
source "$(dirname "$0")/lib.sh"

PROBE="$QXBAR_TEST_BIN_DIR/hotkey_probe"
start_x 1024 768
start_wm

mkdir -p "$XDG_CONFIG_HOME/qxbar"
ini="$XDG_CONFIG_HOME/qxbar/qxbar.ini"
write_ini "$ini" <<INI
[Options]
Num_Buttons=3
Location=1
Button_Size=32
Use_HotKey=NO
Always_On_Top=NO
INI
ini_value() { sed -n "s/^$1=\(.*\)\r\$/\1/p" "$ini" | head -n 1; }
setup_window() { xdotool search --onlyvisible --name '^Configure QXBar$' 2>/dev/null | head -n 1; }
above() { xprop -id "$BAR_WIN" _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE; }
# hot_key free|taken: what the probe says of Shift+Scroll Lock (status 2: it could not look).
hot_key() {
  local status=0
  "$PROBE" >/dev/null || status=$?
  ((status != 2)) || fail "the hot-key probe could not look"
  if [[ $1 == free ]]; then ((status == 0)); else ((status == 1)); fi
}

start_bar
wait_bar
hot_key free || fail "Use_HotKey=NO grabs the hot key"
above && fail "Always_On_Top=NO: the bar is above"

# toggle_both: Ctrl + left click on button 0, Alt+A (Always On Top), two Shift+Tabs back to
# "Use HotKey (Shift-Scroll)", Space, and Enter for OK. Typed at a person's pace: an access
# key clicks its check box only some 100 ms after the key, as Qt animates the press.
toggle_both() {
  xdotool mousemove 16 16 keydown ctrl click 1 keyup ctrl
  wait_until 10 '[[ -n $(setup_window) ]]' || fail "Ctrl + left on button 0 opened no bar setup"
  xdotool windowactivate --sync "$(setup_window)" 2>/dev/null || true
  xdotool key --delay 250 alt+a shift+Tab shift+Tab space Return
  wait_until 10 '[[ -z $(setup_window) ]]' || fail "OK left the bar setup open"
}

toggle_both
wait_until 10 'hot_key taken' || fail "OK with the hot key on did not grab it"
wait_until 10 above || fail "OK with Always On Top: $(xprop -id "$BAR_WIN" _NET_WM_STATE)"
[[ $(ini_value Use_HotKey) == YES && $(ini_value Always_On_Top) == YES ]] ||
  fail "written: Use_HotKey=$(ini_value Use_HotKey) Always_On_Top=$(ini_value Always_On_Top)"
pass "OK grabs the hot key and puts the bar on top"

toggle_both
wait_until 10 'hot_key free' || fail "OK with the hot key off did not release it"
wait_until 10 '! above' || fail "OK without Always On Top: $(xprop -id "$BAR_WIN" _NET_WM_STATE)"
[[ $(ini_value Use_HotKey) == NO && $(ini_value Always_On_Top) == NO ]] ||
  fail "written: Use_HotKey=$(ini_value Use_HotKey) Always_On_Top=$(ini_value Always_On_Top)"
pass "OK releases the hot key and takes the bar off the top"

# The bar still answers: its keys, and the setup opens again.
xdotool mousemove 16 16 keydown ctrl click 1 keyup ctrl
wait_until 10 '[[ -n $(setup_window) ]]' || fail "the bar stopped answering after OK"
xdotool windowactivate --sync "$(setup_window)" 2>/dev/null || true
xdotool key Escape
wait_until 10 '[[ -z $(setup_window) ]]' || fail "Escape left the bar setup open"
pass "the bar answers afterwards and Escape cancels"
