# A click whose program is missing: a passive pop-up at the button and a line on stderr,
# no focus taken, and the bar keeps answering keys; a program that starts shows nothing.
source "$(dirname "$0")/lib.sh"

start_x 1024 768
start_wm

REC="$QXBAR_TEST_BIN_DIR/recorder"
export QXBAR_RECORD="$E2E_TMP/records.jsonl"
: >"$QXBAR_RECORD"
ini="$E2E_TMP/fail.ini"
write_ini "$ini" <<INI
[Options]
Num_Buttons=3
Location=1
Use_HotKey=NO
[Button_01]
Left=Gone,qxbar-no-such-program --flag,,NORMAL
[Button_02]
Left=Works,$REC works,,NORMAL
INI

ini_value() { sed -n "s/^$1=\\(.*\\)\\r\$/\\1/p" "$ini"; }
focus_bar() { xdotool windowactivate --sync "$BAR_WIN" >/dev/null 2>&1 || true; }
key() { focus_bar; xdotool key "$1"; }
notice() { xdotool search --onlyvisible --name '^QXBar notice$' 2>/dev/null | head -n 1; }

start_bar /I "$ini"
wait_bar
# A launch that works shows nothing: by the time the bar has handled the key after the
# click, any pop-up of the click would be up.
xdotool mousemove $((32 * 2 + 16)) 16 click 1
wait_until 10 '(( $(wc -l <"$QXBAR_RECORD") == 1 ))' || fail "the working button started nothing"
key ctrl+p
wait_until 5 '[[ $(ini_value Location) == 2 ]]' || fail "Ctrl+P: Location=$(ini_value Location)"
[[ -z $(notice) ]] || fail "a launch that worked showed a pop-up"
pass "a launch that works shows nothing"
key ctrl+shift+p
wait_until 5 '[[ $(ini_value Location) == 1 ]]' || fail "Ctrl+Shift+P: Location=$(ini_value Location)"
wait_until 5 '[[ "$(geometry "$BAR_WIN")" == "0 0 "* ]]' || fail "bar at $(geometry "$BAR_WIN")"

focus_bar
focus_before=$(xdotool getwindowfocus)
xdotool mousemove $((32 * 1 + 16)) 16 click 1
wait_until 5 '[[ -n $(notice) ]]' || fail "no pop-up after a click on a missing program"
read -r nx ny _ < <(geometry "$(notice)")
((nx >= 28 && nx <= 40 && ny >= 30 && ny <= 44)) || fail "pop-up at $nx,$ny, not below button 1"
grep -q 'Could Not Find File: qxbar-no-such-program$' "$E2E_TMP/bar.out" ||
  fail "stderr does not say why, naming the program: $(cat "$E2E_TMP/bar.out")"
[[ $(xdotool getwindowfocus) == "$focus_before" ]] || fail "the pop-up took the focus"
pass "a click on a missing program says so at the button, naming it"

key ctrl+p
wait_until 5 '[[ $(ini_value Location) == 2 ]]' || fail "Ctrl+P with the pop-up up: Location=$(ini_value Location)"
(( $(wc -l <"$QXBAR_RECORD") == 1 )) || fail "the failed click started something"
pass "the bar answers keys while the pop-up shows"

wait_until 15 '[[ -z $(notice) ]]' || fail "the pop-up stays"
pass "the pop-up goes by itself"
