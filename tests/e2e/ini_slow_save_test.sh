# The real bar saving (Ctrl+P) while another program holds its INI open and writes it slowly, the
# way `(sleep 1; cat full) > qxbar.ini` does: the shell empties the file at once, the bytes come
# later. The bar's save waits for the writer to close, and every section the user saved stays.
source "$(dirname "$0")/lib.sh"

start_x 1024 768
start_wm

ini="$E2E_TMP/slow.ini"
user="$E2E_TMP/user.ini"
{
  printf '[Options]\nNum_Buttons=12\nButton_Size=32\nLocation=1\nUse_HotKey=NO\nFloatX=200\nFloatY=100\n'
  for b in 01 02 03 04 05 06 07 08 09 10 11; do
    printf '[Button_%s]\nLeft=Prog %s,true --button %s,/tmp,NORMAL\nIcon=\n' "$b" "$b" "$b"
  done
} | write_ini "$user"
cp "$user" "$ini"

focus_bar() { xdotool windowactivate --sync "$BAR_WIN" >/dev/null 2>&1 || true; }
ini_value() { sed -n "s/^$1=\\(.*\\)\\r\$/\\1/p" "$ini"; }
without_bar_keys() { grep -avE '^(Location|FloatX|FloatY)=' "$1"; }
half=$(($(wc -c <"$user") / 2))

start_bar /I "$ini"
wait_bar

# slow_save HOW SECONDS: the user's save, by a writer that holds the file open for SECONDS,
# either before its first byte ("late") or after half of them ("half").
slow_save() {
  if [[ $1 == late ]]; then
    ( sleep "$2"; cat "$user" ) >"$ini" &
  else
    ( head -c "$half" "$user"; sleep "$2"; tail -c +$((half + 1)) "$user" ) >"$ini" &
  fi
  writer=$!
  E2E_PIDS+=($writer)
  # The shell has emptied the file (and, half-way, written its first half).
  wait_until 2 "[[ \$(wc -c <'$ini') -lt $half || \$(wc -c <'$ini') -eq $half ]]" ||
    fail "the writer did not start"
}

# Ctrl+P steps the bar from where it is (1, then 2 ...), whatever the user's save says.
location=1
for how in late half; do
  : >"$QXBAR_MESSAGE_LOG"
  location=$((location + 1))
  slow_save "$how" 1
  focus_bar
  xdotool key ctrl+p
  wait "$writer"
  wait_until 5 '[[ $(ini_value Location) == "$location" ]]' ||
    fail "$how: the bar's Location=$location never reached the file (it is '$(ini_value Location)')"
  [[ "$(without_bar_keys "$ini")" == "$(without_bar_keys "$user")" ]] ||
    fail "$how: sections lost: $(diff <(without_bar_keys "$user") <(without_bar_keys "$ini") | head -n 20)"
  grep -q 'Could not save' "$QXBAR_MESSAGE_LOG" 2>/dev/null &&
    fail "$how: a save failure was reported: $(cat "$QXBAR_MESSAGE_LOG")"
  pass "a save 1 s $how: every section kept, the bar's Location=$location written after it"
done

# A writer that keeps the file open past the bar's wait: the bar says so and leaves the file to it.
: >"$QXBAR_MESSAGE_LOG"
slow_save half 7
focus_bar
xdotool key ctrl+p
wait_until 10 "grep -q 'Could not save the setting in $ini: another program is writing it' '$QXBAR_MESSAGE_LOG'" ||
  fail "no word of the writer that held the file: $(cat "$QXBAR_MESSAGE_LOG" 2>/dev/null)"
wait "$writer"
cmp -s "$ini" "$user" || fail "the held file is not the user's save: $(diff <(cat "$user") <(cat "$ini") | head)"
kill -0 "$BAR_PID" 2>/dev/null || fail "the bar died"
pass "a writer holding the file for 7 s: the failure said, the user's save whole"
