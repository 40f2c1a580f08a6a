# A button of the real bar dragged with Ctrl+Shift held: its picture follows the pointer, and
# the release moves it, its whole section with it, in the INI file. Escape, leaving the bar and
# a press without a move change nothing. After the wheel, places stand for later buttons.
source "$(dirname "$0")/lib.sh"

start_x 1024 768
start_wm

REC="$QXBAR_TEST_BIN_DIR/recorder"
export QXBAR_RECORD="$E2E_TMP/records.jsonl"
: >"$QXBAR_RECORD"
ini="$E2E_TMP/reorder.ini"
colours=(x '#ff0000' '#00ff00' '#0000ff' '#ffff00')
rgb=(x "255,0,0" "0,255,0" "0,0,255" "255,255,0")
{
  printf '[Options]\nNum_Buttons=5\nButton_Size=32\nLocation=1\nUse_HotKey=NO\n'
  for b in 1 2 3 4; do
    convert -size 32x32 xc:"${colours[b]}" "$E2E_TMP/b$b.png"
    printf '[Button_0%s]\nLeft=B%s,%s b%s,,NORMAL\nIcon=%s,0\n' "$b" "$b" "$REC" "$b" "$E2E_TMP/b$b.png"
    # Button 3 holds keys the bar does not read here: they must travel with it.
    ((b != 3)) || printf 'Key=Ctrl+Alt+3\nNote=kept with its button\n'
  done
} | write_ini "$ini"

records() { wc -l <"$QXBAR_RECORD"; }
section() { sed -n "/^\\[$1\\]/,/^\\[/{/^\\[/d;p}" "$ini" | tr -d '\r' | paste -sd'|'; }
original=()
for b in 1 2 3 4; do original[b]=$(section "Button_0$b"); done
centre() { echo $((32 * $1 + 16)); }

start_bar /I "$ini"
wait_bar
wait_until 5 '[[ "$(geometry "$BAR_WIN")" == "0 0 162 34" ]]' || fail "bar at $(geometry "$BAR_WIN")"
wait_until 5 '[[ $(pixel "$(centre 4)" 16) == "${rgb[4]}" ]]' || fail "button 4 is not yellow"
saved=$(md5sum <"$ini")

# drag_start I: Ctrl+Shift held, button I pressed and moved a few pixels.
drag_start() {
  xdotool mousemove "$(centre "$1")" 16 keydown ctrl+shift mousedown 1
  xdotool mousemove $(($(centre "$1") - 6)) 16
}
drag_end() { xdotool mouseup 1 keyup ctrl+shift; }

# ---- a press and release with Ctrl+Shift: the click it always was (nothing runs) ----
xdotool mousemove "$(centre 2)" 16 keydown ctrl+shift click 1 keyup ctrl+shift
sleep 0.3
(( $(records) == 0 )) || fail "Ctrl+Shift + click ran something"
[[ $(md5sum <"$ini") == "$saved" ]] || fail "Ctrl+Shift + click changed the file"
pass "Ctrl+Shift + click without a move changes nothing"

# ---- Escape, and leaving the bar, put the buttons back ----
drag_start 4
xdotool mousemove "$(centre 2)" 16
wait_until 5 '[[ $(pixel "$(centre 2)" 16) == "${rgb[4]}" ]]' || fail "the dragged picture does not follow the pointer"
pass "the dragged button's picture follows the pointer"
wait_until 5 '[[ $(pixel "$(centre 4)" 16) == "${rgb[3]}" ]]' || fail "the other buttons do not make room"
pass "the buttons after the place make room"
xdotool key Escape
wait_until 5 '[[ $(pixel "$(centre 4)" 16) == "${rgb[4]}" ]]' || fail "Escape did not put button 4 back"
drag_end
drag_start 4
xdotool mousemove "$(centre 1)" 16 mousemove "$(centre 1)" 300
wait_until 5 '[[ $(pixel "$(centre 4)" 16) == "${rgb[4]}" ]]' || fail "leaving the bar did not put button 4 back"
xdotool mousemove "$(centre 1)" 16
drag_end
sleep 0.3
[[ $(md5sum <"$ini") == "$saved" ]] || fail "a cancelled drag changed the file"
(( $(records) == 0 )) || fail "a cancelled drag ran something"
pass "Escape and leaving the bar cancel the drag"

# ---- the drag of button 3 to place 1 ----
watch_writes "$ini"
drag_start 3
for x in 90 70 50; do xdotool mousemove "$x" 16; done
drag_end
wait_until 5 '[[ $(section Button_01) == "${original[3]}" ]]' || fail "place 1 holds '$(section Button_01)'"
sleep 0.5
writes=$(writes_seen)
((writes == 1)) || fail "the move was written $writes times"
for b in 2 3 4; do
  want=$((b == 4 ? 4 : b - 1))
  [[ $(section "Button_0$b") == "${original[want]}" ]] || fail "Button_0$b holds '$(section "Button_0$b")'"
done
[[ $(sed -n 's/^Num_Buttons=\(.*\)\r$/\1/p' "$ini") == 5 ]] || fail "the count changed"
pass "Ctrl+Shift drag of button 3 to place 1 moves the sections, Key= and all, in one write"
for b in 1 2 3 4; do
  want=$((b == 1 ? 3 : b == 4 ? 4 : b - 1))
  wait_until 5 '[[ $(pixel "$(centre $b)" 16) == "${rgb[want]}" ]]' || fail "button $b does not show button $want's picture"
done
(( $(records) == 0 )) || fail "the drag ran something"
xdotool mousemove "$(centre 1)" 16 click 1
wait_until 5 '(( $(records) == 1 ))' || fail "a click on place 1 ran nothing"
grep -q '"b3"\]' "$QXBAR_RECORD" || fail "place 1 ran $(cat "$QXBAR_RECORD")"
pass "place 1 now runs the moved button's program"

# ---- while Configure Button is open the drag is refused, said, and nothing moves ----
setup_window() { xdotool search --all --onlyvisible --name "^Configure Button\$" 2>/dev/null | head -n 1; }
xdotool mousemove "$(centre 2)" 16 keydown ctrl click 1 keyup ctrl
wait_until 10 '[[ -n $(setup_window) ]]' || fail "Configure Button did not open"
saved=$(md5sum <"$ini")
drag_start 4
for x in 110 90 70; do xdotool mousemove "$x" 16; done
drag_end
wait_until 5 "grep -q 'qxbar: moving button 4: Configure Button is open' '$E2E_TMP/bar.out'" ||
  fail "the refused drag said nothing: $(tail -n 2 "$E2E_TMP/bar.out")"
[[ $(md5sum <"$ini") == "$saved" ]] || fail "the refused drag changed the file"
wait_until 5 '[[ $(pixel "$(centre 4)" 16) == "${rgb[4]}" ]]' || fail "button 4 did not come back"
pass "a drag while Configure Button is open is refused and said"
xdotool windowclose "$(setup_window)" 2>/dev/null || xdotool key Escape
wait_until 5 '[[ -z $(setup_window) ]]' || fail "Configure Button did not close"
kill "$BAR_PID"
wait "$BAR_PID" 2>/dev/null || true

# ---- with more buttons than fit, turned on by the wheel: places stand for later buttons ----
{
  printf '[Options]\nNum_Buttons=41\nButton_Size=32\nLocation=1\nUse_HotKey=NO\n'
  for b in $(seq 1 40); do printf '[Button_%02d]\nLeft=B%s,%s b%s,,NORMAL\n' "$b" "$b" "$REC" "$b"; done
} | write_ini "$ini"
start_bar /I "$ini"
wait_bar
xdotool mousemove "$(centre 4)" 16
for _ in 1 2 3 4 5; do xdotool click 5; done # five steps on: place 1 shows button 6
sleep 0.5
drag_start 3
for x in 90 70 50; do xdotool mousemove "$x" 16; done
drag_end
wait_until 5 '[[ $(section Button_06) == "Left=B8,$REC b8,,NORMAL" ]]' ||
  fail "after the wheel, the drag of place 3 left Button_06 holding '$(section Button_06)'"
[[ $(section Button_07) == "Left=B6,$REC b6,,NORMAL" && $(section Button_08) == "Left=B7,$REC b7,,NORMAL" &&
  $(section Button_03) == "Left=B3,$REC b3,,NORMAL" ]] ||
  fail "after the wheel: 3 '$(section Button_03)', 7 '$(section Button_07)', 8 '$(section Button_08)'"
pass "after the wheel, a drag moves the buttons the places show, not those of their numbers"
