# The real bar under openbox loads its INI file again (a "/I" command word on a button) while
# Configure Button is open, after another program has added a button and changed one: OK then
# saves the typed edit over the file as it now is, and the added button stays.
source "$(dirname "$0")/lib.sh"

start_x 1024 768
start_wm

REC="$QXBAR_TEST_BIN_DIR/recorder"
ini="$E2E_TMP/reload.ini"
{
  printf '[Options]\nNum_Buttons=3\nButton_Size=32\nLocation=1\nUse_HotKey=NO\n'
  printf '[Button_01]\nLeft=One,%s one,,NORMAL\n' "$REC"
  printf '[Button_02]\nLeft=/I %s\n' "$ini"
} | write_ini "$ini"
start_bar /I "$ini"
wait_bar
wait_until 20 '[[ $(geometry "$BAR_WIN" | cut -d" " -f2) == 0 ]]' || fail "the bar is not at the top"
width_before=$(geometry "$BAR_WIN" | cut -d" " -f3)

setup_window() { xdotool search --all --onlyvisible --name "^Configure Button\$" 2>/dev/null | head -n 1; }
focus_setup() {
  timeout 10 xdotool windowactivate --sync "$(setup_window)" 2>/dev/null || true
  wait_until 10 '[[ $(xdotool getwindowfocus) == $(setup_window) ]]' || fail "the dialog has no focus"
  sleep 0.3 # the toolkit takes the focus a moment after the server
}

xdotool mousemove $((32 + 16)) 16 keydown ctrl click 1 keyup ctrl
wait_until 10 '[[ -n $(setup_window) ]]' || fail "Configure Button did not open"
focus_setup
xdotool key Tab type --delay 5 "$REC mine"

# Another program adds button 3 and gives button 2 a middle click; the bar loads the file again.
{
  tr -d '\r' <"$ini" | sed 's/^Num_Buttons=3$/Num_Buttons=4/'
  printf '[Button_03]\nLeft=Three,%s three,,NORMAL\n' "$REC"
} | write_ini "$ini.new"
mv "$ini.new" "$ini"
xdotool mousemove $((64 + 16)) 16 click 1
wait_until 20 'bar=$(bar_window); [[ -n $bar && $(geometry "$bar" | cut -d" " -f3) -gt $width_before ]]' ||
  fail "the bar did not load its file again"
BAR_WIN=$(bar_window)
[[ -n $(setup_window) ]] || fail "the reload closed Configure Button"
[[ -z ${QXBAR_SCREENSHOT_DIR:-} ]] || import -window root "$QXBAR_SCREENSHOT_DIR/setup_reload.png"

focus_setup
xdotool key alt+d Return
wait_until 10 '[[ -z $(setup_window) ]]' || fail "OK did not close the dialog"
wait_until 10 'tr -d "\r" <"$ini" | grep -qx "Left=One,$REC mine,,NORMAL"' ||
  fail "the typed command was not saved: $(cat "$ini")"
tr -d '\r' <"$ini" | grep -qx "Num_Buttons=4" || fail "the added button's count was undone: $(cat "$ini")"
tr -d '\r' <"$ini" | grep -qx "Left=Three,$REC three,,NORMAL" || fail "the added button went: $(cat "$ini")"
pass "OK after a reload saves the edit over the file as it now is"
