# The setup dialogs on the real bar while the bar is used: its menus and clicks never change
# what an open Configure Button edits, a form opened again comes forward instead of twice, and
# a session end or a vanished or read-only INI with the dialog open loses nothing and ends
# nothing but what it should.
source "$(dirname "$0")/lib.sh"

start_x 1024 768
start_wm

ini="$E2E_TMP/isolation.ini"
make_ini() {
  {
    printf '[Options]\nNum_Buttons=5\nButton_Size=32\nLocation=1\nUse_HotKey=NO\n'
    printf 'Confirm_Bar_Exit=NO\n[Startup]\n00=AAA,aaa,,NORMAL\n'
    for i in 1 2 3 4; do printf '[Button_0%d]\nLeft=B%d,prog%d,,NORMAL\n' "$i" "$i" "$i"; done
  } | write_ini "$ini"
  cp "$ini" "$E2E_TMP/before.ini"
}
make_ini
start_bar /I "$ini"
wait_bar
wait_until 20 '[[ $(geometry "$BAR_WIN" | cut -d" " -f2) == 0 ]]' || fail "the bar is not at the top"

named() { xdotool search --all --onlyvisible --name "^$1\$" 2>/dev/null; }
setup_window() { named "Configure Button" | head -n 1; }
alive() { kill -0 "$BAR_PID" 2>/dev/null || fail "the bar ended $1: $(tail -n 3 "$E2E_TMP/bar.out")"; }
# The toolkit takes a window for the focused one a moment after the server does.
settle() { sleep 0.3; }
focus() {
  timeout 10 xdotool windowactivate --sync "$1" 2>/dev/null || true
  wait_until 10 "[[ \$(xdotool getwindowfocus) == $1 ]]" || fail "no focus on $(xdotool getwindowname "$1")"
  settle
}
ctrl_click() { xdotool mousemove $((32 * $1 + 16)) 16 keydown ctrl click "${2:-1}" keyup ctrl; }
open_setup() {
  ctrl_click "$1"
  wait_until 10 '[[ -n $(setup_window) ]]' || fail "Configure Button did not open for button $1"
  focus "$(setup_window)"
}
# The lines of the INI that differ from the copy taken before.
changed_lines() { diff <(tr -d '\r' <"$E2E_TMP/before.ini") <(tr -d '\r' <"$ini") | grep '^[<>]' || true; }
close_with_enter() {
  xdotool key Return
  wait_until 10 '[[ -z $(setup_window) ]]' || fail "OK did not close the dialog"
}

# (a) The location menu (Alt+P on the bar) sets the bar's own button to the menu's mark; the
# dialog's next commit of a field used to index its tables with it.
open_setup 1
focus "$BAR_WIN"
xdotool key alt+p
sleep 0.5
xdotool key Escape
focus "$(setup_window)"
xdotool key Tab
sleep 0.5
alive "on Tab after the location menu"
[[ -n $(setup_window) ]] || fail "the dialog went after the location menu"
# Remove in the dialog, a button menu (Ctrl + right click) on button 4 that the dialog no longer
# has, then a Right action typed and OK: saved on the dialog's new button 1 alone.
xdotool key alt+f Shift+Tab Shift+Tab Shift+Tab Shift+Tab space # Remove: button 1 goes, 0 shows
sleep 0.3
xdotool key alt+f Shift+Tab Shift+Tab Shift+Tab Shift+Tab Shift+Tab space # Add: an empty 1
sleep 0.3
ctrl_click 4 3
sleep 0.5
xdotool key Escape
focus "$(setup_window)"
xdotool key alt+o Down # Right Button; the list's click puts the focus in the name
settle
xdotool type --delay 5 "Typed"
xdotool key Tab type --delay 5 "typed"
close_with_enter
alive "on OK after a button menu"
wait_until 10 'tr -d "\r" <"$ini" | grep -qx "Right=Typed,typed,,NORMAL"' ||
  fail "the action was not saved: $(changed_lines)"
[[ $(changed_lines | tr '\n' '|') == "< Left=B1,prog1,,NORMAL|> Right=Typed,typed,,NORMAL|" ]] ||
  fail "more than the new button 1 changed: $(changed_lines)"
pass "the bar's menus with Configure Button open leave it running and editing its own button"

# (b) A Ctrl + click on button 2 with the dialog open on button 1: the dialog shows button 2, and
# what is typed then goes to button 2 alone.
cp "$ini" "$E2E_TMP/before.ini"
open_setup 1
ctrl_click 2
wait_until 10 '[[ $(xdotool getwindowfocus) == $(setup_window) ]]' || fail "the dialog did not come forward"
settle
(($(named "Configure Button" | wc -l) == 1)) || fail "a second Configure Button opened"
xdotool key Tab type --delay 5 "prog2 --new"
close_with_enter
wait_until 10 'tr -d "\r" <"$ini" | grep -qx "Left=B2,prog2 --new,,NORMAL"' ||
  fail "button 2 did not get the command line: $(changed_lines)"
[[ $(changed_lines | grep -c '^>') == 1 ]] || fail "more than one line changed: $(changed_lines)"
pass "a Ctrl + click on another button switches the open dialog to it"

# (c) The bar setup opened again while its start-up editor is open brings that editor forward.
editors() { named "Edit QXBar StartUp Group" | wc -l; }
ctrl_click 0
wait_until 10 '[[ -n $(named "Configure QXBar") ]]' || fail "the bar setup did not open"
focus "$(named "Configure QXBar" | head -n 1)"
# From the location list: justification, button size, start-up group list, Edit Startup Group.
xdotool key alt+l Tab Tab Tab Tab space
wait_until 10 '(($(editors) == 1))' || fail "Edit Startup Group opened no editor"
ctrl_click 0
sleep 0.5
wait_until 10 '[[ $(xdotool getwindowfocus) == $(named "Edit QXBar StartUp Group" | head -n 1) ]]' ||
  fail "the editor did not come forward"
settle
(($(editors) == 1)) || fail "$(editors) start-up editors"
[[ -z $(named "Configure QXBar") ]] || fail "the bar setup shows beside its editor"
xdotool key Escape
wait_until 10 '(($(editors) == 0))' || fail "Cancel left the editor open"
wait_until 10 '[[ -n $(named "Configure QXBar") ]]' || fail "the bar setup did not come back"
focus "$(named "Configure QXBar" | head -n 1)"
xdotool key Escape
wait_until 10 '[[ -z $(named "Configure QXBar") ]]' || fail "the bar setup stayed"
tr -d '\r' <"$ini" | grep -qx "00=AAA,aaa,,NORMAL" || fail "the start-up group changed"
pass "the bar setup opened again brings its one start-up editor forward"

# An INI deleted, then made read-only, while the dialog is open: OK says so and keeps the
# dialog with its edits; nothing is written; the bar runs on.
cp "$ini" "$E2E_TMP/before.ini"
open_setup 3
dialog=$(setup_window)
xdotool key Tab type --delay 5 "prog3 --kept"
mv "$ini" "$E2E_TMP/away.ini"
: >"$QXBAR_MESSAGE_LOG"
xdotool key Return
wait_until 10 'grep -q "is gone" "$QXBAR_MESSAGE_LOG"' || fail "no message for a deleted INI"
[[ ! -e $ini ]] || fail "a new INI was made: $(cat "$ini")"
# The message box bears the dialog's caption: it is the other window of that name.
message_box() { named "Configure Button" | grep -vx "$dialog" | head -n 1; }
wait_until 10 '[[ -n $(message_box) ]]' || fail "no message box for a deleted INI"
focus "$(message_box)"
xdotool key Return
wait_until 10 '[[ -z $(message_box) ]]' || fail "the message box stayed"
wait_until 10 '[[ $(setup_window) == "$dialog" ]]' || fail "the dialog went with the INI"
mv "$E2E_TMP/away.ini" "$ini"
chmod 444 "$ini"
: >"$QXBAR_MESSAGE_LOG"
focus "$(setup_window)"
xdotool key Return
wait_until 10 'grep -q "read-only" "$QXBAR_MESSAGE_LOG"' || fail "no message for a read-only INI"
cmp -s "$ini" "$E2E_TMP/before.ini" || fail "the read-only INI changed: $(changed_lines)"
alive "on a failed save"
wait_until 10 '[[ -n $(setup_window) ]]' || fail "the dialog went with the failed save"
chmod 644 "$ini"
for win in $(named "QXBar"); do xdotool windowclose "$win" 2>/dev/null || true; done
focus "$(setup_window)"
xdotool key Return
wait_until 10 'tr -d "\r" <"$ini" | grep -qx "Left=B3,prog3 --kept,,NORMAL"' ||
  fail "the kept edit was not saved once the INI could be written: $(changed_lines)"
wait_until 10 '[[ -z $(setup_window) ]]' || fail "OK did not close the dialog"
pass "a deleted or read-only INI is said, nothing is half-saved, the edits stay for OK"

# The session ends (SIGTERM) with the dialog open and edited, its Swap question open over it:
# the bar ends cleanly, the INI is as it was.
cp "$ini" "$E2E_TMP/before.ini"
open_setup 2
xdotool key Tab type --delay 5 "not saved"
xdotool key alt+f Shift+Tab Shift+Tab space # back from the shift list: mouse list, Swap
wait_until 10 '[[ -n $(named "Swap Buttons") ]]' || fail "Swap asked nothing"
kill -TERM "$BAR_PID"
status=0
timeout 10 tail --pid="$BAR_PID" -f /dev/null || fail "the bar did not end on SIGTERM"
wait "$BAR_PID" 2>/dev/null || status=$?
((status == 0)) || fail "the bar ended with status $status: $(tail -n 3 "$E2E_TMP/bar.out")"
cmp -s "$ini" "$E2E_TMP/before.ini" || fail "SIGTERM wrote the INI: $(changed_lines)"
pass "SIGTERM with Configure Button and its question open ends the bar and saves nothing"
