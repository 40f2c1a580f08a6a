# Forty buttons of 48 px docked Left on an 800 px screen: 16 places, the last the chevron.
# Its pop-up lists the rest and runs each one's action, by keyboard and by mouse; Escape
# and a click outside close it; the wheel over the bar moves the buttons it shows; and
# "qxbar --button" reaches a button that is only in the pop-up.
source "$(dirname "$0")/lib.sh"

start_x 1024 800
start_wm

REC="$QXBAR_TEST_BIN_DIR/recorder"
export QXBAR_RECORD="$E2E_TMP/records.jsonl"
: >"$QXBAR_RECORD"
records() { wc -l <"$QXBAR_RECORD"; }
# ran N WHAT: the Nth record is button N's program, and nothing more ran.
ran() {
  wait_until 10 "(( \$(records) >= $1 ))" || fail "$3 ran nothing"
  sleep 0.3
  (( $(records) == $1 )) || fail "$3 ran $(records) programs: $(cat "$QXBAR_RECORD")"
  sed -n "${1}p" "$QXBAR_RECORD" | grep -q "\"argv\":\[[^]]*,\"$2\"\]" ||
    fail "$3 ran: $(sed -n "${1}p" "$QXBAR_RECORD")"
}

ini="$XDG_CONFIG_HOME/qxbar/qxbar.ini"
mkdir -p "${ini%/*}"
{
  printf '[Options]\nNum_Buttons=40\nButton_Size=48\nLocation=4\nJustification=1\nUse_HotKey=NO\n'
  for b in $(seq 1 39); do
    printf '[Button_%02d]\nLeft=Tool %d,%s b%d,,NORMAL\nShift-Left=Shifted %d,%s s%d,,NORMAL\n' \
      "$b" "$b" "$REC" "$b" "$b" "$REC" "$b"
  done
} | write_ini "$ini"
start_bar
wait_bar

read -r bx by bw bh < <(geometry "$BAR_WIN")
(( bh == 16 * 48 + 2 && bw == 48 + 2 )) || fail "the bar is ${bw}x${bh}, not 16 places of 48"
pass "16 places laid out for 40 buttons"

popup_window() { { xdotool search --all --onlyvisible --name '^QXBar Buttons$' 2>/dev/null || true; } | head -n 1; }
open_popup() {
  xdotool mousemove $((bx + 24)) $((by + 15 * 48 + 24)) click 1
  wait_until 5 '[[ -n $(popup_window) ]]' || fail "a click on the chevron opened no pop-up"
  POPUP=$(popup_window)
}
closed() { wait_until 5 '[[ -z $(popup_window) ]]'; }

# Rows list buttons 15 .. 39 (the bar shows 1 .. 14): button 30 is the 16th. The pointer
# rests over the list while the keys scroll it: the rows moving under it choose nothing.
open_popup
read -r px py pw ph < <(geometry "$POPUP")
(( px >= bx + bw )) || fail "the pop-up at x $px covers the bar"
xdotool mousemove $((px + pw / 2)) $((py + ph / 2)) sleep 0.2 key Home
xdotool key --delay 30 $(printf 'Down %.0s' $(seq 15)) Return
ran 1 b30 "Enter on the 16th entry"
closed || fail "the pop-up stayed after its entry ran"
pass "the chevron's pop-up runs button 30 by keyboard, then closes"

# The same modifiers as on the bar: Shift + left click on the first row runs its Shift action.
open_popup
read -r px py pw ph < <(geometry "$POPUP")
xdotool mousemove $((px + pw / 2)) $((py + 12)) keydown shift click 1 keyup shift
ran 2 s15 "Shift + click on the first entry"
closed || fail "the pop-up stayed after a click on an entry"
open_popup
xdotool mousemove $((px + pw / 2)) $((py + 12)) click 1
ran 3 b15 "a click on the first entry"
pass "entries click as the bar's buttons do"

open_popup
xdotool key Escape
closed || fail "Escape left the pop-up open"
open_popup
xdotool mousemove 700 300 click 1
closed || fail "a click outside left the pop-up open"
open_popup
xdotool mousemove $((bx + 24)) $((by + 15 * 48 + 24)) click 1
closed || fail "a click on the chevron left its pop-up open"
sleep 0.5
[[ -z $(popup_window) ]] || fail "a click on the chevron closed its pop-up and opened it again"
(( $(records) == 3 )) || fail "closing the pop-up ran something: $(tail -n 1 "$QXBAR_RECORD")"
pass "Escape, a click outside and the chevron close the pop-up without running anything"

# Sixteen steps down: places 1 .. 14 show buttons 17 .. 30.
xdotool mousemove $((bx + 24)) $((by + 200))
for _ in $(seq 16); do xdotool click 5; done
sleep 0.3
xdotool mousemove $((bx + 24)) $((by + 14 * 48 + 24)) click 1
ran 4 b30 "a click on place 14 after the wheel"
for _ in $(seq 30); do xdotool click 4; done
sleep 0.3
xdotool mousemove $((bx + 24)) $((by + 48 + 24)) click 1
ran 5 b1 "a click on place 1 after the wheel went back"
pass "the wheel over the bar moves the shown buttons, and back to the first"

timeout 20 "$QXBAR" --button 35 >"$E2E_TMP/b35.out" 2>&1 || fail "--button 35 failed: $(cat "$E2E_TMP/b35.out")"
ran 6 b35 "--button 35"
grep -q 'no button 40: the bar has buttons 0 to 39' <(timeout 20 "$QXBAR" --button 40 2>&1) ||
  fail "--button 40 was not refused with the range"
pass "--button reaches a button that only the pop-up lists"

kill -0 "$BAR_PID" || fail "the bar ended"
