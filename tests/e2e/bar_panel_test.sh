# The bar on a changing desktop under openbox: moves that change how many buttons fit,
# re-docks, the first handle drag after a re-arrange, monitors that change (RandR), the
# "Monitor" key, and bad input: monitors that come and go, a replaced window manager,
# none at all, struts over the whole screen, a work area late for the monitors.
source "$(dirname "$0")/lib.sh"

start_x 1024 768
start_wm

colour() { convert -size 32x32 "xc:$2" "$E2E_TMP/$1.png"; echo "$E2E_TMP/$1.png"; }
blue=$(colour blue '#0000ff')
red=$(colour red '#ff0000')
green=$(colour green '#00ff00')
stop_bar() { kill "$BAR_PID" 2>/dev/null; wait "$BAR_PID" 2>/dev/null || true; }
viewable() { xwininfo -id "$BAR_WIN" | grep -q 'Map State: IsViewable'; }
# key_after_click X Y KEY: a click on the bar there, then the key once the click gave it focus.
key_after_click() {
  xdotool mousemove "$1" "$2" click 1
  wait_until 5 '[[ $(xdotool getwindowfocus) == "$BAR_WIN" ]]' || fail "a click at $1,$2 left the focus elsewhere"
  xdotool key "$3"
}
# at GEOMETRY WHAT: waits for the bar there.
at() {
  local want=$1
  # Looked for again each time: a reload hides the bar for a moment.
  wait_until 5 'BAR_WIN=$(bar_window); [[ "$(geometry "$BAR_WIN")" == "$want" ]]' || fail "$2: bar at $(geometry "$BAR_WIN"), expected $want"
  viewable || fail "$2: not viewable"
}

# start_at_bottom WHAT: the bar with four buttons, docked at the bottom, seen there.
start_at_bottom() {
  write_ini "$ini" <<INI
[Options]
Num_Buttons=4
Location=3
Use_HotKey=NO
INI
  start_bar /I "$ini"
  wait_bar
  at "0 734 130 34" "$1"
}

# ---- 40 buttons: 24 places at Left (768 / 32), 32 at Top (1024 / 32), the last the chevron ----
ini="$E2E_TMP/forty.ini"
{
  printf '[Options]\nNum_Buttons=40\nButton_Size=32\nLocation=4\nUse_HotKey=NO\n'
  printf '[Button_01]\nLeft=MOVE QXBAR TOP\nRight=MOVE QXBAR LEFT\nIcon=%s,0\n' "$blue"
  for b in $(seq 2 39); do
    icon=$blue
    ((b == 22)) && icon=$red
    ((b == 24)) && icon=$green
    printf '[Button_%02d]\nIcon=%s,0\n' "$b" "$icon"
  done
} | write_ini "$ini"
start_bar /I "$ini"
wait_bar
at "0 0 34 770" "40 buttons at Left"
[[ $(pixel 16 720) == "255,0,0" ]] || fail "button 22 at Left is $(pixel 16 720)"
# The chevron's face beside its arrowheads: no button's picture.
[[ $(pixel 3 752) == "192,192,192" ]] || fail "place 23 at Left is $(pixel 3 752), not the chevron"
xdotool mousemove 16 48 click 1
at "0 0 1026 34" "MOVE QXBAR TOP with 40 buttons"
# Button 24 is one that Left had no place for: its own picture, read from the screen.
wait_until 5 '[[ $(pixel 784 16) == "0,255,0" ]]' || fail "button 24 at Top is $(pixel 784 16)"
[[ $(pixel 976 16) == "0,0,255" ]] || fail "button 30 at Top is $(pixel 976 16)"
[[ $(pixel 1008 3) == "192,192,192" ]] || fail "place 31 at Top is $(pixel 1008 3), not the chevron"
xdotool mousemove 48 16 click 3
at "0 0 34 770" "MOVE QXBAR LEFT back"
wait_until 5 '[[ $(pixel 16 720) == "255,0,0" ]]' || fail "button 22 back at Left is $(pixel 16 720)"
pass "40 buttons: 23 and the chevron at Left, 31 at Top with button 24's picture, 23 again at Left"
stop_bar

# ---- re-docks: bottom <-> top-left, by reload and by command word ----
a="$E2E_TMP/bottom.ini" b="$E2E_TMP/topleft.ini" c="$E2E_TMP/topleft3.ini"
dock_ini() { # FILE LOCATION BUTTONS RELOAD-TARGET
  write_ini "$1" <<INI
[Options]
Num_Buttons=$3
Location=$2
Use_HotKey=NO
[Button_01]
Left=/I $4
Right=MOVE QXBAR TOP
Middle=MOVE QXBAR BOTTOM
Shift-Left=MOVE QXBAR LEFT
INI
}
dock_ini "$a" 3 4 "$b"
dock_ini "$b" 1 4 "$a"
dock_ini "$c" 1 3 "$a"
# how | start file | button 1's centre | mouse | modifier | expected | back by | back to
redocks=(
  "reload, same size|$a|48 752|1||0 0 130 34|48 16 1|0 734 130 34"
  "reload, other size|$a|48 752|1||0 0 98 34|48 16 1|0 734 130 34"
  "command word, same size|$a|48 752|3||0 0 130 34|48 16 2|0 734 130 34"
  "command word, other size|$a|48 752|1|shift|0 0 34 130|16 48 2|0 734 130 34"
)
for row in "${redocks[@]}"; do
  IFS='|' read -r how start point mouse modifier want back home <<<"$row"
  [[ $how == "reload, other size" ]] && dock_ini "$a" 3 4 "$c" || dock_ini "$a" 3 4 "$b"
  start_bar /I "$start"
  wait_bar
  at "0 734 130 34" "$how: start at the bottom"
  xdotool mousemove ${point% *} ${point#* }
  [[ -z $modifier ]] || xdotool keydown "$modifier"
  xdotool click "$mouse"
  [[ -z $modifier ]] || xdotool keyup "$modifier"
  BAR_WIN=$(bar_window)
  at "$want" "$how: bottom -> top-left"
  read -r x y m <<<"$back"
  xdotool mousemove "$x" "$y" click "$m"
  BAR_WIN=$(bar_window)
  at "$home" "$how: top-left -> bottom"
  pass "re-dock by $how, both ways"
  stop_bar
done

# ---- the first handle drag after Ctrl+P to a floating location ----
write_ini "$ini" <<INI
[Options]
Num_Buttons=4
Location=4
Use_HotKey=NO
FloatX=100
FloatY=50
INI
start_bar /I "$ini"
wait_bar
at "0 0 34 130" "Left"
key_after_click 16 112 ctrl+p
at "100 50 148 36" "Ctrl+P to Float Horizontal"
xdotool mousemove 106 68 mousedown 1
for step in 1 2 3 4; do xdotool mousemove $((106 + 50 * step)) $((68 + 25 * step)); done
xdotool mouseup 1
at "300 150 148 36" "the first drag, by (200, 100)"
pass "the first handle drag after Ctrl+P moves the bar by the pointer's movement"
stop_bar

# ---- monitors (RandR): a docked bar follows; "Monitor" names one, origin not at 0,0 ----
start_at_bottom "bottom"
xrandr --setmonitor small 800/200x600/150+0+0 screen >/dev/null
at "0 566 130 34" "the monitor shrunk to 800x600"
xrandr --delmonitor small >/dev/null
at "0 734 130 34" "the monitor back at 1024x768"
pass "a docked bar follows the monitor's size both ways"
# Monitors that appear and vanish quickly: the bar stays, and ends where the last one puts it.
for _ in $(seq 15); do
  xrandr --setmonitor flap 512/100x384/100+512+384 none >/dev/null
  xrandr --delmonitor flap >/dev/null
  xrandr --setmonitor small 800/200x600/150+0+0 screen >/dev/null
  xrandr --delmonitor small >/dev/null
done
at "0 734 130 34" "after monitors came and went"
kill -0 "$BAR_PID" || fail "the bar ended while monitors came and went"
pass "monitors that come and go quickly leave the bar in place"
stop_bar

# Two monitors: the right one is named; a missing or garbage name is the primary.
xrandr --setmonitor LEFT-1 512/100x768/200+0+0 screen >/dev/null
xrandr --setmonitor RIGHT-1 512/100x768/200+512+0 none >/dev/null
for row in "RIGHT-1|512 734 130 34" "NOPE-7|0 734 130 34" $'\x01#;=|0 734 130 34' "|0 734 130 34"; do
  IFS='|' read -r name want <<<"$row"
  write_ini "$ini" <<INI
[Options]
Num_Buttons=4
Location=3
Monitor=$name
Use_HotKey=NO
INI
  start_bar /I "$ini"
  wait_bar
  at "$want" "Monitor=$name"
  stop_bar
done
pass "Monitor names a monitor; a missing or garbage name means the primary"
# A floating position on the second monitor is kept; one on no monitor comes back.
for row in "700 50|700 50 148 36" "1500 50|32 50 148 36"; do
  IFS='|' read -r fx want <<<"$row"
  write_ini "$ini" <<INI
[Options]
Num_Buttons=4
Location=5
FloatX=${fx% *}
FloatY=${fx#* }
Use_HotKey=NO
INI
  start_bar /I "$ini"
  wait_bar
  at "$want" "FloatX/FloatY $fx"
  stop_bar
done
pass "a floating place on another monitor is kept, one on none comes back to the primary"
xrandr --delmonitor RIGHT-1 >/dev/null
xrandr --delmonitor LEFT-1 >/dev/null

# ---- Reserve_Edge: a docked bar reserves its edge only when asked to ----
strut_of_bar() { xprop -id "$BAR_WIN" _NET_WM_STRUT_PARTIAL; }
root_workarea() { xprop -root _NET_WORKAREA | sed -n 's/.*= \([0-9]*\), \([0-9]*\), \([0-9]*\), \([0-9]*\).*/\1 \2 \3 \4/p'; }
for reserve in NO YES; do
  write_ini "$ini" <<INI
[Options]
Num_Buttons=4
Location=1
Reserve_Edge=$reserve
Use_HotKey=NO
INI
  start_bar /I "$ini"
  wait_bar
  at "0 0 130 34" "docked at the top with Reserve_Edge=$reserve"
  if [[ $reserve == NO ]]; then
    # Give a wrongly set strut the time to reach openbox before the work area is read.
    sleep 0.5
    strut_of_bar | grep -Eq 'not found|= 0(, 0){11}$' || fail "Reserve_Edge=NO reserves: $(strut_of_bar)"
    [[ $(root_workarea) == "0 0 1024 768" ]] || fail "Reserve_Edge=NO: work area $(root_workarea)"
  else
    wait_until 5 'strut_of_bar | grep -q "= 0, 0, 34, 0, 0, 0, 0, 0, 0, 129, 0, 0$"' ||
      fail "Reserve_Edge=YES: $(strut_of_bar), expected the bar's 34 pixels"
    wait_until 5 '[[ $(root_workarea) == "0 34 1024 734" ]]' || fail "Reserve_Edge=YES: work area $(root_workarea)"
  fi
  stop_bar
done
pass "Reserve_Edge=NO reserves nothing and leaves the work area whole; YES reserves the bar's thickness"

# ---- other panels: a strut over the whole screen, then a real one ----
"$QXBAR_TEST_BIN_DIR/xclient_window" --title panel-like &
panel_pid=$!
E2E_PIDS+=($panel_pid)
wait_until 10 '[[ -n $(xdotool search --name "^panel-like$") ]]' || fail "no panel-like window"
panel=$(xdotool search --name "^panel-like$" | head -n 1)
xdotool windowmove "$panel" 600 300
xprop -id "$panel" -f _NET_WM_STRUT_PARTIAL 32c -set _NET_WM_STRUT_PARTIAL "0,0,768,0,0,0,0,0,0,1023,0,0"
start_at_bottom "beside a strut over the whole screen"
xprop -id "$panel" -f _NET_WM_STRUT_PARTIAL 32c -set _NET_WM_STRUT_PARTIAL "0,0,0,40,0,0,0,0,0,0,0,1023"
# Clicks go to button 3, which has no actions.
key_after_click 112 750 ctrl+p
at "0 0 34 130" "Ctrl+P to Left"
key_after_click 16 112 ctrl+shift+p
at "0 694 130 34" "Ctrl+Shift+P back to Bottom, above a 40-pixel panel"
pass "a strut over the whole screen is ignored; a real panel's is kept clear"
kill "$panel_pid"
at "0 734 130 34" "the panel gone"
pass "a panel that goes away gives its edge back"

# ---- the window manager replaced while the bar runs, then none at all ----
first_wm=${E2E_PIDS[1]} # start_wm's openbox, after the X server
openbox --replace --sm-disable >"$E2E_TMP/openbox2.log" 2>&1 &
E2E_PIDS+=($!)
wait_until 10 "! kill -0 $first_wm" || fail "the first openbox did not give way"
wait_until 10 "xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'" || fail "no new openbox"
wait_until 5 viewable || fail "the bar was withdrawn when openbox was replaced"
# The new openbox gives the focus to a window of its own once it has settled, which may be
# after a click on the bar (button 3, no actions) took it: the key is sent again, after another
# click, until the bar moves.
moved=
for _ in 1 2 3 4 5; do
  wait_until 5 'xdotool mousemove 112 750 click 1 && [[ $(xdotool getwindowfocus) == "$BAR_WIN" ]]' ||
    fail "a click does not give the bar the focus under the new openbox"
  xdotool key ctrl+p
  wait_until 2 '[[ "$(geometry "$BAR_WIN")" != "0 734 130 34" ]]' && moved=1 && break
done
[[ -n $moved ]] || fail "Ctrl+P never reached the bar under the replacing openbox"
at "0 0 34 130" "Ctrl+P under the replacing openbox"
pass "openbox --replace: the bar stays and moves"
kill "${E2E_PIDS[-1]}"
wait "${E2E_PIDS[-1]}" 2>/dev/null || true
wait_until 5 viewable || fail "the bar was withdrawn when the window manager ended"
key_after_click 16 112 ctrl+p
# No FloatX/FloatY: the button size in twips, taken as pixels.
at "480 480 148 36" "Ctrl+P without a window manager"
kill -0 "$BAR_PID" || fail "the bar ended without a window manager"
pass "without a window manager the bar still moves and takes keys"
stop_bar

# ---- a window manager late with the work area of a monitor change (played by this test) ----
workarea() { xprop -root -f _NET_WORKAREA 32c -set _NET_WORKAREA "$1"; }
workarea 0,0,1024,768
start_at_bottom "bottom, without a window manager"
xrandr --setmonitor small 800/200x600/150+0+0 screen >/dev/null
xrandr --delmonitor small >/dev/null
# The work area for the monitor that has just gone, read by the bar, then the true one.
workarea 0,0,800,566
sleep 0.3
workarea 0,0,1024,734
sleep 1.5
at "0 734 130 34" "after a late work area for a monitor that had gone"
pass "a work area late for the monitors is not taken for a panel"
stop_bar
