#!/usr/bin/env bash
# "ENTER PROGRAM" on the real bar under openbox: a typed command line runs once (its
# arguments and start directory checked), a name that cannot run leaves the window open
# with its error, and the About and the selector open from their words.
source "$(dirname "$0")/lib.sh"

start_x 1024 768
start_wm

REC="$QXBAR_TEST_BIN_DIR/recorder"
export QXBAR_RECORD="$E2E_TMP/records.jsonl"
: >"$QXBAR_RECORD"
mkdir -p "$E2E_TMP/tools dir"
ln -s "$REC" "$E2E_TMP/tools dir/rec"
ini="$E2E_TMP/bar.ini"
printf '[Options]\nNum_Buttons=3\nButton_Size=32\nLocation=1\nUse_HotKey=NO\n[Button_01]\nLeft=ENTER PROGRAM\n[Button_02]\nLeft=SELECT PROGRAM\n' |
  write_ini "$ini"

start_bar /I "$ini"
wait_bar
read -r BX BY _ _ <<<"$(geometry "$BAR_WIN")"

window_named() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1; }
records() { wc -l <"$QXBAR_RECORD"; }

open_enter_program() {
  xdotool mousemove $((BX + 32 * 1 + 16)) $((BY + 16)) click 1
  wait_until 10 '[[ -n $(window_named "Enter Program to Run") ]]' || fail "no Enter Program to Run window"
  TYPEIN=$(window_named "Enter Program to Run")
  xdotool windowactivate --sync "$TYPEIN" 2>/dev/null || xdotool windowfocus --sync "$TYPEIN"
}

open_enter_program
# A path among the arguments, a quoted name with a blank, shell characters kept as text.
xdotool type --delay 5 "'$E2E_TMP/tools dir/rec' -e /usr/bin/top ';' '\$(id)'"
xdotool key Return
wait_until 10 '(( $(records) >= 1 ))' || { cat "$E2E_TMP/bar.out" >&2; fail "the typed command did not run"; }
line=$(tail -n 1 "$QXBAR_RECORD")
python3 - "$line" "$E2E_TMP/tools dir" <<'PY' || fail "wrong arguments or directory: $line"
import json, sys
record = json.loads(sys.argv[1])
assert record["argv"][1:] == ["-e", "/usr/bin/top", ";", "$(id)"], record["argv"]
assert record["cwd"] == sys.argv[2], record["cwd"]
PY
wait_until 10 '[[ -z $(window_named "Enter Program to Run") ]]' || fail "the window stayed after a run"
pass "a typed command runs once in its program's directory, each word one argument"

open_enter_program
xdotool type --delay 5 "no-such-program-here"
xdotool key Return
wait_until 10 'grep -qxF "qxbar: Enter Program to Run: Could Not Find File: no-such-program-here" "$E2E_TMP/bar.out"' ||
  { cat "$E2E_TMP/bar.out" >&2; fail "no error said for a wrong name"; }
wait_until 5 '[[ -n $(window_named "Enter Program to Run") ]]' || fail "the window went away after a failed run"
(( $(records) == 1 )) || fail "something ran for a wrong name"
pass "a wrong name leaves the window open with its error"

# Browse swaps the window for the selector.
xdotool windowactivate --sync "$(window_named "Enter Program to Run")" 2>/dev/null || true
xdotool key alt+b
wait_until 10 '[[ -n $(window_named "Select File To Run") ]]' || fail "Browse did not open the selector"
wait_until 5 '[[ -z $(window_named "Enter Program to Run") ]]' || fail "Browse left the type-in window"
pass "Browse swaps to Select File To Run"

kill -0 "$BAR_PID" || fail "the bar ended"
