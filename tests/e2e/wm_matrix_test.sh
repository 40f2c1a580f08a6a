# The bar as a panel under each common window manager, one row of the table per manager,
# each in its own process on its own X server: all eight locations by Ctrl+P and by command
# word, at the computed geometry, viewable, with its strut and the work area it leaves,
# out of task bars and pagers, on all desktops; a maximised xterm stops at a docked bar;
# keys reach the bar after a click; Alt+M and MINIMIZE minimise it and the hot key brings it back.
set -euo pipefail

# name | how to start it | what it does, any of: "strut" when it keeps other windows off struts,
# "panel" when it shows a panel of its own that takes room off the screen, "iconify" when it
# iconifies the docked bar on request, "tiles" when it tiles new windows (and keeps them off
# dock windows only)
WM_TABLE=(
  "openbox|openbox --sm-disable|strut iconify"
  "xfwm4|xfwm4 --compositor=off --sm-client-disable|strut iconify"
  # icewm keeps a dock window on screen whatever is asked of it.
  "icewm|icewm|strut panel"
  "fluxbox|fluxbox|strut panel iconify"
  # i3 keeps no window off a floating window's strut; its own docks span the whole output.
  # It runs with its own bar, i3bar, at the bottom, which the bar keeps clear of. It has no
  # minimise at all. It tiles every new window: "tiles" checks that a tiled window keeps off
  # the bar docked at the top and at the bottom (where the bar's own dock goes outermost, below
  # i3bar).
  "i3|i3 -c \$E2E_TMP/i3.config|tiles"
)

if [[ -z ${WM_MATRIX_ROW:-} ]]; then
  # Under CI every row must run: a manager missing there is a broken image, not a pass.
  ci=0
  [[ ${CI:-} == true ]] && ci=1
  dir=$(mktemp -d "${TMPDIR:-/tmp}/qxbar-wm.XXXXXX")
  trap 'rm -rf "$dir"' EXIT
  pids=() names=() known=() skipped=()
  for row in "${WM_TABLE[@]}"; do
    name=${row%%|*}
    known+=("$name")
    # WM_MATRIX_ONLY=icewm runs one row.
    [[ -z ${WM_MATRIX_ONLY:-} || $WM_MATRIX_ONLY == "$name" ]] || continue
    if ! command -v "$name" >/dev/null; then
      echo "skip: $name is not installed (scripts/install-deps installs it)"
      skipped+=("$name")
      continue
    fi
    WM_MATRIX_ROW=$row bash "$0" >"$dir/$name.log" 2>&1 &
    pids+=($!) names+=("$name")
  done
  failed=0
  for i in "${!pids[@]}"; do
    if wait "${pids[$i]}"; then status=passed; else status=FAILED; failed=1; fi
    sed "s/^/[${names[$i]}] /" "$dir/${names[$i]}.log"
    echo "${names[$i]}: $status"
  done
  if ((${#pids[@]} == 0)); then
    echo "FAIL: no row ran (WM_MATRIX_ONLY=${WM_MATRIX_ONLY:-}; rows: ${known[*]})" >&2
    failed=1
  elif ((ci && ${#skipped[@]} > 0)); then
    echo "FAIL: CI=true and rows were skipped: ${skipped[*]}" >&2
    failed=1
  fi
  exit $failed
fi

source "$(dirname "$0")/lib.sh"
IFS='|' read -r WM WM_COMMAND WM_DOES <<<"$WM_MATRIX_ROW"
does() { [[ " $WM_DOES " == *" $1 "* ]]; }

start_x 1024 768
printf '# i3 config file (v4)\nfont pango:monospace 8\nbar {\n  position bottom\n}\n' >"$E2E_TMP/i3.config"
if [[ $WM == xfwm4 ]]; then
  # Its settings come over the session bus; without one it does not start.
  read -r bus bus_pid < <(dbus-daemon --session --fork --print-address=1 --print-pid=1 | paste -sd' ')
  E2E_PIDS+=("$bus_pid")
  export DBUS_SESSION_BUS_ADDRESS=$bus
fi
eval "$WM_COMMAND" >"$E2E_TMP/wm.log" 2>&1 &
E2E_PIDS+=($!)
wait_until 20 "xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'" || { cat "$E2E_TMP/wm.log" >&2; fail "$WM did not start"; }
unset DBUS_SESSION_BUS_ADDRESS

workarea() { xprop -root _NET_WORKAREA | sed -n 's/.*= \([0-9]*\), \([0-9]*\), \([0-9]*\), \([0-9]*\).*/\1 \2 \3 \4/p'; }
# The manager's own panel (icewm's task bar, fluxbox's toolbar) settles its work area first;
# on a busy machine it may show well after the manager.
if does panel; then
  wait_until 20 '[[ -n $(workarea) && $(workarea) != "0 0 1024 768" ]]' ||
    fail "$WM's own panel took no room: $(workarea)"
fi
last="" same=0
until ((same >= 10)); do
  now=$(workarea)
  if [[ $now == "$last" ]]; then same=$((same + 1)); else same=0 last=$now; fi
  ((SECONDS < 30)) || fail "the work area does not settle: $now"
  sleep 0.05
done
read -r ax ay aw ah <<<"${last:-0 0 1024 768}"
# Where a bar docked at the bottom ends: the work area's bottom, or under i3 the output's (the
# bar's own dock goes below i3bar).
bottom=$((ay + ah))
# i3 sets no work area: what its bar takes off the bottom is what the bar must leave.
I3BAR=""
if [[ $WM == i3 ]]; then
  wait_until 20 '[[ -n $(xdotool search --onlyvisible --class "^i3bar$") ]]' || fail "i3bar did not show"
  I3BAR=$(xdotool search --onlyvisible --class "^i3bar$" | head -n 1)
  read -r _ i3y _ _ <<<"$(geometry "$I3BAR")"
  ah=$((i3y - ay))
fi
echo "screen area before the bar: $ax $ay $aw $ah"

ini="$E2E_TMP/matrix.ini"
write_ini "$ini" <<INI
[Options]
Num_Buttons=4
Button_Size=32
Location=1
Justification=1
Use_HotKey=YES
FloatX=100
FloatY=50
[Button_01]
Left=MOVE QXBAR TOP
Right=MOVE QXBAR RIGHT
Middle=MOVE QXBAR BOTTOM
Shift-Left=MOVE QXBAR LEFT
Shift-Right=MOVE QXBAR FLOAT HORIZONTAL
Shift-Middle=MOVE QXBAR FLOAT VERTICAL
[Button_02]
Left=MOVE QXBAR FIXED HORIZONTAL
Right=MOVE QXBAR FIXED VERTICAL
Middle=MINIMIZE
INI

# expected LOCATION: "x y width height" of four 32-pixel buttons with 2-pixel margins.
expected() {
  case $1 in
  1) echo "$ax $ay 130 34" ;;
  2) echo "$((ax + aw - 34)) $ay 34 130" ;;
  3) echo "$ax $((bottom - 34)) 130 34" ;;
  4) echo "$ax $ay 34 130" ;;
  5) echo "100 50 148 36" ;;
  6) echo "100 50 36 148" ;;
  7) echo "100 50 132 36" ;;
  8) echo "100 50 36 132" ;;
  esac
}
# The first button's corner inside the bar, per location.
first_button() {
  case $1 in
  1 | 4) echo "0 0" ;; 2) echo "2 0" ;; 3) echo "0 2" ;; 5) echo "18 2" ;; 6) echo "2 18" ;; *) echo "2 2" ;;
  esac
}
# click_button LOCATION INDEX MOUSE [MODIFIER]: a click on button INDEX where the bar stands.
click_button() {
  local x y w h bx by
  read -r x y w h <<<"$(expected "$1")"
  read -r bx by <<<"$(first_button "$1")"
  if (($1 == 2 || $1 == 4 || $1 == 6 || $1 == 8)); then by=$((by + 32 * $2)); else bx=$((bx + 32 * $2)); fi
  xdotool mousemove $((x + bx + 16)) $((y + by + 16))
  [[ -z ${4:-} ]] || xdotool keydown "$4"
  xdotool click "$3"
  [[ -z ${4:-} ]] || xdotool keyup "$4"
}
strut_of() {
  local x y w h W=1024 H=768
  read -r x y w h <<<"$(expected "$1")"
  case $1 in
  1) echo "0, 0, $((y + h)), 0, 0, 0, 0, 0, $x, $((x + w - 1)), 0, 0" ;;
  2) echo "0, $((W - x)), 0, 0, 0, 0, $y, $((y + h - 1)), 0, 0, 0, 0" ;;
  3) echo "0, 0, 0, $((H - y)), 0, 0, 0, 0, 0, 0, $x, $((x + w - 1))" ;;
  4) echo "$((x + w)), 0, 0, 0, $y, $((y + h - 1)), 0, 0, 0, 0, 0, 0" ;;
  esac
}
workarea_with() {
  case $1 in
  1) echo "$ax $((ay + 34)) $aw $((ah - 34))" ;;
  2) echo "$ax $ay $((aw - 34)) $ah" ;;
  3) echo "$ax $ay $aw $((ah - 34))" ;;
  4) echo "$((ax + 34)) $ay $((aw - 34)) $ah" ;;
  *) echo "$ax $ay $aw $ah" ;;
  esac
}
viewable() { xwininfo -id "$BAR_WIN" | grep -q 'Map State: IsViewable'; }

# check LOCATION HOW: the bar there, as a panel.
check() {
  local loc=$1 how=$2 want strut
  want=$(expected "$loc")
  wait_until 5 '[[ "$(geometry "$BAR_WIN")" == "$want" ]]' ||
    fail "$how to $loc: bar at $(geometry "$BAR_WIN"), expected $want"
  viewable || fail "$how to $loc: not viewable"
  if ((loc <= 4)); then
    strut=$(strut_of "$loc")
    wait_until 5 'xprop -id "$BAR_WIN" _NET_WM_STRUT_PARTIAL | grep -q "= $strut\$"' ||
      fail "$how to $loc: $(xprop -id "$BAR_WIN" _NET_WM_STRUT_PARTIAL), expected $strut"
  else
    xprop -id "$BAR_WIN" _NET_WM_STRUT_PARTIAL | grep -Eq 'not found|= 0(, 0){11}$' ||
      fail "$how to $loc: a floating or fixed bar reserves $(xprop -id "$BAR_WIN" _NET_WM_STRUT_PARTIAL)"
  fi
  if does strut; then
    local area
    area=$(workarea_with "$loc")
    wait_until 5 '[[ "$(workarea)" == "$area" ]]' || fail "$how to $loc: work area $(workarea), expected $area"
  fi
  if [[ -n $I3BAR ]]; then
    local x y w h ix iy iw ih
    read -r x y w h <<<"$(geometry "$BAR_WIN")"
    read -r ix iy iw ih <<<"$(geometry "$I3BAR")"
    # i3 moves i3bar when the bar's own dock comes to its edge.
    apart() {
      read -r x y w h <<<"$(geometry "$BAR_WIN")"
      read -r ix iy iw ih <<<"$(geometry "$I3BAR")"
      ((x + w <= ix || ix + iw <= x || y + h <= iy || iy + ih <= y))
    }
    wait_until 5 apart || fail "$how to $loc: the bar at $x $y $w $h overlaps i3bar at $ix $iy $iw $ih"
  fi
  local state
  state=$(xprop -id "$BAR_WIN" _NET_WM_STATE)
  [[ $state == *_NET_WM_STATE_SKIP_TASKBAR* && $state == *_NET_WM_STATE_SKIP_PAGER* ]] ||
    fail "$how to $loc: in task bars or pagers: $state"
  [[ $(xprop -id "$BAR_WIN" _NET_WM_DESKTOP) == *4294967295* || $state == *_NET_WM_STATE_STICKY* ]] ||
    fail "$how to $loc: not on all desktops: $(xprop -id "$BAR_WIN" _NET_WM_DESKTOP) $state"
}

start_bar /I "$ini"
wait_bar
check 1 "start"
pass "$WM: the bar starts as a panel at the top"

# Ctrl+P after a click on the bar (button 3, which has no actions): the key reaches it
# without being given the focus.
loc=1
for _ in 1 2 3 4 5 6 7 8; do
  click_button "$loc" 3 1
  wait_until 5 '[[ $(xdotool getwindowfocus) == "$BAR_WIN" ]]' ||
    fail "a click on the bar at $loc left the focus with $(xdotool getwindowfocus)"
  xdotool key ctrl+p
  loc=$((loc % 8 + 1))
  check "$loc" "Ctrl+P"
done
pass "$WM: all eight locations by Ctrl+P after a click"

# Command words: button 1 and 2 carry the eight MOVE QXBAR words.
declare -A word_button=([1]="1 1" [2]="1 3" [3]="1 2" [4]="1 1 shift" [5]="1 3 shift" [6]="1 2 shift" [7]="2 1" [8]="2 3")
for target in 3 5 7 2 4 6 8 1; do
  read -r index mouse modifier <<<"${word_button[$target]}"
  click_button "$loc" "$index" "$mouse" "${modifier:-}"
  loc=$target
  check "$loc" "command word"
done
pass "$WM: all eight locations by command word"

if does strut; then
  xterm -title maxterm >/dev/null 2>&1 &
  E2E_PIDS+=($!)
  wait_until 10 '[[ -n $(xdotool search --onlyvisible --name "^maxterm$") ]]' || fail "xterm did not map"
  term=$(xdotool search --onlyvisible --name "^maxterm$" | head -n 1)
  wmctrl -i -r "$term" -b add,maximized_vert,maximized_horz
  wait_until 5 '[[ $(xprop -id "$term" _NET_WM_STATE) == *MAXIMIZED_VERT* ]]' ||
    fail "xterm not maximised: $(xprop -id "$term" _NET_WM_STATE)"
  read -r _ ty _ th <<<"$(geometry "$term")"
  ((ty >= ay + 34 && ty + th <= ay + ah)) || fail "maximised xterm at y $ty height $th covers the bar"
  viewable || fail "the bar is gone under the maximised xterm"
  pass "$WM: a maximised xterm stops at the docked bar"
  kill "${E2E_PIDS[-1]}"
fi

# A tiled window keeps off the bar docked at the top and at the bottom, and comes back to the
# edge the bar left.
if does tiles; then
  xterm -title tiled >/dev/null 2>&1 &
  E2E_PIDS+=($!)
  wait_until 10 '[[ -n $(xdotool search --onlyvisible --name "^tiled$") ]]' || fail "xterm did not map"
  term=$(xdotool search --onlyvisible --name "^tiled$" | head -n 1)
  # The xterm's frame, i3's title bar included: the window i3 put the xterm in.
  frame() {
    geometry "$(xwininfo -id "$term" -children | sed -n 's/^ *Parent window id: \(0x[0-9a-f]*\).*/\1/p')"
  }
  clear_of_bar() {
    local x y w h fx fy fw fh
    read -r x y w h <<<"$(geometry "$BAR_WIN")"
    read -r fx fy fw fh <<<"$(frame)"
    ((fy >= y + h || fy + fh <= y))
  }
  for target in 1 3 1; do
    [[ $target == 1 ]] && how="1 1" || how="1 2"
    read -r index mouse <<<"$how"
    click_button "$loc" "$index" "$mouse"
    loc=$target
    check "$loc" "tiled xterm"
    wait_until 5 clear_of_bar ||
      fail "at $loc the tiled xterm's frame at $(frame) is under the bar at $(geometry "$BAR_WIN")"
    # The tile reaches the edge the bar left (less i3bar's height at the bottom).
    read -r _ fy _ fh <<<"$(frame)"
    ((loc == 1 && fy + fh > bottom - 40 || loc == 3 && fy < ay + 40)) ||
      fail "at $loc the tiled xterm's frame at $(frame) leaves the other edge empty"
  done
  pass "$WM: a tiled xterm keeps off the bar docked at the top and at the bottom"
  kill "${E2E_PIDS[-1]}"
  wait_until 5 '[[ -z $(xdotool search --onlyvisible --name "^tiled$") ]]' || fail "xterm did not go"
fi

# Minimise by Alt+M and by the MINIMIZE word (button 2's middle click), each undone by the hot
# key. A manager that iconifies the bar shows it three ways. Where the manager keeps the docked
# bar (icewm, i3), the bar must stay whole where it stands: neither hidden by itself nor moved.
window_state() { echo "$(xprop -id "$BAR_WIN" WM_STATE | tr -s '\t\n' ' ') $(xprop -id "$BAR_WIN" _NET_WM_STATE)"; }
iconic() {
  local state
  state=$(window_state)
  [[ $state == *"window state: Iconic"* && $state == *_NET_WM_STATE_HIDDEN* ]] && ! viewable
}
shown() {
  local state
  state=$(window_state)
  [[ $state == *"window state: Normal"* && $state != *_NET_WM_STATE_HIDDEN* ]] && viewable
}
for how in Alt+M MINIMIZE; do
  if [[ $how == Alt+M ]]; then
    click_button 1 3 1
    wait_until 5 '[[ $(xdotool getwindowfocus) == "$BAR_WIN" ]]' ||
      fail "a click on the bar left the focus with $(xdotool getwindowfocus)"
    xdotool key alt+m
  else
    click_button 1 2 2
  fi
  if does iconify; then
    wait_until 5 iconic || fail "$how did not minimise the bar: $(window_state)"
    pass "$WM: $how minimises the bar"
  else
    sleep 1
    shown || fail "$how under $WM, which keeps the docked bar: $(window_state)"
    check 1 "$how"
    pass "$WM: $how leaves the bar in place, as $WM keeps a docked bar"
  fi
  xdotool key shift+Scroll_Lock
  wait_until 5 shown || fail "the hot key did not bring the bar back after $how: $(window_state)"
  check 1 "hot key"
  pass "$WM: the hot key brings the bar back after $how"
done
