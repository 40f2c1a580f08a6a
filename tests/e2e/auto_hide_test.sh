# Auto_Hide under openbox: a docked bar the pointer has left keeps a strip of at most 3 pixels
# on screen and reserves no more; the pointer at its edge and the hot key bring it back; a
# floating bar never hides; a bar without the key never does either. A drag over the strip
# brings it back, so files can still be dropped.
source "$(dirname "$0")/lib.sh"

start_x 1024 768
start_wm

ini="$E2E_TMP/qxbar.ini"
stop_bar() { kill "$BAR_PID" 2>/dev/null; wait "$BAR_PID" 2>/dev/null || true; }
# on_screen: the rows (or columns, for a vertical bar) of the bar within the screen.
on_screen() {
  local x y w h
  read -r x y w h < <(geometry "$BAR_WIN")
  local x1=$((x < 0 ? 0 : x)) y1=$((y < 0 ? 0 : y))
  local x2=$((x + w > 1024 ? 1024 : x + w)) y2=$((y + h > 768 ? 768 : y + h))
  if [[ $1 == horizontal ]]; then echo $((y2 - y1)); else echo $((x2 - x1)); fi
}
# reserved: the largest edge of the bar's _NET_WM_STRUT_PARTIAL (0 when it sets none).
reserved() {
  xprop -id "$BAR_WIN" _NET_WM_STRUT_PARTIAL | sed -n 's/.*= //p' | tr -d ' ' | tr ',' '\n' | head -n 4 |
    sort -n | tail -n 1
}
bar_ini() { # LOCATION AUTO_HIDE
  write_ini "$ini" <<INI
[Options]
Num_Buttons=4
Location=$1
Auto_Hide=$2
Auto_Hide_Delay=300
Use_HotKey=YES
INI
}

# LOCATION NAME ORIENTATION EDGE-X EDGE-Y FULL-SIDE SHOWN-GEOMETRY
while read -r loc name orientation ex ey full shown; do
  bar_ini "$loc" YES
  xdotool mousemove 512 384
  start_bar /I "$ini"
  wait_bar
  sleep 2 # the pointer away for 2 s, as a user leaves it
  rows=$(on_screen "$orientation")
  ((rows >= 1 && rows <= 3)) || fail "$name: $rows rows on screen after 2 s away ($(geometry "$BAR_WIN"))"
  strut=$(reserved)
  ((${strut:-0} <= 3)) || fail "$name: hidden bar reserves $strut ($(xprop -id "$BAR_WIN" _NET_WM_STRUT_PARTIAL))"
  start=$(date +%s%N)
  xdotool mousemove "$ex" "$ey"
  wait_until 1 '(( $(on_screen "$orientation") == full ))' ||
    fail "$name: pointer at the edge left $(on_screen "$orientation") rows after 1 s"
  back=$((($(date +%s%N) - start) / 1000000))
  [[ $(geometry "$BAR_WIN") == "$shown" ]] || fail "$name: back at $(geometry "$BAR_WIN"), not $shown"
  wait_until 1 '(( $(reserved) == full ))' || fail "$name: shown bar reserves $(reserved), not $full"
  xdotool mousemove 512 384
  wait_until 3 '(( $(on_screen "$orientation") <= 3 ))' || fail "$name: did not hide again"
  pass "$name: $rows rows and a strut of ${strut:-0} hidden, back in $back ms"
  stop_bar
done <<'TABLE'
1 Top horizontal 60 0 34 0 0 130 34
2 Right vertical 1023 60 34 990 0 34 130
3 Bottom horizontal 60 767 34 0 734 130 34
4 Left vertical 0 60 34 0 0 34 130
TABLE

# The hot key brings a hidden bar back; it stays while it has the keyboard, and the pointer
# passing over it and leaving sends it away again.
bar_ini 1 YES
xdotool mousemove 512 384
start_bar /I "$ini"
wait_bar
wait_until 5 '(( $(on_screen horizontal) <= 3 ))' || fail "hot key: the bar did not hide"
xdotool key shift+Scroll_Lock
wait_until 1 '(( $(on_screen horizontal) == 34 ))' || fail "the hot key left the bar hidden"
sleep 1
(( $(on_screen horizontal) == 34 )) || fail "the bar brought back by the hot key hid at once"
xdotool mousemove 60 16
sleep 0.2
xdotool mousemove 600 400
wait_until 5 '(( $(on_screen horizontal) <= 3 ))' || fail "after the hot key the bar stayed out"
pass "the hot key brings the hidden bar back"
stop_bar

# A drag over the hidden strip brings the bar back, so a file can still be dropped on a button
# (a real XDND drag, as a file manager makes it).
export QXBAR_RECORD="$E2E_TMP/records.jsonl"
: >"$QXBAR_RECORD"
: >"$E2E_TMP/dropped.txt"
write_ini "$ini" <<INI
[Options]
Num_Buttons=4
Location=1
Auto_Hide=YES
Auto_Hide_Delay=300
[Button_01]
Left=One,$QXBAR_TEST_BIN_DIR/recorder b1,,NORMAL
INI
xdotool mousemove 512 384
start_bar /I "$ini"
wait_bar
wait_until 5 '(( $(on_screen horizontal) <= 3 ))' || fail "drag: the bar did not hide"
"$QXBAR_TEST_BIN_DIR/xdnd_drop" "$BAR_WIN" 48 1 "file://$E2E_TMP/dropped.txt" ||
  fail "the hidden bar did not take a drop on its strip"
wait_until 10 'grep -q "dropped.txt" "$QXBAR_RECORD"' || fail "button 1 ran nothing for the drop: $(cat "$QXBAR_RECORD")"
grep -q "\"argv\":\[\"$QXBAR_TEST_BIN_DIR/recorder\",\"b1\",\"$E2E_TMP/dropped.txt\"\]" "$QXBAR_RECORD" ||
  fail "the drop ran: $(cat "$QXBAR_RECORD")"
wait_until 5 '(( $(on_screen horizontal) <= 3 ))' || fail "after the drop the bar stayed out"
pass "a file dragged over the hidden strip is dropped on button 1"
stop_bar

# Floating and without the key: nothing hides.
while read -r loc autohide what; do
  bar_ini "$loc" "$autohide"
  xdotool mousemove 512 384
  start_bar /I "$ini"
  wait_bar
  before=$(geometry "$BAR_WIN")
  sleep 2
  [[ $(geometry "$BAR_WIN") == "$before" ]] || fail "$what: moved from $before to $(geometry "$BAR_WIN")"
  pass "$what stays as it is ($before)"
  stop_bar
done <<'TABLE'
5 YES a floating bar with Auto_Hide=YES
1 NO a docked bar without Auto_Hide
TABLE
