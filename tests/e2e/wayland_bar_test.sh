#!/usr/bin/env bash
# The real bar on a headless sway with no X server: a layer-shell panel at the top edge with
# the X11 bar's pixels for the same INI file (grim beside import), reserving its edge; a seat
# click runs a button's action and a Shift + click its Shift action; Ctrl+P takes it round the
# four edges; Ctrl + right click opens the menu as a pop-up of the panel and Escape closes it;
# Ctrl + click opens Configure Button as a window of its own and OK saves; the compositor's
# end ends the bar.
source "$(dirname "$0")/sway_lib.sh"
: "${QXBAR:?QXBAR must name the program under test}"
: "${QXBAR_TEST_BIN_DIR:?QXBAR_TEST_BIN_DIR must name the test helpers}"
for tool in wtype Xvfb import; do
  command -v "$tool" >/dev/null || { [[ $(id -u) == 0 ]] && fail "$tool is not installed"; skip "$tool is not installed"; }
done
RECORDER=$QXBAR_TEST_BIN_DIR/recorder

sway_start 1024 768
sway_spawn "$SWAY_TMP/pointer.out" "$QXBAR_TEST_BIN_DIR/virtual_pointer"
sway_wait_for "$SWAY_TMP/pointer.out" '^ready' || fail "no virtual pointer: $(cat "$SWAY_TMP/pointer.out")"

ini=$SWAY_OUT/bar.ini
printf '[Options]\r\nNum_Buttons=4\r\nButton_Size=32\r\nLocation=1\r\n[Button_01]\r\nLeft=one,%s --record=%s,,NORMAL\r\nShift-Left=two,%s --record=%s,,NORMAL\r\n' \
  "$RECORDER" "$SWAY_OUT/left.json" "$RECORDER" "$SWAY_OUT/shift.json" >"$ini"
[[ -n ${SWAY_USER:-} ]] && chown "$SWAY_USER:" "$ini"
cp "$ini" "$SWAY_TMP/x11.ini"

# Ending the session never reaches the real commands from here.
sway_spawn "$SWAY_TMP/bar.out" env QXBAR_EXIT_COMMAND=false QXBAR_RESTART_COMMAND=false \
  QXBAR_REBOOT_COMMAND=false QXBAR_EXITRUN_COMMAND=false "$QXBAR" /I "$ini"
bar_pid=$SWAY_PID

work_area() { sway_run swaymsg -t get_workspaces -r | tr -d ' \n' | grep -o '"rect":{[^}]*}' | head -n 1; }
wait_area() {
  local i
  for ((i = 0; i < 50; i++)); do
    [[ $(work_area) == "$1" ]] && return 0
    sleep 0.1
  done
  return 1
}
wait_area '"rect":{"x":0,"y":34,"width":1024,"height":734}' ||
  fail "the workspace does not start below a 34 pixel bar: $(work_area); $(cat "$SWAY_TMP/bar.out")"
pass "the bar reserves the top 34 pixels of the output"

# Its pixels are the X11 bar's for the same INI file.
sleep 0.5
sway_run grim "$SWAY_OUT/wayland.png" || fail "grim took no screenshot"
width=0
for ((x = 0; x < 1024; x++)); do
  [[ $(sway_pixel "$SWAY_OUT/wayland.png" "$x" 20) == 3F3F3F ]] && { width=$x; break; }
done
((width >= 4 * 32)) || fail "the bar is $width pixels wide, not four 32 pixel buttons"
[[ $(sway_pixel "$SWAY_OUT/wayland.png" 10 40) == 3F3F3F ]] || fail "the bar reaches below 34 pixels"
# same_as_x11 SCALE: the bar's pixels in grim's picture now (width x 34 logical pixels at the
# top-left) equal those of the X11 bar for the same INI file at that scale, on a private
# Xvfb of its own (a free display number, as lib.sh takes one).
same_as_x11() {
  local scale=$1 n i diff="" w=$((width * $1)) h=$((34 * $1))
  sway_run grim "$SWAY_OUT/wayland.png" || fail "grim took no screenshot"
  rm -f "$SWAY_TMP/displayfd"
  mkfifo "$SWAY_TMP/displayfd"
  Xvfb -displayfd 3 -screen 0 "$((1024 * scale))x$((768 * scale))x24" -dpi 96 -nolisten tcp \
    3>"$SWAY_TMP/displayfd" >/dev/null 2>&1 &
  local xvfb=$!
  SWAY_PIDS+=("$xvfb")
  read -r -t 20 n <"$SWAY_TMP/displayfd" || fail "Xvfb did not start"
  mkdir -p "$SWAY_TMP/x11home"
  env -u WAYLAND_DISPLAY -u SWAYSOCK HOME="$SWAY_TMP/x11home" XDG_CONFIG_HOME="$SWAY_TMP/x11home" \
    XDG_RUNTIME_DIR="$SWAY_TMP/x11home" DISPLAY=":$n" QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR="$scale" \
    QXBAR_EXIT_COMMAND=false "$QXBAR" /I "$SWAY_TMP/x11.ini" >"$SWAY_TMP/x11.out" 2>&1 &
  local x11=$!
  SWAY_PIDS+=("$x11")
  convert "$SWAY_OUT/wayland.png" -crop "${w}x${h}+0+0" +repage "$SWAY_TMP/w-bar.png"
  for ((i = 0; i < 30; i++)); do
    sleep 0.2
    DISPLAY=":$n" import -window root "$SWAY_TMP/x11.png" 2>/dev/null || continue
    convert "$SWAY_TMP/x11.png" -crop "${w}x${h}+0+0" +repage "$SWAY_TMP/x-bar.png"
    diff=$(compare -metric AE "$SWAY_TMP/w-bar.png" "$SWAY_TMP/x-bar.png" null: 2>&1 || true)
    [[ $diff == 0 ]] && break
  done
  kill "$x11" "$xvfb" 2>/dev/null || true
  wait "$x11" "$xvfb" 2>/dev/null || true
  [[ $diff == 0 ]] || fail "at scale $scale the Wayland bar's ${w}x${h} pixels differ from the X11 bar's in $diff"
}
same_as_x11 1
pass "grim shows the bar at the top edge with the X11 bar's ${width}x34 pixels"

click() { # BUTTON X Y
  sway_run swaymsg seat seat0 cursor set "$2" "$3" >/dev/null
  sway_run swaymsg seat seat0 cursor press "$1" >/dev/null
  sway_run swaymsg seat seat0 cursor release "$1" >/dev/null
}
# click_with MODIFIER BUTTON X Y: the modifier held on a virtual keyboard meanwhile.
click_with() {
  sway_command wtype -M "$1" -s 1500 -m "$1"
  "${SWAY_CMD[@]}" &
  local held=$!
  sleep 0.7
  click "$2" "$3" "$4"
  wait "$held" || fail "wtype failed"
}

click button1 48 17
sway_wait_for "$SWAY_OUT/left.json" '"argv"' || fail "a click on button 1 ran nothing: $(cat "$SWAY_TMP/bar.out")"
[[ -e $SWAY_OUT/shift.json ]] && fail "a plain click ran the Shift action"
click_with shift button1 48 17
sway_wait_for "$SWAY_OUT/shift.json" '"argv"' || fail "a Shift + click ran no Shift action"
(($(wc -l <"$SWAY_OUT/left.json") == 1)) || fail "the Shift + click ran the plain action too"
pass "a click runs button 1's action, a Shift + click its Shift action"

# The clicks gave the bar the keyboard: Ctrl+P steps it round the edges, Ctrl+Shift+P back.
edges=('"rect":{"x":0,"y":0,"width":990,"height":768}' '"rect":{"x":0,"y":0,"width":1024,"height":734}'
  '"rect":{"x":34,"y":0,"width":990,"height":768}')
for area in "${edges[@]}"; do
  sway_run wtype -s 300 -M ctrl p -m ctrl || fail "wtype failed"
  wait_area "$area" || fail "Ctrl+P did not give $area: $(work_area)"
done
for area in '"rect":{"x":0,"y":0,"width":1024,"height":734}' '"rect":{"x":0,"y":0,"width":990,"height":768}' \
  '"rect":{"x":0,"y":34,"width":1024,"height":734}'; do
  sway_run wtype -s 300 -M ctrl -M shift p -m shift -m ctrl || fail "wtype failed"
  wait_area "$area" || fail "Ctrl+Shift+P did not give $area: $(work_area)"
done
pass "Ctrl+P moves the bar to the right, bottom and left edges, Ctrl+Shift+P back to the top"

# windows KIND: the bar's own windows (app id qxbar) that sway tiles ("nodes") or floats
# ("floating_nodes"), by name, one a line; named NAME: how many windows have that name.
windows() {
  sway_run swaymsg -t get_tree | python3 -c '
import json, sys
def walk(node, kind, floating):
    if node.get("app_id") == "qxbar" and floating == (kind == "floating_nodes"):
        print(node.get("name") or "")
    for child in node.get("nodes", []):
        walk(child, kind, floating)
    for child in node.get("floating_nodes", []):
        walk(child, kind, True)
walk(json.load(sys.stdin), sys.argv[1], False)' "$1"
}
named() { windows nodes; windows floating_nodes; }
wait_named() { # NAME COUNT
  local i
  for ((i = 0; i < 50; i++)); do
    (($(named | grep -cx "$1") == $2)) && return 0
    sleep 0.1
  done
  return 1
}

# shot NAME: a screenshot of the output now. wait_pixel X Y IS|NOT COLOUR: waits until the
# pixel is (or is not) that colour.
shot() { sway_run grim "$SWAY_OUT/$1.png" || fail "grim took no screenshot"; }
wait_pixel() {
  local i got
  for ((i = 0; i < 30; i++)); do
    shot now
    got=$(sway_pixel "$SWAY_OUT/now.png" "$1" "$2")
    if [[ $3 == is ]]; then [[ $got == "$4" ]] && return 0; else [[ $got != "$4" ]] && return 0; fi
    sleep 0.1
  done
  return 1
}
away() { sway_run swaymsg seat seat0 cursor set 600 400 >/dev/null; }

# Pop-ups of the panel, no windows of their own: the tooltip of a button the pointer rests on,
# below it, gone when the pointer leaves.
away
wait_pixel 100 50 is 3F3F3F || fail "something shows below the bar before any pop-up"
sway_run swaymsg seat seat0 cursor set 48 17 >/dev/null
wait_pixel 100 50 not 3F3F3F || fail "no tooltip below button 1"
[[ -z $(named) ]] || fail "the tooltip is a window of its own: $(named)"
away
wait_pixel 100 50 is 3F3F3F || fail "the tooltip stayed when the pointer left"
pass "a button's tooltip shows as a pop-up below it and goes with the pointer"

# The menu, below the button; the pointer leaving it leaves it open, Escape closes it.
click_with ctrl button3 48 17
away
wait_pixel 100 50 not 3F3F3F || fail "Ctrl + right click showed no menu below the button"
[[ -z $(named) ]] || fail "the menu is a window of its own: $(named)"
[[ $(work_area) == '"rect":{"x":0,"y":34,"width":1024,"height":734}' ]] || fail "the menu moved the work area"
sleep 0.5
wait_pixel 100 50 not 3F3F3F || fail "the menu closed by itself"
sway_run wtype -s 300 -k Escape || fail "wtype failed"
wait_pixel 100 50 is 3F3F3F || fail "Escape left the menu open"
pass "Ctrl + right click opens the menu as a pop-up below the button, Escape closes it"

# The dialog gets the keyboard from the panel, which had it since the clicks.
click_with ctrl button1 48 17
wait_named "Configure Button" 1 || fail "Ctrl + click opened no Configure Button window"
sleep 0.5
# The command line box (the dialog fills the workspace below the bar): a new command typed
# over it, Return for OK.
click button1 517 493
sway_run wtype -s 300 -M ctrl a -m ctrl || fail "wtype failed"
sway_run wtype -s 300 "$RECORDER --record=$SWAY_OUT/saved.json" || fail "wtype failed"
sway_run wtype -s 300 -k Return || fail "wtype failed"
wait_named "Configure Button" 0 || fail "Return (OK) left Configure Button open"
grep -q "^Left=one,$RECORDER --record=$SWAY_OUT/saved.json," "$ini" ||
  fail "OK did not save the new command line: $(grep '^Left=' "$ini")"
click button1 48 17
sway_wait_for "$SWAY_OUT/saved.json" '"argv"' || fail "the saved command line did not run"
pass "Ctrl + click opens Configure Button as a window with the keys; OK saves what was typed"

# At output scale 2 the bar is drawn anew at two device pixels a pixel, as the X11 bar is at
# QT_SCALE_FACTOR=2, and still reserves 34 pixels of the layout.
sway_run swaymsg seat seat0 cursor set 600 400 >/dev/null
sway_run swaymsg output HEADLESS-1 scale 2 >/dev/null
wait_area '"rect":{"x":0,"y":34,"width":512,"height":350}' || fail "at scale 2 the work area is $(work_area)"
sleep 0.5
same_as_x11 2
pass "at scale 2 grim shows the X11 bar's $((2 * width))x68 pixels at QT_SCALE_FACTOR=2"

kill "$SWAY_COMPOSITOR"
for ((i = 0; i < 50; i++)); do
  kill -0 "$bar_pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$bar_pid" 2>/dev/null && fail "the bar outlived its compositor"
pass "the compositor's end ends the bar"
