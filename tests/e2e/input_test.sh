# The real bar under openbox driven with xdotool: clicks in every shift state, the pressed
# look, the pop-up menus, the bar's keys and the Shift+Scroll Lock hot key.
source "$(dirname "$0")/lib.sh"

# Openbox keeps Alt + mouse buttons on every window for moving and resizing; this user has
# freed them the way the help page on window managers describes.
[[ -f /etc/xdg/openbox/rc.xml ]] || fail "openbox's rc.xml is not installed"
mkdir -p "$XDG_CONFIG_HOME/openbox"
sed '/<mousebind button="A-\(Left\|Right\|Middle\)"/,/<\/mousebind>/d' /etc/xdg/openbox/rc.xml \
  >"$XDG_CONFIG_HOME/openbox/rc.xml"
grep -q 'button="A-Left"' "$XDG_CONFIG_HOME/openbox/rc.xml" && fail "Alt + Left still bound"

start_x 1024 768
start_wm

REC="$QXBAR_TEST_BIN_DIR/recorder"
PROBE="$QXBAR_TEST_BIN_DIR/hotkey_probe"
export QXBAR_RECORD="$E2E_TMP/records.jsonl"
: >"$QXBAR_RECORD"
red="$E2E_TMP/red.png"
convert -size 32x32 xc:'#ff0000' "$red"
ini="$E2E_TMP/input.ini"

write_bar_ini() { # USE_HOTKEY
  {
    printf '[Options]\nNum_Buttons=4\nButton_Size=32\nLocation=1\nUse_HotKey=%s\nFloatX=200\nFloatY=100\n' "$1"
    printf '[Button_01]\nIcon=%s,0\n' "$red"
    for s in "" Shift- Alt-; do
      for m in Left Right Middle; do
        printf '%s%s=b1 %s%s,%s b1-%s%s,,NORMAL\n' "$s" "$m" "$s" "$m" "$REC" "$s" "$m"
      done
    done
    printf '[Button_02]\nLeft=MENU\nRight=Two & more,%s b2-Right,,NORMAL\n' "$REC"
    printf '[Button_03]\nIcon=\n'
  } | write_ini "$ini"
}

records() { wc -l <"$QXBAR_RECORD"; }
last_tag() { tail -n 1 "$QXBAR_RECORD" | sed -n 's/.*"argv":\[[^]]*,"\([^"]*\)"\].*/\1/p'; }

# expect_run TAG WHAT: the next record, and only one, was started with TAG.
expect_run() {
  wait_until 10 '(( $(records) > before ))' || fail "$2: nothing ran (expected $1)"
  [[ $(last_tag) == "$1" ]] || fail "$2: ran $(last_tag), expected $1"
  (( $(records) == before + 1 )) || fail "$2: more than one program ran"
  pass "$2"
}

# click I XDOTOOL-BUTTON [MODIFIER...] on button I of the bar at the top edge. Clicks land
# 16 pixels apart by turns: two quick clicks on one spot make a double click, whose
# second press the bar does not see as a press.
side=8
click() {
  local i=$1 b=$2; shift 2
  side=$((-side))
  xdotool mousemove $((32 * i + 16 + side)) 16
  (($# == 0)) || xdotool keydown "$@"
  xdotool click "$b"
  (($# == 0)) || xdotool keyup "$@"
}

# expect_nothing WHAT: a plain left click on button 1 must be the only thing that runs now.
expect_nothing() {
  click 1 1
  expect_run b1-Left "$1"
}

popup_open() { (( $(xdotool search --onlyvisible --pid "$BAR_PID" 2>/dev/null | wc -l) >= 2 )); }
popup_window() { xdotool search --onlyvisible --pid "$BAR_PID" | grep -vx "$BAR_WIN" | head -n 1; }
wait_popup() { wait_until 5 popup_open || fail "$1: no menu popped up"; }
wait_popup_gone() { wait_until 5 '! popup_open' || fail "$1: the menu stayed open"; }

focus_bar() { xdotool windowactivate --sync "$BAR_WIN" >/dev/null 2>&1 || true; }
key() { focus_bar; xdotool key "$1"; }

ini_value() { sed -n "s/^$1=\\(.*\\)\\r\$/\\1/p" "$ini"; }
wm_state() { xprop -id "$BAR_WIN" WM_STATE | sed -n 's/.*window state: //p'; }

write_bar_ini YES
start_bar /I "$ini"
wait_bar
wait_until 5 '[[ "$(geometry "$BAR_WIN")" == "0 0 130 34" ]]' || fail "bar at $(geometry "$BAR_WIN")"
wait_until 5 '[[ $(pixel 48 16) == "255,0,0" ]]' || fail "button 1 is not red"

# ---- the nine actions and the combinations that take another meaning ----
for combo in "1:Left" "3:Right" "2:Middle" "1:Shift-Left:shift" "3:Shift-Right:shift" \
            "2:Shift-Middle:shift" "1:Alt-Left:alt" "3:Alt-Right:alt" "2:Alt-Middle:alt" \
            "2:Alt-Middle:ctrl"; do
  IFS=: read -r b name mod <<<"$combo"
  before=$(records)
  if [[ -n $mod ]]; then click 1 "$b" "$mod"; else click 1 "$b"; fi
  expect_run "b1-$name" "${mod:+$mod + }button $b runs b1-$name"
done

for combo in "1:alt:shift" "3:alt:ctrl" "1:shift:ctrl" "3:shift:ctrl"; do
  IFS=: read -r b m1 m2 <<<"$combo"
  before=$(records)
  click 1 "$b" "$m1" "$m2"
  expect_nothing "$m1 + $m2 + button $b runs nothing"
done

before=$(records)
click 3 1
expect_nothing "a button without actions runs nothing"

# ---- pressed look: only while the cursor is over the button ----
xdotool mousemove 48 16 mousedown 1
wait_until 5 '[[ $(pixel 32 16) == "0,0,0" ]]' || fail "button 1 does not look pressed"
xdotool mousemove 400 400
wait_until 5 '[[ $(pixel 32 16) == "255,0,0" ]]' || fail "the pressed look stayed off the button"
xdotool mousemove 50 14
wait_until 5 '[[ $(pixel 32 16) == "0,0,0" ]]' || fail "the pressed look did not come back"
before=$(records)
xdotool mouseup 1
expect_run b1-Left "dragged off and back, the release runs the action"
[[ $(pixel 32 16) == "255,0,0" ]] || fail "button 1 still looks pressed after the release"

xdotool mousemove 48 16 mousedown 1
wait_until 5 '[[ $(pixel 32 16) == "0,0,0" ]]' || fail "button 1 does not look pressed"
xdotool mousemove 400 400
before=$(records)
xdotool mouseup 1
expect_nothing "released off the button runs nothing"

# ---- the button menus ----
before=$(records)
click 1 3 ctrl
wait_popup "Ctrl + right"
# Qt keeps a menu off the edge the docked bar reserves: just below the bar's margin.
[[ $(geometry "$(popup_window)") == "32 34 "* ]] || fail "menu at $(geometry "$(popup_window)"), not below button 1"
# Cancel, Configure Button..., then Left, Shift-Left, Alt-Left.
xdotool key Down Down Down Down Down Return
wait_popup_gone "button 1 menu"
expect_run b1-Alt-Left "Ctrl + right menu of button 1 runs the chosen action"

before=$(records)
click 2 1
wait_popup "a MENU action"
xdotool key Down Down Down Down Return
wait_popup_gone "button 2 menu"
expect_run b2-Right "the MENU action's menu lists the named actions"

before=$(records)
click 1 1 ctrl
# Ctrl + left opens the button setup, which runs nothing; Escape cancels it.
wait_until 10 'xdotool search --onlyvisible --name "^Configure Button\$"' || fail "Ctrl + left opened no button setup"
xdotool windowactivate --sync "$(xdotool search --onlyvisible --name '^Configure Button$' | head -n 1)" 2>/dev/null || true
xdotool key Escape
wait_until 10 '! xdotool search --onlyvisible --name "^Configure Button\$"' || fail "Escape left the button setup open"
click 2 3 ctrl
wait_popup "Ctrl + right on button 2"
xdotool key Escape
wait_popup_gone "button 2 menu, escaped"
expect_nothing "a closed menu and Ctrl + left run nothing"

# ---- the location menu, Ctrl+P and Ctrl+Shift+P ----
focus_bar
xdotool mousemove 400 300
key alt+p
wait_popup "Alt+P"
[[ $(geometry "$(popup_window)") == "400 300 "* ]] || fail "location menu at $(geometry "$(popup_window)")"
# Cancel, Configure QXBar..., Top, Right, Bottom.
xdotool key Down Down Down Down Down Return
wait_until 5 '[[ "$(geometry "$BAR_WIN")" == "0 734 130 34" ]]' || fail "bar at $(geometry "$BAR_WIN") after Bottom"
[[ $(ini_value Location) == 3 ]] || fail "Location=$(ini_value Location) after Bottom"
pass "the location menu moves the bar to the bottom"

key ctrl+p
wait_until 5 '[[ $(ini_value Location) == 4 ]]' || fail "Ctrl+P: Location=$(ini_value Location)"
wait_until 5 '[[ "$(geometry "$BAR_WIN")" == "0 "* && "$(geometry "$BAR_WIN")" == *" 34 130" ]]' ||
  fail "Ctrl+P: bar at $(geometry "$BAR_WIN"), not at the left edge"
pass "Ctrl+P steps to the left edge"
for expected in 3 2 1; do
  key ctrl+shift+p
  wait_until 5 '[[ $(ini_value Location) == $expected ]]' || fail "Ctrl+Shift+P: Location=$(ini_value Location)"
done
key ctrl+shift+p
wait_until 5 '[[ $(ini_value Location) == 8 ]]' || fail "Ctrl+Shift+P from 1: Location=$(ini_value Location)"
wait_until 5 '[[ "$(geometry "$BAR_WIN")" == "200 100 "* ]]' || fail "fixed vertical at $(geometry "$BAR_WIN")"
key ctrl+p
wait_until 5 '[[ $(ini_value Location) == 1 ]]' || fail "Ctrl+P from 8: Location=$(ini_value Location)"
wait_until 5 '[[ "$(geometry "$BAR_WIN")" == "0 0 130 34" ]]' || fail "top bar at $(geometry "$BAR_WIN")"
pass "Ctrl+Shift+P goes from 1 to 8 and Ctrl+P from 8 to 1"

# ---- Alt+T ----
key alt+t
wait_until 5 '[[ $(ini_value Always_On_Top) == YES ]]' || fail "Alt+T wrote $(ini_value Always_On_Top)"
wait_until 5 'xprop -id "$BAR_WIN" _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE' || fail "Alt+T: not above"
key alt+t
wait_until 5 '[[ $(ini_value Always_On_Top) == NO ]]' || fail "second Alt+T wrote $(ini_value Always_On_Top)"
wait_until 5 '! xprop -id "$BAR_WIN" _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE' || fail "still above"
pass "Alt+T toggles always-on-top and writes it"

# ---- the hot key ----
# Only 1 says another client holds the key; 2 is a probe that could not look.
for mods in 0 2 16 18; do
  status=0
  "$PROBE" "$mods" >/dev/null || status=$?
  ((status == 1)) || fail "Shift+Scroll Lock (with modifiers $mods): probe status $status, not grabbed"
done
pass "the hot key is grabbed with every lock state"
top_window() { xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*[ ,]//'; }
bar_hex=$(printf '0x%x' "$BAR_WIN")
xlogo -geometry 300x120+0+0 >/dev/null 2>&1 &
E2E_PIDS+=($!)
wait_until 10 '[[ -n $(xdotool search --onlyvisible --class xlogo) ]]' || fail "xlogo did not map"
wait_until 5 '[[ $(top_window) != "$bar_hex" ]]' || fail "the bar stayed above the new window"
xdotool key shift+Scroll_Lock
wait_until 5 '[[ $(top_window) == "$bar_hex" ]]' || fail "hot key: the bar is not in front ($(top_window))"
pass "Shift+Scroll Lock brings the bar in front of another window"
key alt+m
wait_until 5 '[[ $(wm_state) == Iconic ]]' || fail "Alt+M: window state $(wm_state)"
xdotool key shift+Scroll_Lock
wait_until 5 '[[ $(wm_state) == Normal ]]' || fail "hot key: window state $(wm_state)"
pass "Alt+M minimises and Shift+Scroll Lock restores"
xdotool key Num_Lock
xdotool windowminimize --sync "$BAR_WIN"
xdotool key shift+Scroll_Lock
wait_until 5 '[[ $(wm_state) == Normal ]]' || fail "hot key with Num Lock on: window state $(wm_state)"
xdotool key Num_Lock
pass "the hot key works with Num Lock on"

# ---- Shift+Ctrl+Alt+F12 closes the bar and the grab goes with it ----
key shift+ctrl+alt+F12
wait_until 10 "! kill -0 $BAR_PID" || fail "Shift+Ctrl+Alt+F12 did not end the bar"
"$PROBE" >/dev/null || fail "the hot key is still grabbed after the bar ended"
pass "Shift+Ctrl+Alt+F12 ends the bar and frees the hot key"

write_bar_ini NO
start_bar /I "$ini"
wait_bar
"$PROBE" >/dev/null || fail "Use_HotKey=NO still grabs the hot key"
pass "Use_HotKey=NO leaves the key alone"
