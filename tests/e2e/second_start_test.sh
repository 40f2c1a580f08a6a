# Starting the bar again brings the running one back, as a user who lost a minimised panel
# would try: one bar runs, shown. "/I" in capitals still runs a second bar; two starts at
# once and a killed bar's leftovers still give one bar. A dragged floating bar keeps its
# place when the X server goes away under it.
source "$(dirname "$0")/lib.sh"

start_x 1024 768
start_wm

ini="$XDG_CONFIG_HOME/qxbar/qxbar.ini"
mkdir -p "${ini%/*}"
write_ini "$ini" <<INI
[Options]
Num_Buttons=3
Button_Size=32
Location=5
Justification=1
FloatX=100
FloatY=50
Use_HotKey=NO
INI

viewable() { xwininfo -id "$BAR_WIN" | grep -q 'Map State: IsViewable'; }
ini_value() { sed -n "s/^$1=\\(.*\\)\\r\$/\\1/p" "$ini"; }
# Bars of this test only: other tests run the same program on their own displays.
count_bars() {
  local pid n=0
  for pid in $(pgrep -f "^$QXBAR( |\$)"); do
    tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qxF "HOME=$HOME" && n=$((n + 1))
  done
  echo "$n"
}

start_bar
wait_bar
first=$BAR_PID

# Alt+M minimises; nothing lists the panel, so the user starts the bar again.
xdotool windowactivate --sync "$BAR_WIN" >/dev/null 2>&1 || true
xdotool key alt+m
wait_until 5 '! viewable' || fail "Alt+M did not minimise the bar"
timeout 20 "$QXBAR" >"$E2E_TMP/second.out" 2>&1 || fail "the second start failed: $(cat "$E2E_TMP/second.out")"
wait_until 5 viewable || fail "the second start did not bring the bar back"
kill -0 "$first" || fail "the running bar ended"
[[ $(count_bars) == 1 ]] || fail "$(count_bars) bars run after a second start"
pass "a second start brings the minimised bar back and ends"

# "/I" in capitals runs a second bar beside it, which a third start leaves alone.
other="$E2E_TMP/other.ini"
sed 's/^FloatY=50/FloatY=300/' "$ini" >"$other"
"$QXBAR" /I "$other" >"$E2E_TMP/capital.out" 2>&1 &
capital=$!
E2E_PIDS+=($capital)
wait_until 20 '[[ $(xdotool search --onlyvisible --name "^QX.s Button Bar\$" | wc -l) == 2 ]]' ||
  fail "no second bar with /I: $(cat "$E2E_TMP/capital.out")"
timeout 20 "$QXBAR" >"$E2E_TMP/third.out" 2>&1 || fail "the third start failed: $(cat "$E2E_TMP/third.out")"
[[ $(count_bars) == 2 ]] || fail "$(count_bars) bars after a third start beside a /I bar"
kill "$capital"
wait "$capital" 2>/dev/null || true
pass "/I in capitals runs a second bar"

# A float drag by the handle, then the X server killed: the place is in the INI.
read -r bx by _ <<<"$(geometry "$BAR_WIN")"
xdotool mousemove $((bx + 8)) $((by + 16)) mousedown 1 mousemove $((bx + 100)) $((by + 100))
xdotool mousemove $((bx + 208)) $((by + 166)) mouseup 1
wait_until 5 '[[ "$(geometry "$BAR_WIN")" == "$((bx + 200)) $((by + 150)) "* ]]' ||
  fail "drag by the handle: bar at $(geometry "$BAR_WIN")"
wait_until 5 '[[ $(ini_value FloatX) == $((bx + 200)) && $(ini_value FloatY) == $((by + 150)) ]]' ||
  fail "the drag's end wrote FloatX=$(ini_value FloatX) FloatY=$(ini_value FloatY)"
kill -9 "${E2E_PIDS[0]}" # the X server, as at a logout
wait_until 10 '! kill -0 $first 2>/dev/null' || fail "the bar outlived its X server"
[[ $(ini_value FloatX) == $((bx + 200)) && $(ini_value FloatY) == $((by + 150)) ]] ||
  fail "after the X server went: FloatX=$(ini_value FloatX) FloatY=$(ini_value FloatY)"
pass "a dragged bar's place survives the X server going away"

# A new server; the killed bar left its lock file and socket behind. Two starts at once
# give one bar, which the next start brings back.
E2E_PIDS=()
rm -f "$E2E_TMP/displayfd"
start_x 1024 768
start_wm
ls "$XDG_RUNTIME_DIR" | grep -q 'sock$' || fail "no socket left to be stale"
"$QXBAR" >"$E2E_TMP/a.out" 2>&1 &
a=$!
"$QXBAR" >"$E2E_TMP/b.out" 2>&1 &
b=$!
E2E_PIDS+=($a $b)
wait_bar
sleep 1
running=0
for pid in $a $b; do kill -0 "$pid" 2>/dev/null && running=$((running + 1)); done
((running == 1)) || fail "$running bars from two starts at once: $(cat "$E2E_TMP/a.out" "$E2E_TMP/b.out")"
[[ $(xdotool search --onlyvisible --name "^QX.s Button Bar\$" | wc -l) == 1 ]] || fail "two bar windows"
! grep -q . "$E2E_TMP/a.out" "$E2E_TMP/b.out" || fail "messages: $(cat "$E2E_TMP/a.out" "$E2E_TMP/b.out")"
timeout 20 "$QXBAR" >"$E2E_TMP/c.out" 2>&1 || fail "a start beside the new bar failed: $(cat "$E2E_TMP/c.out")"
pass "two starts at once, after a killed bar, give one bar"

# A bar that runs but cannot be reached (its socket taken away): the start says so and fails.
rm -f "$XDG_RUNTIME_DIR"/*.sock
if timeout 20 "$QXBAR" >"$E2E_TMP/d.out" 2>&1; then fail "an unreachable bar reported as brought back"; fi
grep -q 'already runs on this display but could not be brought back' "$E2E_TMP/d.out" ||
  fail "no clear message: $(cat "$E2E_TMP/d.out")"
pass "an unreachable running bar is said, with a failing status"
