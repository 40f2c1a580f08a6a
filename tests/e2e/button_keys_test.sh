# The real bar under openbox: Key= on two buttons runs each one's plain left action while an
# xterm has the focus, also with Num Lock and Caps Lock lit; a chord another client holds is
# said once and the rest still work; the keys follow Ctrl+P, a reload and an OK in Configure
# Button, and its key field gets the chords, also when a drop saves the buttons meanwhile.
source "$(dirname "$0")/lib.sh"

start_x 1024 768
start_wm

REC="$QXBAR_TEST_BIN_DIR/recorder"
HOLDER="$QXBAR_TEST_BIN_DIR/key_holder"
export QXBAR_RECORD="$E2E_TMP/records.jsonl"
: >"$QXBAR_RECORD"
ini="$E2E_TMP/keys.ini"
write_keys_ini() { # KEY-OF-BUTTON-2
  {
    printf '[Options]\nNum_Buttons=5\nButton_Size=32\nLocation=1\nUse_HotKey=NO\n'
    printf '[Button_01]\nLeft=One,%s k1,,NORMAL\nKey=Ctrl+Alt+1\n' "$REC"
    printf '[Button_02]\nLeft=Two,%s k2,,NORMAL\n' "$REC"
    [[ -z $1 ]] || printf 'Key=%s\n' "$1"
    printf '[Button_03]\nLeft=Three,%s k3,,NORMAL\nKey=Ctrl+Alt+3\n' "$REC"
    printf '[Button_04]\nLeft=/I %s\nKey=Ctrl+Banana\n' "$ini"
  } | write_ini "$ini"
}
write_keys_ini Ctrl+Alt+2

# Another client holds Ctrl+Alt+3 before the bar starts.
"$HOLDER" 0x33 12 >"$E2E_TMP/holder.out" &
E2E_PIDS+=($!)
wait_until 10 'grep -qx held "$E2E_TMP/holder.out"' || fail "the holder could not take Ctrl+Alt+3"

start_bar /I "$ini"
wait_bar
wait_until 20 '[[ $(geometry "$BAR_WIN" | cut -d" " -f2) == 0 ]]' || fail "the bar is not at the top"

# held_messages: how many message lines say that Ctrl+Alt+3 of button 3 is held.
held_messages() { grep -c 'The key Ctrl+Alt+3 of button 3 is held by another program' "$QXBAR_MESSAGE_LOG" || true; }
wait_until 10 '(( $(held_messages) == 1 ))' || fail "the held chord was not said"
grep -q 'The key "Ctrl+Banana" of button 4 is not used' "$QXBAR_MESSAGE_LOG" ||
  fail "the garbage chord was not said"
pass "a chord another client holds and a garbage one are said, naming chord and button"
# The message box is no modal one: close it, the bar runs on.
box=$(xdotool search --all --onlyvisible --name '^QXBar$' 2>/dev/null | head -n 1 || true)
[[ -z $box ]] || xdotool windowclose "$box" 2>/dev/null || true

xterm -title keys-focus -e sleep 600 &
E2E_PIDS+=($!)
wait_until 10 '[[ -n $(xdotool search --onlyvisible --name "^keys-focus\$" 2>/dev/null) ]]' ||
  fail "the xterm did not map"
XTERM_WIN=$(xdotool search --onlyvisible --name '^keys-focus$' | head -n 1)
focus_xterm() {
  xdotool windowactivate --sync "$XTERM_WIN" >/dev/null 2>&1 || true
  wait_until 10 '[[ $(xdotool getwindowfocus) == "$XTERM_WIN" ]]' || fail "the xterm has no focus"
}
focus_xterm

records() { wc -l <"$QXBAR_RECORD"; }
last_tag() { tail -n 1 "$QXBAR_RECORD" | sed -n 's/.*"argv":\[[^]]*,"\([^"]*\)"\].*/\1/p'; }
# chord_runs CHORD TAG WHAT: the chord, pressed in the xterm, starts TAG and only TAG.
chord_runs() {
  local before
  before=$(records)
  xdotool key "$1"
  wait_until 10 '(( $(records) > before ))' || fail "$3: $1 ran nothing"
  sleep 0.3
  [[ $(last_tag) == "$2" ]] || fail "$3: $1 ran $(last_tag), expected $2"
  (( $(records) == before + 1 )) || fail "$3: $1 ran more than one program"
  [[ $(xdotool getwindowfocus) == "$XTERM_WIN" ]] || fail "$3: the xterm lost the focus"
  pass "$3"
}
# chord_runs_nothing CHORD WHAT
chord_runs_nothing() {
  local before
  before=$(records)
  xdotool key "$1"
  sleep 1
  (( $(records) == before )) || fail "$2: $1 ran $(last_tag)"
  pass "$2"
}

chord_runs ctrl+alt+1 k1 "Ctrl+Alt+1 runs button 1 while the xterm has the focus"
chord_runs ctrl+alt+2 k2 "Ctrl+Alt+2 runs button 2"
chord_runs_nothing ctrl+alt+3 "the held chord does not run button 3"
xdotool key Num_Lock
chord_runs ctrl+alt+2 k2 "with Num Lock lit the key still runs its button"
xdotool key Caps_Lock
chord_runs ctrl+alt+1 k1 "with Num Lock and Caps Lock lit too"
xdotool key Num_Lock
chord_runs ctrl+alt+2 k2 "with Caps Lock alone lit"
xdotool key Caps_Lock

# Ctrl+P moves the bar to the right edge: the keys stay.
xdotool windowactivate --sync "$BAR_WIN" >/dev/null 2>&1 || true
xdotool key ctrl+p
wait_until 10 '[[ $(sed -n "s/^Location=\(.*\)\r$/\1/p" "$ini") == 2 ]]' || fail "Ctrl+P did not step the location"
focus_xterm
chord_runs ctrl+alt+1 k1 "after Ctrl+P the key still runs its button"

# A reload (button 4's "/I" action) after Key= left button 2: its chord is let go, and the held
# chord is not said again.
write_keys_ini ""
before=$(records)
xdotool key ctrl+alt+1 # still grabbed: proves the bar is alive before the reload
wait_until 10 '(( $(records) > before ))' || fail "Ctrl+Alt+1 before the reload ran nothing"
geo=($(geometry "$BAR_WIN"))
xdotool mousemove $((geo[0] + 16)) $((geo[1] + 4 * 32 + 16)) click 1
sleep 2
wait_bar
"$HOLDER" 0x32 12 >"$E2E_TMP/holder2.out" &
E2E_PIDS+=($!)
wait_until 10 'grep -qx held "$E2E_TMP/holder2.out"' ||
  fail "Ctrl+Alt+2 is still grabbed after its Key= went: $(cat "$E2E_TMP/holder2.out")"
pass "a reload lets go of a chord whose Key= went"
(( $(held_messages) == 1 )) || fail "the held chord was said $(held_messages) times"
pass "the held chord is said once, not again at the reload"
focus_xterm
chord_runs ctrl+alt+1 k1 "after the reload the kept key runs its button"

# Configure Button: Alt+K, a chord, Enter. Saved in button 1's section, grabbed at once.
# The reloaded file has the bar at the top again.
wait_until 20 '[[ $(geometry "$BAR_WIN" | cut -d" " -f2) == 0 ]]' || fail "the reloaded bar is not at the top"
xdotool mousemove 48 16 keydown ctrl click 1 keyup ctrl
setup_window() { xdotool search --all --onlyvisible --name "^Configure Button\$" 2>/dev/null | head -n 1; }
wait_until 10 '[[ -n $(setup_window) ]]' || fail "Configure Button did not open"
timeout 10 xdotool windowactivate --sync "$(setup_window)" 2>/dev/null || true
wait_until 10 '[[ $(xdotool getwindowfocus) == $(setup_window) ]]' || fail "the dialog has no focus"
sleep 0.3
# In the field a grabbed chord (button 1's own) reaches the field instead of running the button.
xdotool key alt+k
sleep 0.3
before=$(records)
xdotool key ctrl+alt+1
sleep 1
(( $(records) == before )) || fail "Ctrl+Alt+1 typed into the key field ran $(last_tag)"
# A launcher dropped on the bar meanwhile saves the buttons: the field still gets the chords.
cat >"$E2E_TMP/dropped.desktop" <<DESKTOP
[Desktop Entry]
Type=Application
Name=Dropped
Exec=$REC dropped
DESKTOP
"$QXBAR_TEST_BIN_DIR/xdnd_drop" "$BAR_WIN" 80 33 "file://$E2E_TMP/dropped.desktop" ||
  fail "the drop was not taken"
wait_until 10 '[[ $(sed -n "s/^Num_Buttons=\(.*\)\r$/\1/p" "$ini") == 6 ]]' || fail "the drop added no button"
[[ $(xdotool getwindowfocus) == $(setup_window) ]] || fail "the drop took the focus from the dialog"
xdotool key ctrl+alt+1
sleep 1
(( $(records) == before )) || fail "after a drop Ctrl+Alt+1 typed into the key field ran $(last_tag)"
pass "the key field gets a grabbed chord, also after a drop while it has the focus"
xdotool key ctrl+alt+7
sleep 0.3
xdotool key Return
wait_until 10 '[[ -z $(setup_window) ]]' || fail "OK did not close the dialog"
wait_until 10 'tr -d "\r" <"$ini" | sed -n "/^\[Button_01\]/,/^\[/p" | grep -qx "Key=Ctrl+Alt+7"' ||
  fail "the key was not saved in button 1's section: $(tr -d '\r' <"$ini")"
pass "Configure Button sets the key by keyboard and saves it in the button's section"
focus_xterm
chord_runs ctrl+alt+7 k1 "the key set in the dialog runs its button at once"
chord_runs_nothing ctrl+alt+1 "the replaced key runs nothing"
