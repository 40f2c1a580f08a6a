# A new user's first contact: --help and --version, an INI path with blanks that every
# restart keeps, tooltips while another window has the focus, F1, one bar per display.
source "$(dirname "$0")/lib.sh"
source_dir=$(cd "$QXBAR_SHARE/../.." && pwd)

# ---- the command line, without any display ----
help=$(env -u DISPLAY "$QXBAR" --help) || fail "--help failed"
[[ $help == Usage:\ qxbar* && $help == *"/I INI-FILE"* ]] || fail "--help: no usage: $help"
version=$(env -u DISPLAY "$QXBAR" --version) || fail "--version failed"
[[ $version =~ ^qxbar\ [0-9]+\.[0-9]+ ]] || fail "--version says: $version"
# Every variable the program reads is named in --help and in qxbar(1).
read_vars=$( (grep -rhoE '"QXBAR_[A-Z_]+"' "$source_dir/bar"
              grep -rhoE '(qgetenv|qEnvironmentVariable[A-Za-z]*)\("[A-Z_]+"' "$source_dir/bar" |
                sed 's/.*("/"/') | tr -d '"' | grep -vx 'QT_QPA_PLATFORM' | sort -u)
[[ -n $read_vars ]] || fail "found no variables in the source"
manual=$(MANWIDTH=200 man -l "$source_dir/docs/qxbar.1" 2>/dev/null)
for var in $read_vars; do
  grep -qw -- "$var" <<<"$help" || fail "--help does not name $var"
  grep -qw -- "$var" <<<"$manual" || fail "qxbar(1) does not name $var"
done
pass "--help, --version; $(wc -w <<<"$read_vars") variables named in --help and qxbar(1)"

# ---- an INI file whose path holds blanks ----
start_x 1024 768
start_wm
mkdir -p "$E2E_TMP/dir x"
ini="$E2E_TMP/dir x/b.ini"
write_ini "$ini" <<INI
[Options]
Num_Buttons=5
Location=1
Use_HotKey=NO
Confirm_Bar_Restart=NO
Confirm_Win_Restart=NO
[Button_01]
Left=Terminal,xterm,,NORMAL
Shift-Left=XTerm,xterm -e top,,NORMAL
[Button_02]
Left=RESTART QXBAR
[Button_03]
Left=RESTART WINDOWS
INI
# What a path cut at its first blank would name instead.
write_ini "$E2E_TMP/dir" <<INI
[Options]
Num_Buttons=2
Location=3
INI
# The default restart: a new bar in this one's place (the other commands stay "false").
unset QXBAR_RESTART_COMMAND
expect="0 0 162 34"  # five 32-pixel buttons at the top

start_bar /I "$ini"
wait_bar
wait_until 10 '[[ "$(geometry "$BAR_WIN")" == "$expect" ]]' ||
  fail "/I with blanks: bar at $(geometry "$BAR_WIN")"
pass "/I with a blank in the path loads that file"

# ---- one display, one bar: unix:N.0 is the same display as :N ----
first=$BAR_PID
timeout 20 env DISPLAY="unix$DISPLAY.0" "$QXBAR" >/dev/null 2>&1 ||
  fail "a second bar on unix$DISPLAY.0 did not end by itself"
kill -0 "$first" || fail "the first bar ended"
pass "a second bar on unix$DISPLAY.0 ends at once"

# ---- tooltips while another window has the focus ----
"$QXBAR_TEST_BIN_DIR/xclient_window" --title qx-other &
E2E_PIDS+=($!)
wait_until 10 '[[ -n $(xdotool search --name "^qx-other$") ]]' || fail "no other window"
other=$(xdotool search --name "^qx-other$" | head -n 1)
xdotool windowactivate --sync "$other" >/dev/null 2>&1 || true
wait_until 10 '[[ $(xdotool getactivewindow) == "$other" ]]' || fail "the other window has no focus"

tooltip() {
  local w
  for w in $(xwininfo -root -children | awk '/^ +0x/{print $1}'); do
    xwininfo -id "$w" 2>/dev/null | grep -q 'IsViewable' || continue
    xprop -id "$w" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q TOOLTIP && { echo "$w"; return; }
  done
}
# Entering a window is a crossing, not a motion, and Qt may take a quick motion after it
# for part of the crossing: the pointer moves again inside until the tooltip shows (each
# motion restarts Qt's wake-up delay, so never faster than that).
hover() {
  local try
  xdotool mousemove --sync "$1" "$2"
  for try in 1 2 3 4 5; do
    xdotool mousemove --sync "$(($1 + try))" "$(($2 + try))"
    wait_until 2 '[[ -n $(tooltip) ]]' && return 0
  done
  return 1
}
hover 44 12 || fail "hovering button 1 showed no tooltip"
tip=$(tooltip)
read -r tx ty tw th < <(geometry "$tip")
((tx >= 32 && ty >= 16)) || fail "the tooltip is not at the pointer: $tx $ty"
colours=$(import -window "$tip" -format %k info: 2>/dev/null)
((colours > 2)) || fail "the tooltip shows no text ($colours colours)"
[[ $(xdotool getactivewindow) == "$other" ]] || fail "the tooltip took the focus"
# Button 2 has one action: the tooltip follows with one line.
xdotool mousemove --sync 76 12 mousemove --sync 80 16
wait_until 10 'read -r _ _ _ h < <(geometry "$(tooltip)"); ((h > 0 && h < th))' ||
  fail "button 2's tooltip is not one line shorter than button 1's ($th)"
xdotool mousemove 600 400
wait_until 10 '[[ -z $(tooltip) ]]' || fail "the tooltip stayed"
pass "hovering shows each button's actions while another window has the focus"

# ---- F1 opens the help ----
xdotool windowactivate --sync "$BAR_WIN" >/dev/null 2>&1 || xdotool windowfocus "$BAR_WIN"
wait_until 10 '[[ $(xdotool getwindowfocus) == "$BAR_WIN" ]]' || fail "the bar has no focus"
xdotool key F1
wait_until 10 '[[ -n $(xdotool search --onlyvisible --name "^QXBar Help$") ]]' ||
  fail "F1 opened no help window"
pass "F1 on the bar opens the help"

# ---- RESTART QXBAR and RESTART WINDOWS keep the file, as one argument ----
new_instance() {
  local old=$1 pid
  wait_until 10 "! kill -0 $old" || fail "the old bar did not end"
  wait_until 10 "pgrep -f -- '/I $ini' | grep -vx $old" || fail "no new bar"
  pid=$(pgrep -f -- "/I $ini" | grep -vx "$old" | head -n 1)
  E2E_PIDS+=("$pid")
  mapfile -d '' -t argv <"/proc/$pid/cmdline"
  ((${#argv[@]} == 3)) && [[ ${argv[1]} == /I && ${argv[2]} == "$ini" ]] ||
    fail "the new bar's arguments: $(printf '[%s]' "${argv[@]}")"
  NEW_PID=$pid
}
xdotool mousemove 80 16 click 1
new_instance "$first"
wait_bar
wait_until 10 '[[ "$(geometry "$(bar_window)")" == "$expect" ]]' ||
  fail "after RESTART QXBAR: bar at $(geometry "$(bar_window)")"
pass "RESTART QXBAR keeps the path as one argument"

second=$NEW_PID
xdotool mousemove 112 16 click 1
new_instance "$second"
wait_bar
wait_until 10 '[[ "$(geometry "$(bar_window)")" == "$expect" ]]' ||
  fail "after RESTART WINDOWS: bar at $(geometry "$(bar_window)")"
pass "RESTART WINDOWS keeps the path as one argument"
