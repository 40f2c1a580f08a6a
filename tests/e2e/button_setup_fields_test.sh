# The real bar under openbox: a name typed with a blank at its end is saved without it and the
# dialog closes; a comma is refused with a message naming the field and the dialog stays.
source "$(dirname "$0")/lib.sh"

start_x 1024 768
start_wm

ini="$E2E_TMP/fields.ini"
{
  printf '[Options]\nNum_Buttons=3\nButton_Size=32\nLocation=1\nUse_HotKey=NO\n'
  printf '[Button_01]\nLeft=Old,xclock,,NORMAL\n'
  printf '[Button_02]\nLeft=Two,xclock,,NORMAL\n'
} | write_ini "$ini"
start_bar /I "$ini"
wait_bar
wait_until 20 '[[ $(geometry "$BAR_WIN" | cut -d" " -f2) == 0 ]]' || fail "the bar is not at the top"

setup_window() { xdotool search --all --onlyvisible --name "^Configure Button\$" 2>/dev/null | head -n 1; }
settle() { sleep 0.3; }
ctrl_click() {
  xdotool mousemove $((32 * $1 + 16)) 16 keydown ctrl click 1 keyup ctrl
  wait_until 10 '[[ -n $(setup_window) ]]' || fail "Configure Button did not open for button $1"
  timeout 10 xdotool windowactivate --sync "$(setup_window)" 2>/dev/null || true
  wait_until 10 '[[ $(xdotool getwindowfocus) == $(setup_window) ]]' || fail "the dialog has no focus"
  settle
}

# The focus is in the name, its text selected: typing replaces it.
ctrl_click 1
xdotool type --delay 5 "Red "
xdotool key Return
wait_until 10 '[[ -z $(setup_window) ]]' || fail "OK did not close the dialog: $(cat "$QXBAR_MESSAGE_LOG" 2>/dev/null)"
wait_until 10 'tr -d "\r" <"$ini" | grep -qx "Left=Red,xclock,,NORMAL"' || fail "the name was not saved trimmed: $(cat "$ini")"
pass "\"Red \" as Name is saved as \"Red\" and the dialog closes"

# A comma: refused, the file untouched, the dialog still open.
xdotool mousemove 58 16 # away from button 1
before=$(cat "$ini")
ctrl_click 2
xdotool type --delay 5 "Tools, misc"
xdotool key Return
wait_until 10 '[[ -s $QXBAR_MESSAGE_LOG ]] && grep -q "The Name of button 2 (Left Button, Not Shifted) holds a comma" "$QXBAR_MESSAGE_LOG"' ||
  fail "no message naming the field: $(cat "$QXBAR_MESSAGE_LOG" 2>/dev/null)"
[[ -n $(setup_window) ]] || fail "the dialog closed on a comma"
[[ $(cat "$ini") == "$before" ]] || fail "the file changed: $(cat "$ini")"
pass "a comma is refused naming the field, nothing written"
