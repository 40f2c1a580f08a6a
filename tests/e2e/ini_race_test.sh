# The real bar writing its INI (Ctrl+P) for ten seconds while another program saves the file in
# place every 50 ms, the way editors and shell redirection do: every section stays whole, and
# no file the bar writes goes back to a save older than one already seen.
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
user_text=$(<"$user")
# save N: the user's text, numbered. A bar write made from a read older than save N holds a
# lower number than N: with every save the same, such a write could not be told from a good one.
save() { printf '%s\n[Saver]\r\nCount=%d\r\n' "$user_text" "$1" >"$ini"; }
save 0

focus_bar() { xdotool windowactivate --sync "$BAR_WIN" >/dev/null 2>&1 || true; }
key() { focus_bar; xdotool key "$1"; }
ini_value() { sed -n "s/^$1=\\(.*\\)\\r\$/\\1/p" "$ini"; }
# The file without the keys the bar writes (Location, and the floating position when it moves)
# and without the save's number: what the user saved must all be there.
without_location() { grep -avE '^(Location|FloatX|FloatY)=' "$1" | sed 's/^Count=[0-9]*\r$/Count=\r/'; }
expected=$(without_location "$ini")

start_bar /I "$ini"
wait_bar

# The saver: open, truncate, write, as `>` does, with a rising number.
stop="$E2E_TMP/stop"
( n=0; while [[ ! -e $stop ]]; do n=$((n + 1)); save "$n"; sleep 0.05; done ) &
saver=$!
E2E_PIDS+=($saver)

# The sampler: the saver always writes Location=1, so a file with another Location is one the
# bar wrote, and a rename makes it whole: it must hold every section the user saved, and a
# number no lower than any seen before it. A half-written save shows a number no higher
# than its own, so the highest seen is never ahead of what was saved.
bad="$E2E_TMP/bad" stale="$E2E_TMP/stale"
mkdir -p "$bad"
sample="$E2E_TMP/sample"
(
  samples=0 bar_writes=0 seen=0
  while [[ ! -e $stop ]]; do
    cp "$ini" "$sample" 2>/dev/null || continue
    samples=$((samples + 1))
    text=$(<"$sample") count=-1
    [[ $text =~ Count=([0-9]+) ]] && count=${BASH_REMATCH[1]}
    if [[ $text == *$'\n'Location=[2-8]* ]]; then
      bar_writes=$((bar_writes + 1))
      [[ "$(without_location "$sample")" == "$expected" ]] || cp "$sample" "$bad/$bar_writes"
      ((count >= seen)) || echo "Count=$count after Count=$seen" >>"$stale"
    fi
    ((count <= seen)) || seen=$count
  done
  echo "$samples $bar_writes $seen" >"$E2E_TMP/samples"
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
read -r samples bar_writes highest <"$E2E_TMP/samples"
pass "$presses Ctrl+P presses raced the in-place saves, up to number $highest ($samples samples, $bar_writes the bar's)"
((bar_writes > 0)) || fail "no sample showed a file the bar wrote during the race"
torn=$(ls "$bad" | wc -l)
((torn == 0)) || fail "$torn files the bar wrote lost sections, the first: $(head -c 300 "$bad/$(ls "$bad" | head -n 1)" | tr '\r\n' ' /')"
pass "every file the bar wrote during the race held every section"
[[ ! -s $stale ]] ||
  fail "$(wc -l <"$stale") files the bar wrote went back to an older save, the first: $(head -n 1 "$stale")"
pass "no file the bar wrote went back to an older save"

# With the saver gone, the file is the user's last save.
[[ "$(without_location "$ini")" == "$expected" ]] ||
  fail "sections lost: $(diff <(echo "$expected") <(without_location "$ini") | head -n 20)"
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
[[ "$(without_location "$ini")" == "$expected" ]] || fail "the last write lost sections"
grep -q 'Could not save' "$QXBAR_MESSAGE_LOG" 2>/dev/null && fail "a save failure was reported: $(cat "$QXBAR_MESSAGE_LOG")"
pass "the bar's next write keeps every section"
