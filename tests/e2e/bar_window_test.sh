# The real bar on a real X server: geometry per location, pictures, single instance,
# the message of a first run whose INI cannot be made.
source "$(dirname "$0")/lib.sh"

start_x 1024 768
start_wm

red="$E2E_TMP/red.png"
convert -size 32x32 xc:'#ff0000' "$red"
ini="$E2E_TMP/test.ini"

bar_ini() { # LOCATION JUSTIFICATION [extra lines]
  write_ini "$ini" <<INI
[Options]
Num_Buttons=4
Button_Size=32
Location=$1
Justification=$2
Use_HotKey=NO
FloatX=100
FloatY=50
${3:-}
[Button_01]
Icon=$red,0
Left=Red,true,,NORMAL
[Button_02]
Icon=
${4:-}
INI
}

stop_bar() { kill "$BAR_PID" 2>/dev/null; wait "$BAR_PID" 2>/dev/null || true; }

# Viewable override-redirect windows at "X Y W H": the bar's stand-in picture is one until
# the bar's own window shows.
override_windows_at() {
  local w info
  for w in $(xwininfo -root -children | awk '/^ +0x/{print $1}'); do
    info=$(xwininfo -id "$w" 2>/dev/null) || continue
    grep -q 'Map State: IsViewable' <<<"$info" && grep -q 'Override Redirect State: yes' <<<"$info" ||
      continue
    [[ $(awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF} /Width:/{w=$NF}
              /Height:/{h=$NF} END{print x, y, w, h}' <<<"$info") == "$1" ]] && echo "$w"
  done
}

# location justification expected-geometry button-1-cell-left button-1-cell-top: the bar's
# rectangle, and button 1's red picture filling the 32-pixel cell at that offset in the bar
# (its first and last pixels red, the pixels just before and after it not).
check_location() {
  bar_ini "$1" "$2"
  : >"$QXBAR_MESSAGE_LOG"
  QXBAR_STARTUP_TRACE=1 start_bar /I "$ini"
  wait_bar
  expected=$3
  wait_until 5 '[[ "$(geometry "$BAR_WIN")" == "$expected" ]]' ||
    fail "location $1/$2: geometry $(geometry "$BAR_WIN"), expected $3"
  wait_until 5 "grep -q 'bar exposed' '$E2E_TMP/bar.out'" || fail "location $1: the bar never showed"
  wait_until 3 '[[ -z $(override_windows_at "$expected") ]]' ||
    fail "location $1: the bar's stand-in picture is still up over the bar"
  read -r bx by _ <<<"$3"
  local left=$((bx + $4)) top=$((by + $5))
  wait_until 5 '[[ $(pixel $((left + 16)) $((top + 16))) == "255,0,0" ]]' ||
    fail "location $1: button 1 is $(pixel $((left + 16)) $((top + 16))) at its centre, not red"
  [[ $(pixel "$left" "$top") == "255,0,0" && $(pixel $((left + 31)) $((top + 31))) == "255,0,0" ]] ||
    fail "location $1: button 1's cell does not start at +$4+$5"
  [[ $(pixel $((left - 1)) $((top - 1))) != "255,0,0" && $(pixel $((left + 32)) $((top + 32))) != "255,0,0" ]] ||
    fail "location $1: the red picture spills out of button 1's cell"
  pass "location $1 justification $2 at $3, button 1's picture in its cell"
}

# The picture message: a dialog box of the bar, shown while the bar itself is hidden.
message_box_shown() {
  local w
  for w in $(xdotool search --onlyvisible --class qxbar 2>/dev/null); do
    xprop -id "$w" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q DIALOG && return 0
  done
  return 1
}

# The first load reports the missing picture before the bar shows.
bar_ini 1 1 "" $'[Button_03]\nIcon='"$E2E_TMP/missing.bmp"
start_bar /I "$ini"
wait_until 20 "grep -q 'Could not load some images' '$QXBAR_MESSAGE_LOG'" || fail "no picture message"
grep -q "Button_03 - Icon=$E2E_TMP/missing.bmp" "$QXBAR_MESSAGE_LOG" || fail "message lacks the failed line"
grep -q "Button_02" "$QXBAR_MESSAGE_LOG" && fail "an empty Icon was reported"
wait_until 10 message_box_shown || fail "the picture message box is not shown"
xdotool key Return
wait_bar
wait_until 5 '[[ "$(geometry "$BAR_WIN")" == "0 0 130 34" ]]' || fail "top bar at $(geometry "$BAR_WIN")"
pass "picture message, then the bar at the top"
# Button 1 carries the red picture; the margin strip below the buttons is black.
wait_until 5 '[[ $(pixel 48 16) == "255,0,0" ]]' || fail "button 1 is $(pixel 48 16), not red"
[[ $(pixel 48 33) == "0,0,0" ]] || fail "margin is $(pixel 48 33), not black"
pass "button picture and black margin"
[[ $(xprop -id "$BAR_WIN" WM_NAME) == *"QX's Button Bar"* ]] || fail "caption"

# A second instance without /I ends at once and leaves one bar.
timeout 20 "$QXBAR" >/dev/null 2>&1 || fail "second instance did not end by itself"
[[ $(xdotool search --onlyvisible --name "^QX's Button Bar\$" | wc -l) == 1 ]] || fail "two bars"
pass "second instance ended"
stop_bar

check_location 3 3 "446 734 132 34" 34 2
stop_bar
check_location 2 2 "990 638 34 130" 2 34
stop_bar
check_location 6 1 "100 50 36 148" 2 50
stop_bar
check_location 5 1 "100 50 148 36" 50 2
stop_bar

# A floating bar dragged by its handle remembers its place when it closes; Always_On_Top
# puts it in the topmost band from the start.
bar_ini 5 1 "Always_On_Top=YES"
start_bar /I "$ini"
wait_bar
wait_until 5 "xprop -id $BAR_WIN _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE" ||
  fail "Always_On_Top=YES: $(xprop -id "$BAR_WIN" _NET_WM_STATE)"
# The handle is the dark blue strip, half a button wide, left of button 0.
[[ $(pixel 108 66) == "0,0,192" ]] || fail "handle colour $(pixel 108 66)"
# The bar follows the pointer by the pointer's movement: (142, 84) on the way, (200, 150) at the end.
xdotool mousemove 108 66 mousedown 1 mousemove 250 150
wait_until 5 '[[ "$(geometry "$BAR_WIN")" == "242 134 "* ]]' || fail "drag: bar at $(geometry "$BAR_WIN") on the way"
xdotool mousemove 308 216 mouseup 1
wait_until 5 '[[ "$(geometry "$BAR_WIN")" == "300 200 "* ]]' || fail "drag by the handle: bar at $(geometry "$BAR_WIN")"
pass "dragged by its handle, above other windows"
# A re-arranged bar is hidden and shown again: it stays in the topmost band.
timeout 10 xdotool windowfocus "$BAR_WIN" || fail "could not focus the bar"
timeout 10 xdotool key ctrl+p || fail "could not type Ctrl+P"
wait_until 5 '[[ $(bar_window) && "$(geometry "$(bar_window)")" == "300 200 36 "* ]]' ||
  fail "Ctrl+P did not make the bar float vertically: $(geometry "$(bar_window)")"
# Looked for again each time: the re-arranged bar is hidden and shown again.
wait_until 5 'BAR_WIN=$(bar_window); [[ -n $BAR_WIN ]] && xprop -id $BAR_WIN _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE' ||
  fail "re-arranged bar left the topmost band: $(xprop -id "$BAR_WIN" _NET_WM_STATE)"
pass "a re-arranged bar stays above other windows"
stop_bar
grep -q $'FloatX=300\r' "$ini" && grep -q $'FloatY=200\r' "$ini" || fail "float position not saved: $(grep Float "$ini")"
pass "float position saved on close"

# No INI anywhere and none can be made (the config home is a file): the message says why, then
# the program ends.
: >"$QXBAR_MESSAGE_LOG"
touch "$E2E_TMP/not-a-dir"
XDG_CONFIG_HOME="$E2E_TMP/not-a-dir" "$QXBAR" >/dev/null 2>&1 &
lonely=$!
E2E_PIDS+=($lonely)
wait_until 20 "grep -q 'Could not copy the default settings to $E2E_TMP/not-a-dir/qxbar/qxbar.ini: ' '$QXBAR_MESSAGE_LOG'" ||
  fail "no message of the failed first copy"
grep -q '^Error|16|' "$QXBAR_MESSAGE_LOG" || fail "first-copy message title or style"
wait_until 10 "xdotool search --onlyvisible --name '^Error\$'" || fail "message box not shown"
xdotool key Return
wait_until 10 "! kill -0 $lonely" || fail "program did not end after the message"
pass "a first run whose INI cannot be made says why and ends the program"
