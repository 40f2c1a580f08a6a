# The real bar writing its INI (Ctrl+P) for ten seconds while another program saves the file in
# place every 50 ms, the way editors and shell redirection do: every section stays whole.
source "$(dirname "$0")/lib.sh"

start_x 1024 768
start_wm

ini="$E2E_TMP/race.ini"
user="$E2E_TMP/user.ini"
{
  printf '[Options]\nNum_Buttons=12\nButton_Size=32\nLocation=1\nUse_HotKey=NO\nFloatX=200\nFloatY=100\n'
  for b in 01 02 03 04 05 06 07 08 09 10 11; do
    printf '[Button_%s]\nLeft=Prog %s,true --button %s,/tmp,NORMAL\nShift-Left=Other %s,true,,MIN\nIcon=\n' \
      "$b" "$b" "$b" "$b"
  done
} | write_ini "$user"
cp "$user" "$ini"

focus_bar() { xdotool windowactivate --sync "$BAR_WIN" >/dev/null 2>&1 || true; }
key() { focus_bar; xdotool key "$1"; }
ini_value() { sed -n "s/^$1=\\(.*\\)\\r\$/\\1/p" "$ini"; }
# The file without the keys the bar writes (Location, and the floating position when it moves):
# what the user saved must all be there.
without_location() { grep -avE '^(Location|FloatX|FloatY)=' "$1"; }

start_bar /I "$ini"
wait_bar

# The saver: open, truncate, write, as `>` does.
stop="$E2E_TMP/stop"
( while [[ ! -e $stop ]]; do cat "$user" >"$ini"; sleep 0.05; done ) &
saver=$!
E2E_PIDS+=($saver)

# The sampler: the saver always writes Location=1, so a file with another Location is one the
# bar wrote, and a rename makes it whole: it must hold every section the user saved.
bad="$E2E_TMP/bad"
mkdir -p "$bad"
(
  n=0 samples=0
  while [[ ! -e $stop ]]; do
    cp "$ini" "$E2E_TMP/sample" 2>/dev/null || continue
    samples=$((samples + 1))
    if grep -aq '^Location=[2-8]' "$E2E_TMP/sample" &&
       [[ "$(without_location "$E2E_TMP/sample")" != "$(without_location "$user")" ]]; then
      n=$((n + 1)); cp "$E2E_TMP/sample" "$bad/$n"
    fi
  done
  echo "$samples" >"$E2E_TMP/samples"
) &
sampler=$!
E2E_PIDS+=($sampler)

presses=0
deadline=$((SECONDS + 10))
while ((SECONDS < deadline)); do
  key ctrl+p
  presses=$((presses + 1))
done
touch "$stop"
wait "$saver" || true
wait "$sampler" || true
kill -0 "$BAR_PID" 2>/dev/null || fail "the bar died during the race"
pass "$presses Ctrl+P presses raced the in-place saves ($(cat "$E2E_TMP/samples") samples)"
torn=$(ls "$bad" | wc -l)
((torn == 0)) || fail "$torn files the bar wrote lost sections, the first: $(head -c 300 "$bad/1" | tr '\r\n' ' /')"
pass "every file the bar wrote during the race held every section"

# With the saver gone, the file is the user's last save.
[[ "$(without_location "$ini")" == "$(without_location "$user")" ]] ||
  fail "sections lost: $(diff <(without_location "$user") <(without_location "$ini") | head -n 20)"
pass "every section is whole after the race"

# Saving twenty times a second can outrun every retry of a write on a busy machine: that write
# may then fail, but only saying so, and for no other reason.
if [[ -s $QXBAR_MESSAGE_LOG ]]; then
  grep -v 'The file kept changing while it was saved' "$QXBAR_MESSAGE_LOG" | grep -q . &&
    fail "a save failure was reported: $(cat "$QXBAR_MESSAGE_LOG")"
  : >"$QXBAR_MESSAGE_LOG"
fi

# The bar still answers, and its next write keeps the user's file.
before=$(ini_value Location)
# A key pressed while the bar is still re-arranging from the race may go to no window: press again.
moved=0
for _ in 1 2 3 4 5; do
  key ctrl+p
  if wait_until 2 '[[ $(ini_value Location) != "$before" ]]'; then moved=1; break; fi
done
((moved)) || fail "Ctrl+P after the race: Location stays $before"
[[ "$(without_location "$ini")" == "$(without_location "$user")" ]] || fail "the last write lost sections"
grep -q 'Could not save' "$QXBAR_MESSAGE_LOG" 2>/dev/null && fail "a save failure was reported: $(cat "$QXBAR_MESSAGE_LOG")"
pass "the bar's next write keeps every section"
