# The real bar under openbox: Ctrl + left click opens "Configure Button"; an action typed and
# saved with Enter runs on the next click; a button added with OK shows its picture.
# With QXBAR_SCREENSHOT_DIR set, the dialogs are photographed for the help page.
source "$(dirname "$0")/lib.sh"

start_x 1024 768
start_wm

REC="$QXBAR_TEST_BIN_DIR/recorder"
export QXBAR_RECORD="$E2E_TMP/records.jsonl"
: >"$QXBAR_RECORD"
red="$E2E_TMP/red.png"
convert -size 32x32 xc:'#ff0000' "$red"
ini="$E2E_TMP/setup.ini"
{
  printf '[Options]\nNum_Buttons=3\nButton_Size=32\nLocation=1\nUse_HotKey=NO\n'
  printf '[Button_01]\nIcon=%s,0\nLeft=Old,%s old,,NORMAL\n' "$red" "$REC"
  printf '[Button_02]\nLeft=Two,%s two,,NORMAL\n' "$REC"
} | write_ini "$ini"
start_bar /I "$ini"
wait_bar
# A click lands on the buttons only once the bar sits at the top edge.
wait_until 20 '[[ $(geometry "$BAR_WIN" | cut -d" " -f2) == 0 ]]' || fail "the bar is not at the top"

setup_window() { xdotool search --all --onlyvisible --name "^Configure Button\$" 2>/dev/null | head -n 1; }
shot() { [[ -z ${QXBAR_SCREENSHOT_DIR:-} ]] || import -window root "$QXBAR_SCREENSHOT_DIR/$1"; }

# ctrl_click I: Ctrl + left click on button I, then the dialog must map.
ctrl_click() {
  xdotool mousemove $((32 * $1 + 16)) 16 keydown ctrl click 1 keyup ctrl
  wait_until 10 '[[ -n $(setup_window) ]]' || fail "Configure Button did not open for button $1"
  timeout 10 xdotool windowactivate --sync "$(setup_window)" 2>/dev/null || true
  # Keys go to the window that holds the X input focus: the active window of the window manager
  # can be the dialog a moment before the focus is.
  wait_until 10 '[[ $(xdotool getwindowfocus) == $(setup_window) ]]' || fail "the dialog has no focus"
  settle
}

# The toolkit takes a window for the focused one a moment after the server does; keys sent in
# between are lost, more often the busier the machine.
settle() { sleep 0.3; }

# close_with KEYS...: keys that press OK, then the dialog must go; sent again, should they
# have been lost all the same, while the dialog stays open with the focus.
close_with() {
  xdotool key "$@"
  wait_until 5 '[[ -z $(setup_window) ]]' && return
  [[ $(xdotool getwindowfocus) == $(setup_window) ]] && xdotool key "$@"
  wait_until 10 '[[ -z $(setup_window) ]]' || fail "OK did not close the dialog"
}

ctrl_click 1
pass "Ctrl + left click opens Configure Button"
shot button_setup.png
# The focus is in the name; Tab goes to the command line, whose text is selected on entry.
xdotool key Tab type --delay 5 "$REC new"
xdotool key Return
wait_until 10 '[[ -z $(setup_window) ]]' || fail "OK did not close the dialog"
# The dialog hides before it saves: wait for the file.
wait_until 10 'tr -d "\r" <"$ini" | grep -qx "Left=Old,$REC new,,NORMAL"' || fail "the typed command was not saved: $(cat "$ini")"
pass "Enter saves the field being typed"
xdotool mousemove 58 16 click 1 # away from the Ctrl + click: no double click
wait_until 10 'grep -q "\"new\"" "$QXBAR_RECORD"' || fail "the saved action did not run"
pass "the saved action runs on the next click"


# Add after button 2, a picture through Change and the file dialog, then OK.
green="$E2E_TMP/green.png"
convert -size 32x32 xc:'#00c000' "$green"
ctrl_click 2
# Back from the shift state list: the mouse list, Swap, Clear, Remove, Add. Forward from it:
# the three boxes, Browse, Import, the run mode and Change ("C&hange" shares Alt+H with "&Height").
xdotool key alt+f Shift+Tab Shift+Tab Shift+Tab Shift+Tab Shift+Tab space
picker() { xdotool search --all --onlyvisible --name "^Select Picture\$" 2>/dev/null | head -n 1; }
xdotool key alt+f Tab Tab Tab Tab Tab Tab Tab space
wait_until 10 '[[ -n $(picker) ]]' || fail "Change did not open the file dialog"
wait_until 10 '[[ $(xdotool getwindowfocus) == $(picker) ]]' || fail "the file dialog has no focus"
settle
xdotool type --delay 5 "$green"
xdotool key Return
wait_until 10 '[[ -z $(picker) ]]' || fail "the file dialog did not take the file"
wait_until 10 '[[ $(xdotool getwindowfocus) == $(setup_window) ]]' || fail "the dialog has no focus again"
settle
# "&OK" shares Alt+O with "M&ouseButton": Enter in the command line box presses OK.
close_with alt+d Return
wait_until 10 'tr -d "\r" <"$ini" | grep -qx "Num_Buttons=4"' || fail "the count was not saved: $(cat "$ini")"
tr -d '\r' <"$ini" | grep -qx "Icon=$green,0" || fail "the picture was not saved: $(cat "$ini")"
wait_until 10 '[[ $(pixel $((32 * 3 + 16)) 16) == 0,192,0 ]]' ||
  fail "button 3 does not show its picture: $(pixel $((32 * 3 + 16)) 16)"
shot button_added.png
pass "a button added with OK shows its picture on the bar"
