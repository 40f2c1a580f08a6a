#!/usr/bin/env bash
# Run modes on the Wayland panel under sway: a CUSTOM action's program floats at its place and
# size and gets the keyboard, a MIN action's program goes to the scratchpad (sway's way to
# keep a window out of sight), a MAX action's program covers the workspace below the bar, all
# through sway's IPC; and a started program gets an activation token from the compositor.
source "$(dirname "$0")/sway_lib.sh"
: "${QXBAR:?QXBAR must name the program under test}"
: "${QXBAR_TEST_BIN_DIR:?QXBAR_TEST_BIN_DIR must name the test helpers}"
command -v foot >/dev/null || { [[ $(id -u) == 0 ]] && fail "foot is not installed"; skip "foot is not installed"; }

sway_start 1024 768
sway_spawn "$SWAY_TMP/pointer.out" "$QXBAR_TEST_BIN_DIR/virtual_pointer"
sway_wait_for "$SWAY_TMP/pointer.out" '^ready' || fail "no virtual pointer: $(cat "$SWAY_TMP/pointer.out")"
ini=$SWAY_OUT/bar.ini
printf '[Options]\r\nNum_Buttons=3\r\nButton_Size=32\r\nLocation=1\r\n[Button_01]\r\nLeft=custom,foot -a qx-custom sleep 60,,CUSTOM,100,120,400,300\r\nMiddle=min,foot -a qx-min sleep 60,,MIN\r\nRight=max,foot -a qx-max sleep 60,,MAX\r\n[Button_02]\r\nLeft=token,%s,,NORMAL\r\n' "$QXBAR_TEST_BIN_DIR/recorder" >"$ini"
[[ -n ${SWAY_USER:-} ]] && chown "$SWAY_USER:" "$ini"
record=$SWAY_OUT/records.jsonl
sway_spawn "$SWAY_TMP/bar.out" env QXBAR_RECORD="$record" QXBAR_RECORD_ENV=XDG_ACTIVATION_TOKEN \
  QXBAR_EXIT_COMMAND=false QXBAR_RESTART_COMMAND=false \
  QXBAR_REBOOT_COMMAND=false QXBAR_EXITRUN_COMMAND=false "$QXBAR" /I "$ini"
for ((i = 0; i < 50; i++)); do
  sway_run swaymsg -t get_workspaces -r | grep -q '"y": 34' && break
  sleep 0.1
done

# where APP_ID: "floating x,y,width,height", "tiled ...", or "scratchpad ..." for the window.
where() {
  sway_run swaymsg -t get_tree | python3 -c '
import json, sys
def walk(node, how):
    if node.get("app_id") == sys.argv[1]:
        r = node["rect"]
        print("%s %d,%d,%d,%d" % (how, r["x"], r["y"], r["width"], r["height"]))
    inner = "scratchpad" if node.get("name") == "__i3_scratch" else how
    for child in node.get("nodes", []):
        walk(child, "tiled" if inner == "floating" else inner)
    for child in node.get("floating_nodes", []):
        walk(child, "scratchpad" if inner == "scratchpad" else "floating")
walk(json.load(sys.stdin), "tiled")' "$1"
}
wait_where() { # APP_ID PATTERN
  local i
  for ((i = 0; i < 100; i++)); do
    [[ $(where "$1") =~ $2 ]] && return 0
    sleep 0.1
  done
  return 1
}
click() { # BUTTON X Y
  sway_run swaymsg seat seat0 cursor set "$2" "$3" >/dev/null
  sway_run swaymsg seat seat0 cursor press "$1" >/dev/null
  sway_run swaymsg seat seat0 cursor release "$1" >/dev/null
}

click button1 48 17
wait_where qx-custom '^floating 100,120,400,300$' ||
  fail "the CUSTOM window is not floating at 100,120 400x300: $(where qx-custom); $(cat "$SWAY_TMP/bar.out")"
# The keyboard goes to it, not to the bar that was clicked, as a window manager gives it.
focused() {
  sway_run swaymsg -t get_tree | python3 -c '
import json, sys
def walk(node):
    if node.get("focused"):
        print(node.get("app_id") or node.get("name"))
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        walk(child)
walk(json.load(sys.stdin))'
}
for ((i = 0; i < 30; i++)); do [[ $(focused) == qx-custom ]] && break; sleep 0.1; done
[[ $(focused) == qx-custom ]] || fail "the started window has no keyboard focus (focused: $(focused))"
pass "a CUSTOM action's window floats at its place and size, and has the keyboard"

click button2 48 17
wait_where qx-min '^scratchpad ' || fail "the MIN window is not in the scratchpad: $(where qx-min)"
pass "a MIN action's window goes to the scratchpad"

# Maximised as on X11: the whole area the workspace leaves free of the bar, whatever else is
# open there (the CUSTOM window still floats), not a tile shared with other windows.
sway_spawn "$SWAY_TMP/tile.out" foot -a qx-tile sleep 60
wait_where qx-tile '^tiled ' || fail "the plain foot window did not map: $(where qx-tile)"
usable=$(sway_run swaymsg -t get_workspaces | python3 -c '
import json, sys
r = next(w for w in json.load(sys.stdin) if w["focused"])["rect"]
print("%d,%d,%d,%d" % (r["x"], r["y"], r["width"], r["height"]))')
[[ $usable == 0,34,1024,734 ]] || fail "the workspace is not the screen below the bar: $usable"
click button3 48 17
wait_where qx-max "^floating $usable\$" ||
  fail "the MAX window does not cover the workspace $usable: $(where qx-max); $(cat "$SWAY_TMP/bar.out")"
pass "a MAX action's window covers the workspace's area below the bar"

# The compositor hands out a token for the click that started the program, which the program
# passes on when it maps its window.
click button1 80 17
sway_wait_for "$record" '"argv"' || fail "the recorder did not start: $(cat "$SWAY_TMP/bar.out")"
token=$(python3 -c 'import json, sys; print(json.loads(open(sys.argv[1]).readline())["env"]["XDG_ACTIVATION_TOKEN"] or "")' "$record")
[[ -n $token ]] || fail "the started program got no XDG_ACTIVATION_TOKEN: $(cat "$record")"
pass "a program started by a click gets an activation token"
