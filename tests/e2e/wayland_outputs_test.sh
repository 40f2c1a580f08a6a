#!/usr/bin/env bash
# The bar's panel and the outputs of a headless sway: "Monitor" puts it on the output it
# names, and a name no output has leaves it on the first. (sway 1.7 cannot take a headless
# output away: "output disable" fails to commit there, and it has no "unplug".)
source "$(dirname "$0")/sway_lib.sh"
: "${QXBAR:?QXBAR must name the program under test}"

sway_start 800 600
sway_run swaymsg create_output >/dev/null || fail "sway made no second output"
sway_run swaymsg output HEADLESS-2 mode 640x480 position 800 0 >/dev/null
sway_run swaymsg output HEADLESS-1 position 0 0 >/dev/null
# The workspace rectangles, one "output:x,y,width,height" a line.
areas() {
  sway_run swaymsg -t get_workspaces -r | python3 -c '
import json, sys
for w in json.load(sys.stdin):
    r = w["rect"]
    print("%s:%d,%d,%d,%d" % (w["output"], r["x"], r["y"], r["width"], r["height"]))' | sort
}
wait_areas() {
  local i
  for ((i = 0; i < 50; i++)); do
    [[ $(areas | tr '\n' ' ') == "$1" ]] && return 0
    sleep 0.1
  done
  return 1
}
# A workspace on the second output too, so that its area shows.
sway_run swaymsg focus output HEADLESS-2 >/dev/null
sway_run swaymsg workspace 2 >/dev/null
wait_areas 'HEADLESS-1:0,0,800,600 HEADLESS-2:800,0,640,480 ' || fail "not two outputs: $(areas)"

start_bar() { # MONITOR
  local ini=$SWAY_OUT/bar-$RANDOM.ini
  printf '[Options]\r\nNum_Buttons=3\r\nButton_Size=32\r\nLocation=1\r\nMonitor=%s\r\n' "$1" >"$ini"
  [[ -n ${SWAY_USER:-} ]] && chown "$SWAY_USER:" "$ini"
  sway_spawn "$SWAY_TMP/bar.out" env QXBAR_EXIT_COMMAND=false QXBAR_RESTART_COMMAND=false \
    QXBAR_REBOOT_COMMAND=false QXBAR_EXITRUN_COMMAND=false "$QXBAR" /I "$ini"
  BAR=$SWAY_PID
}
stop_bar() { kill "$BAR"; wait "$BAR" 2>/dev/null || true; }

start_bar HEADLESS-2
wait_areas 'HEADLESS-1:0,0,800,600 HEADLESS-2:800,34,640,446 ' ||
  fail "Monitor=HEADLESS-2 did not put the bar there: $(areas); $(cat "$SWAY_TMP/bar.out")"
pass "Monitor=HEADLESS-2 docks the bar at the top of that output"

stop_bar

start_bar NO-SUCH-OUTPUT
wait_areas 'HEADLESS-1:0,34,800,566 HEADLESS-2:800,0,640,480 ' ||
  fail "Monitor naming no output did not leave the bar on the first: $(areas)"
pass "a Monitor that names no output leaves the bar on the first output"
