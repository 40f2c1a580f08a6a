# What a desktop's key bindings run against the running bar: "qxbar --button N" runs button
# N's plain action, a bad number or garbage is refused with a message and runs nothing, and
# "qxbar --raise" brings back a minimised bar. Without a bar both say so and fail.
source "$(dirname "$0")/lib.sh"

start_x 1024 768
start_wm

REC="$QXBAR_TEST_BIN_DIR/recorder"
export QXBAR_RECORD="$E2E_TMP/records.jsonl"
: >"$QXBAR_RECORD"
records() { wc -l <"$QXBAR_RECORD"; }

# No bar yet: a clear message and a failing status, quickly.
for args in "--raise" "--button 1"; do
  # shellcheck disable=SC2086
  if timeout 20 "$QXBAR" $args >"$E2E_TMP/none.out" 2>&1; then fail "$args without a bar succeeded"; fi
  grep -q 'no bar runs on this display' "$E2E_TMP/none.out" || fail "$args without a bar: $(cat "$E2E_TMP/none.out")"
done
pass "without a running bar --raise and --button say so and fail"

ini="$XDG_CONFIG_HOME/qxbar/qxbar.ini"
mkdir -p "${ini%/*}"
{
  printf '[Options]\nNum_Buttons=3\nButton_Size=32\nLocation=5\nJustification=1\n'
  printf 'FloatX=100\nFloatY=50\nUse_HotKey=NO\n'
    printf '[Button_01]\nLeft=one,%s b1-Left "two words",,NORMAL\n' "$REC"
  printf 'Shift-Left=one shifted,%s b1-Shift-Left,,NORMAL\n' "$REC"
  printf 'Right=one right,%s b1-Right,,NORMAL\n' "$REC"
} | write_ini "$ini"
start_bar
wait_bar

timeout 20 "$QXBAR" --button 1 >"$E2E_TMP/one.out" 2>&1 || fail "--button 1 failed: $(cat "$E2E_TMP/one.out")"
wait_until 10 '(( $(records) == 1 ))' || fail "--button 1 ran $(records) programs"
grep -q '"argv":\[[^]]*,"b1-Left","two words"\]' "$QXBAR_RECORD" ||
  fail "--button 1 ran: $(cat "$QXBAR_RECORD")"
pass "--button N runs button N's plain left action"

# Refused: out of range (the bar shows 0 to 2), not a number, signs and spaces, no number.
for n in 3 99 x -1 +1 " 1" "1 " 1x "" 999999; do
  if timeout 20 "$QXBAR" --button "$n" >"$E2E_TMP/bad.out" 2>&1; then fail "--button '$n' succeeded"; fi
  grep -Eq 'no button [0-9]+: the bar has buttons 0 to 2|not a button number' "$E2E_TMP/bad.out" ||
    fail "--button '$n' said: $(cat "$E2E_TMP/bad.out")"
done
if timeout 20 "$QXBAR" --button >"$E2E_TMP/bad.out" 2>&1; then fail "--button without a number succeeded"; fi
grep -q 'button' "$E2E_TMP/bad.out" || fail "--button alone said: $(cat "$E2E_TMP/bad.out")"
grep -q 'no button 99: the bar has buttons 0 to 2' <(timeout 20 "$QXBAR" --button 99 2>&1) ||
  fail "--button 99 gave no range"
grep -q 'not a button number: "x"' <(timeout 20 "$QXBAR" --button x 2>&1) || fail "--button x said no reason"
sleep 1
(( $(records) == 1 )) || fail "a refused request ran something: $(tail -n 1 "$QXBAR_RECORD")"
kill -0 "$BAR_PID" || fail "the bar ended after the refused requests"
pass "--button with a bad number or garbage fails with a message and runs nothing"

# --raise brings a minimised bar back; the bar keeps running, one of it.
viewable() { xwininfo -id "$BAR_WIN" | grep -q 'Map State: IsViewable'; }
xdotool windowactivate --sync "$BAR_WIN" >/dev/null 2>&1 || true
xdotool key alt+m
wait_until 5 '! viewable' || fail "Alt+M did not minimise the bar"
timeout 20 "$QXBAR" --raise >"$E2E_TMP/raise.out" 2>&1 || fail "--raise failed: $(cat "$E2E_TMP/raise.out")"
wait_until 5 viewable || fail "--raise did not bring the bar back"
kill -0 "$BAR_PID" || fail "the bar ended"
[[ ! -s $E2E_TMP/raise.out ]] || fail "--raise said: $(cat "$E2E_TMP/raise.out")"
pass "--raise brings a minimised bar back"

# A "/I" bar beside it serves no requests: --raise and --button reach the default bar.
other="$E2E_TMP/other.ini"
sed 's/^FloatY=50/FloatY=300/' "$ini" >"$other"
"$QXBAR" /I "$other" >"$E2E_TMP/capital.out" 2>&1 &
E2E_PIDS+=($!)
wait_until 20 '[[ $(xdotool search --onlyvisible --name "^QX.s Button Bar\$" | wc -l) == 2 ]]' ||
  fail "no second bar with /I: $(cat "$E2E_TMP/capital.out")"
timeout 20 "$QXBAR" --button 1 >"$E2E_TMP/one.out" 2>&1 || fail "--button 1 beside a /I bar failed"
wait_until 10 '(( $(records) == 2 ))' || fail "--button 1 beside a /I bar ran $(( $(records) - 1 )) programs"
sleep 1
(( $(records) == 2 )) || fail "--button 1 beside a /I bar ran more than once"
pass "beside a /I bar, --button runs in the display's default bar, once"
