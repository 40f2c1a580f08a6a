# The real bar under openbox: Ctrl + left click opens "Configure Button"; an action typed and
# saved with Enter runs on the next click.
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

setup_window() { xdotool search --all --onlyvisible --name "^Configure Button\$" 2>/dev/null | head -n 1; }
shot() { [[ -z ${QXBAR_SCREENSHOT_DIR:-} ]] || import -window root "$QXBAR_SCREENSHOT_DIR/$1"; }

# ctrl_click I: Ctrl + left click on button I, then the dialog must map.
ctrl_click() {
  xdotool mousemove $((32 * $1 + 16)) 16 keydown ctrl click 1 keyup ctrl
  wait_until 10 '[[ -n $(setup_window) ]]' || fail "Configure Button did not open for button $1"
  xdotool windowactivate --sync "$(setup_window)" 2>/dev/null || true
  wait_until 5 '[[ $(xdotool getactivewindow) == $(setup_window) ]]' || fail "the dialog has no focus"
}

ctrl_click 1
pass "Ctrl + left click opens Configure Button"
shot button_setup.png
# The focus is in the name; Tab goes to the command line, whose text is selected on entry.
xdotool key Tab type --delay 5 "$REC new"
xdotool key Return
wait_until 10 '[[ -z $(setup_window) ]]' || fail "OK did not close the dialog"
tr -d '\r' <"$ini" | grep -qx "Left=Old,$REC new,,NORMAL" || fail "the typed command was not saved: $(cat "$ini")"
pass "Enter saves the field being typed"
xdotool mousemove 58 16 click 1 # away from the Ctrl + click: no double click
wait_until 10 'grep -q "\"new\"" "$QXBAR_RECORD"' || fail "the saved action did not run"
pass "the saved action runs on the next click"

