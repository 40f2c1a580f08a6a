# Launchers dragged onto the real bar over XDND, as a file manager drags them: on the free space
# or button 0 they become buttons (run only when clicked), on a button the files go to its
# program, and a drop that cannot be stored says why and changes nothing.
source "$(dirname "$0")/lib.sh"

start_x 1024 768
start_wm

REC="$QXBAR_TEST_BIN_DIR/recorder"
DROP="$QXBAR_TEST_BIN_DIR/xdnd_drop"
export QXBAR_RECORD="$E2E_TMP/records.jsonl"
: >"$QXBAR_RECORD"
red="$E2E_TMP/red.png"
convert -size 32x32 xc:'#ff0000' "$red"
work="$E2E_TMP/work dir"
mkdir -p "$work"
apps="$XDG_DATA_HOME/applications"
mkdir -p "$apps"
ini="$E2E_TMP/drop.ini"
{
  printf '[Options]\nNum_Buttons=3\nButton_Size=32\nLocation=1\nUse_HotKey=NO\n'
  printf '[Button_01]\nLeft=One,%s b1,,NORMAL\n' "$REC"
  printf '[Button_02]\nLeft=Two,%s b2,,NORMAL\n' "$REC"
} | write_ini "$ini"

cat >"$apps/recorded-tool.desktop" <<DESKTOP
[Desktop Entry]
Type=Application
Name=Recorded Tool
Exec=$REC from-entry %F
Path=$work
Icon=$red
DESKTOP
cat >"$apps/hostile.desktop" <<DESKTOP
[Desktop Entry]
Type=Application
Name=Hostile
Exec=/bin/sh -c "touch $E2E_TMP/pwned"
DESKTOP
cat >"$apps/broken.desktop" <<DESKTOP
[Desktop Entry]
Type=Application
Name=Broken
Exec=/nowhere/frobnicate
DESKTOP

records() { wc -l <"$QXBAR_RECORD"; }
ini_value() { sed -n "/^\\[$1\\]/,/^\\[/s/^$2=\\(.*\\)\\r\$/\\1/p" "$ini"; }
uri() { printf 'file://%s' "$(python3 -c 'import sys, urllib.parse; print(urllib.parse.quote(sys.argv[1]))' "$1")"; }
# drop X Y URI...: a drag from elsewhere dropped at (X, Y) of the screen.
drop() { local x=$1 y=$2; shift 2; "$DROP" "$BAR_WIN" "$x" "$y" "$@" || fail "the drop at $x,$y was not taken"; }

start_bar /I "$ini"
wait_bar
wait_until 5 '[[ "$(geometry "$BAR_WIN")" == "0 0 98 34" ]]' || fail "bar at $(geometry "$BAR_WIN")"

# ---- on the free space (the frame below button 2): a new button, nothing run ----
drop 80 33 "$(uri "$apps/recorded-tool.desktop")"
wait_until 5 '[[ $(ini_value Options Num_Buttons) == 4 ]]' || fail "no button added: $(tail -n 3 "$E2E_TMP/bar.out")"
[[ $(ini_value Button_03 Left) == "Recorded Tool,$REC from-entry,$work,NORMAL" ]] ||
  fail "the new button holds '$(ini_value Button_03 Left)'"
[[ $(ini_value Button_03 Icon) == "$red,0" ]] || fail "the new button's icon is '$(ini_value Button_03 Icon)'"
wait_until 5 '[[ "$(geometry "$BAR_WIN")" == "0 0 130 34" ]]' || fail "the bar did not grow: $(geometry "$BAR_WIN")"
wait_until 5 '[[ $(pixel 112 16) == "255,0,0" ]]' || fail "the new button does not show the entry's icon"
(( $(records) == 0 )) || fail "the drop ran something"
pass "a launcher dropped on the free space adds a button and runs nothing"

xdotool mousemove 112 16 click 1
wait_until 10 '(( $(records) == 1 ))' || fail "the new button ran nothing"
grep -q "\"argv\":\[\"$REC\",\"from-entry\"\]" "$QXBAR_RECORD" || fail "the new button ran: $(cat "$QXBAR_RECORD")"
grep -q "\"cwd\":\"$work\"" "$QXBAR_RECORD" || fail "not started in the entry's Path: $(cat "$QXBAR_RECORD")"
pass "the new button runs the entry's program in its directory"

# ---- on button 0: a hostile Exec is stored, never run ----
drop 16 16 "$(uri "$apps/hostile.desktop")"
wait_until 5 '[[ $(ini_value Options Num_Buttons) == 5 ]]' || fail "the drop on button 0 added nothing"
[[ $(ini_value Button_04 Left) == "Hostile,/bin/sh -c \"touch $E2E_TMP/pwned\",,NORMAL" ]] ||
  fail "button 4 holds '$(ini_value Button_04 Left)'"
sleep 0.5
[[ ! -e $E2E_TMP/pwned ]] || fail "the dropped entry's command ran"
pass "a hostile Exec dropped on button 0 is stored, not run"

# ---- on a button: the file goes to its program, as before ----
drop 48 16 "$(uri "$apps/broken.desktop")"
wait_until 10 '(( $(records) == 2 ))' || fail "button 1 ran nothing for the drop"
tail -n 1 "$QXBAR_RECORD" | grep -q "\"argv\":\[\"$REC\",\"b1\",\"$apps/broken.desktop\"\]" ||
  fail "button 1 ran: $(tail -n 1 "$QXBAR_RECORD")"
pass "a file dropped on a button still goes to its program"

# ---- what cannot be stored: said, nothing changed ----
saved=$(md5sum <"$ini")
# refused WHAT WHY URI...: the drop is refused with WHY on stderr.
refused() {
  local what=$1 why=$2; shift 2
  drop 80 33 "$@"
  wait_until 5 "grep -qF 'qxbar: drop: ' '$E2E_TMP/bar.out' && grep 'qxbar: drop: ' '$E2E_TMP/bar.out' | tail -n 1 | grep -qF '$why'" ||
    fail "$what: not said why: $(tail -n 2 "$E2E_TMP/bar.out")"
  pass "a drop of $what says why"
}
refused "a broken entry" "its program /nowhere/frobnicate is not installed" "$(uri "$apps/broken.desktop")"
refused "a folder" "it is a folder" "$(uri "$work")"
refused "a picture" "it is no launcher" "$(uri "$red")"
many=()
tool=$(uri "$apps/recorded-tool.desktop")
for i in $(seq 1000); do many+=("$tool"); done
refused "1000 files" "1000 files were dropped, but the bar has room for" "${many[@]}"
[[ $(md5sum <"$ini") == "$saved" ]] || fail "a refused drop changed the file"
(( $(records) == 2 )) || fail "a refused drop ran something"
kill -0 "$BAR_PID" || fail "the bar ended"
pass "refused drops leave the file as it was and run nothing"

# ---- while Configure Button is open: the drop is kept when the dialog saves over it ----
setup_window() { xdotool search --all --onlyvisible --name "^Configure Button\$" 2>/dev/null | head -n 1; }
xdotool mousemove 48 16 keydown ctrl click 1 keyup ctrl
wait_until 10 '[[ -n $(setup_window) ]]' || fail "Configure Button did not open"
drop 80 33 "$(uri "$apps/recorded-tool.desktop")"
wait_until 5 '[[ $(ini_value Options Num_Buttons) == 6 ]]' || fail "the drop with the dialog open added nothing"
timeout 10 xdotool windowactivate --sync "$(setup_window)" 2>/dev/null || true
wait_until 10 '[[ $(xdotool getwindowfocus) == $(setup_window) ]]' || fail "the dialog has no focus"
sleep 0.3
xdotool key Return
wait_until 10 '[[ -z $(setup_window) ]]' || fail "OK did not close the dialog"
sleep 0.5
[[ $(ini_value Options Num_Buttons) == 6 ]] || fail "OK in the dialog took the dropped button away"
[[ $(ini_value Button_05 Left) == "Recorded Tool,$REC from-entry,$work,NORMAL" ]] ||
  fail "after OK button 5 holds '$(ini_value Button_05 Left)'"
pass "a launcher dropped while Configure Button is open stays after its OK"

# ---- two launchers at once: a button each, in their order, in one write ----
watch_writes "$ini"
drop 16 16 "$(uri "$apps/hostile.desktop")" "$(uri "$apps/recorded-tool.desktop")"
wait_until 5 '[[ $(ini_value Options Num_Buttons) == 8 ]]' || fail "the drop of two added $(ini_value Options Num_Buttons)"
sleep 0.5
writes=$(writes_seen)
((writes == 1)) || fail "the drop of two was written $writes times"
[[ $(ini_value Button_06 Left) == Hostile,* && $(ini_value Button_07 Left) == "Recorded Tool,"* ]] ||
  fail "the two new buttons hold '$(ini_value Button_06 Left)' and '$(ini_value Button_07 Left)'"
pass "two launchers dropped together become two buttons in one write"

# ---- after the bar moved to another edge: a drop still lands where the pointer is ----
xdotool windowactivate --sync "$BAR_WIN" >/dev/null 2>&1 || true
xdotool key ctrl+p
wait_until 10 '[[ $(geometry "$BAR_WIN") == "990 0 34 "* ]]' || fail "Ctrl+P did not move the bar right: $(geometry "$BAR_WIN")"
before=$(records)
drop 1007 48 "$(uri "$red")"
wait_until 10 '(( $(records) == before + 1 ))' || fail "the drop on button 1 of the moved bar ran nothing: $(tail -n 2 "$E2E_TMP/bar.out")"
tail -n 1 "$QXBAR_RECORD" | grep -q "\"argv\":\[\"$REC\",\"b1\",\"$red\"\]" || fail "the moved bar's drop ran: $(tail -n 1 "$QXBAR_RECORD")"
pass "a drop on the moved bar goes to the button under the pointer"
