# A reload from a button action, and a restart that hands over to a new instance.
source "$(dirname "$0")/lib.sh"

start_x 1024 768
start_wm

a="$E2E_TMP/a.ini"
b="$E2E_TMP/b.ini"
write_ini "$a" <<INI
[Options]
Num_Buttons=3
Location=1
Use_HotKey=NO
Confirm_Bar_Restart=NO
[Button_01]
Left=/I $b
[Button_02]
Left=RESTART QXBAR
INI
write_ini "$b" <<INI
[Options]
Num_Buttons=2
Location=3
Justification=2
Use_HotKey=NO
INI

start_bar /I "$a"
wait_bar
wait_until 5 '[[ "$(geometry "$BAR_WIN")" == "0 0 98 34" ]]' || fail "first load at $(geometry "$BAR_WIN")"

# Button 1 reloads with b.ini: two buttons, bottom right.
xdotool mousemove 48 16 click 1
wait_until 10 '[[ "$(geometry "$(bar_window)")" == "958 734 66 34" ]]' ||
  fail "reload: bar at $(geometry "$(bar_window)")"
kill -0 "$BAR_PID" || fail "the bar ended on reload"
pass "reload switched to another INI file"
kill "$BAR_PID"; wait "$BAR_PID" 2>/dev/null || true

# Button 2 restarts: a new process with /I and the same file, the old one ends.
start_bar /I "$a"
wait_bar
old=$BAR_PID
xdotool mousemove 80 16 click 1
wait_until 10 "! kill -0 $old" || fail "the old instance did not end"
wait_until 10 "pgrep -f -- '/I $a' | grep -vx $old" || fail "no new instance"
new=$(pgrep -f -- "/I $a" | grep -vx "$old" | head -n 1)
E2E_PIDS+=("$new")
wait_bar
# The INI path is an argument of its own, after /I.
mapfile -d '' -t argv <"/proc/$new/cmdline"
[[ ${#argv[@]} == 3 && ${argv[1]} == /I && ${argv[2]} == "$a" ]] ||
  fail "new instance started as: $(printf '[%s] ' "${argv[@]}")"
pass "restart started a new instance with /I and the same file"
