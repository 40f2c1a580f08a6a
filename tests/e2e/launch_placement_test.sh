#!/usr/bin/env bash
# Started programs' windows under openbox: custom placement, minimised, maximised; the bar
# as shell starting WIN.INI's load= and run= and its start-up group; a program that
# crashes or never maps a window leaves the bar running.
source "$(dirname "$0")/lib.sh"

command -v xlogo >/dev/null || fail "xlogo (x11-apps) is needed"
BIN=$QXBAR_TEST_BIN_DIR
start_x 1024 768
start_wm

export QXBAR_RECORD="$E2E_TMP/records.jsonl" QXBAR_RECORD_STAY_MS=2000
# The bar is the shell: system.ini names this very program (found whatever its case).
printf '[boot]\r\nshell=%s\r\n' "$(readlink -f "$QXBAR")" >"$QXBAR_WINDOWS_DIR/SYSTEM.INI"
# Each entry of the lists is the recorder under a name of its own (the lists split at
# blanks, so a name is the only thing that tells their entries apart).
mkdir -p "$E2E_TMP/bin"
for name in load-one load-two run-one; do ln -s "$BIN/recorder" "$E2E_TMP/bin/$name"; done
write_ini "$QXBAR_WINDOWS_DIR/win.ini" <<EOF
[windows]
load=$E2E_TMP/bin/load-one $E2E_TMP/bin/load-two
run=$E2E_TMP/bin/run-one
EOF
write_ini "$E2E_TMP/bar.ini" <<EOF
[Options]
Num_Buttons=1
StartupGroup=QXBAR
Use_HotKey=NO
[Startup]
00=Custom,xlogo -title qx-custom,,CUSTOM,50,60,300,200
01=Minimised,xlogo -title qx-min,,MIN
02=Maximised,xlogo -title qx-max,,MAX
03=Forked,$BIN/xclient_window --title qx-forked --no-pid --fork,,CUSTOM,400,300,250,150
04=Crasher,sh -c 'kill -SEGV \$\$',,MAX
05=Silent,$BIN/recorder never-maps,,CUSTOM,0,0,10,10
EOF

start_bar /I "$E2E_TMP/bar.ini"
wait_bar

window_named() { xdotool search --name "^$1\$" 2>/dev/null | head -n 1; }
# outer WINDOW: "x y width height" of the window with its frame.
outer() {
  local g e
  read -r -a g <<<"$(geometry "$1")"
  read -r -a e <<<"$(xprop -id "$1" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')"
  [[ ${#e[@]} == 4 ]] || e=(0 0 0 0)
  echo "$((g[0] - e[0])) $((g[1] - e[2])) $((g[2] + e[0] + e[1])) $((g[3] + e[2] + e[3]))"
}
state() { xprop -id "$1" _NET_WM_STATE 2>/dev/null; }

for title in qx-custom qx-min qx-max qx-forked; do
  wait_until 15 '[[ -n $(window_named $title) ]]' || fail "no window $title"
done
CUSTOM=$(window_named qx-custom) MIN=$(window_named qx-min) MAX=$(window_named qx-max)
FORKED=$(window_named qx-forked)

wait_until 12 '[[ $(outer $CUSTOM) == "50 60 300 200" ]]' ||
  fail "custom placement: $(outer "$CUSTOM"), wanted 50 60 300 200"
pass "custom placement of xlogo (matched by its X client's pid)"

wait_until 12 'state $MIN | grep -q _NET_WM_STATE_HIDDEN' || fail "not minimised: $(state "$MIN")"
xprop -id "$MIN" WM_STATE | grep -q Iconic || fail "WM_STATE is not Iconic"
pass "minimised"

wait_until 12 'state $MAX | grep -q _NET_WM_STATE_MAXIMIZED_VERT && state $MAX | grep -q _NET_WM_STATE_MAXIMIZED_HORZ' ||
  fail "not maximised: $(state "$MAX")"
pass "maximised"

wait_until 12 '[[ $(outer $FORKED) == "400 300 250 150" ]]' ||
  fail "forked client placement: $(outer "$FORKED"), wanted 400 300 250 150"
pass "a window of a forked child is found by its startup id"

# The normal window was left alone: none of the run modes reached it.
state "$CUSTOM" | grep -q -E 'HIDDEN|MAXIMIZED' && fail "the custom window got a state: $(state "$CUSTOM")"

# started NAME: how many records the recorder started as NAME left.
started() { grep -c "\"argv\":\[\"[^\"]*/$1\"" "$QXBAR_RECORD" || true; }
wait_until 10 '(( $(started load-one) + $(started load-two) + $(started run-one) >= 3 ))' ||
  fail "load= or run= did not start: $(cat "$QXBAR_RECORD")"
for name in load-one load-two run-one; do
  (( $(started "$name") == 1 )) || fail "$name started $(started "$name") times"
done
wait_until 10 "grep -q '\"never-maps\"' '$QXBAR_RECORD'" || fail "the start-up item that never maps did not start"
pass "WIN.INI load= and run= started, each entry once"

# The crashed and the silent program leave the bar running and answering.
kill -0 "$BAR_PID" 2>/dev/null || fail "the bar ended"
[[ -n $(bar_window) ]] || fail "the bar window went away"
xdotool getwindowname "$BAR_WIN" >/dev/null || fail "the bar's window does not answer"
pass "the bar is unaffected"

# Once its waits are over (the silent item's ends after about 10 s) the bar hears nothing
# of other programs' windows: moving one around must not wake any of its threads.
switches() { cat /proc/"$BAR_PID"/task/*/status | awk '/ctxt_switches/{n+=$2} END{print n}'; }
quiet_while_moving() {
  local before after i
  before=$(switches)
  for i in 1 2 3 4 5 6 7 8 9 10; do xdotool windowmove "$CUSTOM" $((50 + i * 7)) 60; done
  xprop -root _NET_SUPPORTING_WM_CHECK >/dev/null # a round trip: the moves are done
  after=$(switches)
  ((after - before <= 2))
}
wait_until 20 quiet_while_moving || fail "the bar keeps waking up for other windows"
pass "the idle bar gets no events from other windows"

for w in "$CUSTOM" "$MIN" "$MAX" "$FORKED"; do xdotool windowclose "$w" 2>/dev/null || true; done

# A document no application takes (bytes of no known type) opens in the viewer, which gets
# the viewer's own run mode and place. Not as the shell: the viewer is read after the
# start-up group has run.
rm -f "$QXBAR_WINDOWS_DIR/SYSTEM.INI"
kill "$BAR_PID"
wait "$BAR_PID" 2>/dev/null || true
printf '\x7f\x01\x02' >"$E2E_TMP/lonely.qxorphan"
for mode in CUSTOM,120,130,220,140 MAX; do
  title=qx-viewer-${mode%%,*}
  write_ini "$E2E_TMP/viewer.ini" <<EOF
[Options]
Num_Buttons=2
Use_HotKey=NO
Use_Viewer=YES
Viewer=Viewer,$BIN/xclient_window --title $title,,$mode
[Button_01]
Left=Document,$E2E_TMP/lonely.qxorphan,,NORMAL
EOF
  start_bar /I "$E2E_TMP/viewer.ini"
  wait_bar
  xdotool mousemove 48 16 click 1
  wait_until 15 '[[ -n $(window_named $title) ]]' || fail "the viewer ($mode) did not open the document"
  viewer=$(window_named "$title")
  if [[ $mode == MAX ]]; then
    wait_until 12 'state $viewer | grep -q _NET_WM_STATE_MAXIMIZED_VERT && state $viewer | grep -q _NET_WM_STATE_MAXIMIZED_HORZ' ||
      fail "the viewer set to MAX is not maximised: $(state "$viewer")"
  else
    wait_until 12 '[[ $(outer $viewer) == "120 130 220 140" ]]' ||
      fail "the viewer set to CUSTOM is at $(outer "$viewer"), wanted 120 130 220 140"
  fi
  xdotool windowclose "$viewer" 2>/dev/null || true
  kill "$BAR_PID"
  wait "$BAR_PID" 2>/dev/null || true
done
pass "a document opened in the viewer gets the viewer's run mode: CUSTOM places it, MAX maximises it"
