#!/usr/bin/env bash
# Running programs on the bar under openbox: a program started from a button marks the
# button while its window is open and the face comes back when it closes; a window the bar
# did not start counts by its class; Raise_Running raises, minimises and raises again
# instead of starting; with both keys off a click starts as always; without a window
# manager's client list nothing is marked and nothing fails.
source "$(dirname "$0")/lib.sh"

BIN=$QXBAR_TEST_BIN_DIR
start_x 800 600
start_wm

ini="$E2E_TMP/running.ini"
write_bar_ini() { # SHOW_RUNNING RAISE_RUNNING [LOCATION]
  {
    printf '[Options]\nNum_Buttons=4\nButton_Size=32\nLocation=%s\nUse_HotKey=NO\n' "${3:-1}"
    printf 'Show_Running=%s\nRaise_Running=%s\n' "$1" "$2"
    # Its class says nothing of the button: only the start tells whose window it is.
    printf '[Button_01]\nLeft=Started,%s/xclient_window --title qx-started --class unrelated,,NORMAL\n' "$BIN"
    # A program the bar never starts here: its windows count by their class.
    printf '[Button_02]\nLeft=Classy,qxclassy --help,,NORMAL\n'
    printf '[Button_03]\nLeft=/I %s\n' "$swapped"
  } | write_ini "$ini"
}
# The started program on another button, and a reload back: the start outlives a reload.
swapped="$E2E_TMP/swapped.ini"
write_ini "$swapped" <<EOF
[Options]
Num_Buttons=4
Button_Size=32
Location=1
Use_HotKey=NO
Raise_Running=YES
[Button_01]
Left=Other,$BIN/recorder,,NORMAL
[Button_02]
Left=Started,$BIN/xclient_window --title qx-started --class unrelated,,NORMAL
[Button_03]
Left=/I $ini
EOF

# face I: a digest of button I's pixels on the screen (the bar stands at the left, BAR_Y down).
BAR_Y=0
face() {
  import -window root -crop "32x32+$((32 * $1))+$BAR_Y" -depth 8 rgb:- 2>/dev/null | md5sum | cut -c1-32
}
side=6
click() {
  side=$((-side))
  xdotool mousemove $((32 * $1 + 16 + side)) $((BAR_Y + 16)) click 1
  sleep 0.4 # two clicks at once would be a double click
}
windows_named() { xdotool search --name "^$1\$" 2>/dev/null || true; }
count_named() { windows_named "$1" | grep -c . || true; }
active() { xprop -root _NET_ACTIVE_WINDOW | sed 's/.*# //; s/,.*//'; }
hidden() { xprop -id "$1" _NET_WM_STATE | grep -q _NET_WM_STATE_HIDDEN; }
same_window() { (($1 == $2)); }

write_bar_ini YES YES
start_bar /I "$ini"
wait_bar
wait_until 10 '[[ $(geometry "$BAR_WIN") == "0 0 "* ]]' || fail "the bar is not at the top left"
sleep 0.5
plain1=$(face 1) plain2=$(face 2) plain3=$(face 3)

click 1
wait_until 10 '(( $(count_named qx-started) == 1 ))' || fail "button 1 started no window"
STARTED=$(windows_named qx-started)
wait_until 5 '[[ $(face 1) != "$plain1" ]]' || fail "button 1's face did not change while its window is open"
[[ $(face 3) == "$plain3" ]] || fail "button 3 changed face for another button's window"
pass "a window started from a button marks it (matched by its start: its class is another)"

"$BIN/xclient_window" --title qx-classy --class qxclassy &
CLASSY=$!
E2E_PIDS+=($CLASSY)
wait_until 5 '[[ $(face 2) != "$plain2" ]]' || fail "a window of class qxclassy did not mark button 2"
pass "a window the bar did not start marks the button of its class's program"

# Raise_Running: another window takes the focus; the click brings the started one back
# rather than starting a second.
CLASSY_WIN=$(windows_named qx-classy)
xdotool windowactivate --sync "$CLASSY_WIN" >/dev/null 2>&1 || true
wait_until 5 'same_window "$(active)" "$CLASSY_WIN"' || fail "the other window did not take the focus"
click 1
wait_until 5 'same_window "$(active)" "$STARTED"' || fail "Raise_Running did not activate the running window (active $(active))"
(( $(count_named qx-started) == 1 )) || fail "Raise_Running started a second program"
pass "Raise_Running: a click activates the running window and starts nothing"
click 1
wait_until 5 'hidden "$STARTED"' || fail "a second click on the active window did not minimise it"
[[ $(face 1) != "$plain1" ]] || fail "a minimised window lost its mark"
click 1
wait_until 5 '! hidden "$STARTED" && same_window "$(active)" "$STARTED"' || fail "a click did not bring the minimised window back"
(( $(count_named qx-started) == 1 )) || fail "Raise_Running started a second program"
pass "Raise_Running: the second click minimises, the next brings it back"

click 3
wait_until 10 '[[ $(face 1) == "$plain1" && $(face 2) != "$plain2" ]]' ||
  fail "after a reload the marks did not follow the buttons' programs"
click 3
wait_until 10 '[[ $(face 1) != "$plain1" && $(face 2) != "$plain2" ]]' ||
  fail "after a reload back the marks did not come back"
pass "a reload matches the open windows again, the bar's starts included"

xdotool windowclose "$STARTED"
wait_until 5 '[[ $(face 1) == "$plain1" ]]' || fail "button 1's face did not come back when its window closed"
kill "$CLASSY"
wait_until 5 '[[ $(face 2) == "$plain2" ]]' || fail "button 2's face did not come back when its window closed"
pass "the face comes back when the last window closes"

# Hundreds of windows of one program: the mark follows them and a click stays quick.
"$BIN/xclient_window" --title qx-many --class qxclassy --count 300 &
MANY=$!
E2E_PIDS+=($MANY)
wait_until 20 '(( $(count_named qx-many) == 300 ))' || fail "the 300 windows did not map"
wait_until 5 '[[ $(face 2) != "$plain2" ]]' || fail "300 windows of class qxclassy did not mark button 2"
many=$(windows_named qx-many)
"$BIN/xclient_window" --title qx-other --class other &
E2E_PIDS+=($!)
wait_until 10 '[[ -n $(windows_named qx-other) ]]' || fail "no window qx-other"
OTHER=$(windows_named qx-other)
xdotool windowactivate --sync "$OTHER" >/dev/null 2>&1 || true
wait_until 5 'same_window "$(active)" "$OTHER"' || fail "qx-other did not take the focus"
start=$(date +%s%N)
xdotool mousemove $((32 * 2 + 16)) 16 click 1
wait_until 5 'grep -qx "$(($(active)))" <<<"$many"' ||
  fail "Raise_Running among 300 windows activated none of them (active $(active))"
echo "  click to a raised window among 300: $(( ($(date +%s%N) - start) / 1000000 )) ms (polled every 50 ms)"
sleep 0.4
kill "$MANY"
wait_until 10 '[[ $(face 2) == "$plain2" ]]' || fail "the mark stayed after the 300 windows closed"
kill -0 "$BAR_PID" || fail "the bar ended"
pass "300 windows of one program: marked, raised, unmarked"

# Both keys off: a click starts a program as always, and no face changes.
kill "$BAR_PID"
wait_until 10 '! kill -0 $BAR_PID' || fail "the bar did not end"
write_bar_ini NO NO
start_bar /I "$ini"
wait_bar
sleep 0.5
plain1=$(face 1)
click 1
wait_until 10 '(( $(count_named qx-started) == 1 ))' || fail "button 1 started no window"
click 1
wait_until 10 '(( $(count_named qx-started) == 2 ))' || fail "a second click did not start a second program"
sleep 0.3
[[ $(face 1) == "$plain1" ]] || fail "Show_Running=NO still marked the button"
for w in $(windows_named qx-started); do xdotool windowclose "$w"; done
pass "Show_Running=NO and Raise_Running=NO: no mark, every click starts"

# A display whose window manager keeps no client list: no marks, no message, no wake-ups.
kill "$BAR_PID"
wait_until 10 '! kill -0 $BAR_PID' || true
rm -f "$E2E_TMP/displayfd"
start_x 800 600
# At the bottom: with nobody to place them the started windows map at the top left.
write_bar_ini YES YES 3
start_bar /I "$ini"
wait_bar
read -r _ BAR_Y _ <<<"$(geometry "$BAR_WIN")"
sleep 0.5
plain1=$(face 1)
click 1
wait_until 10 '(( $(count_named qx-started) == 1 ))' || fail "without a window manager button 1 started nothing"
click 1
wait_until 10 '(( $(count_named qx-started) == 2 ))' || fail "without a client list a click did not start a program"
[[ $(face 1) == "$plain1" ]] || fail "without a client list the button was marked"
kill -0 "$BAR_PID" || fail "the bar ended"
grep -i -E 'error|warning' "$E2E_TMP/bar.out" && fail "the bar complained without a client list"
pass "no _NET_CLIENT_LIST: no mark, clicks start, nothing said"
