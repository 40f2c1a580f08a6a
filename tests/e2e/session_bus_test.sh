# Without a session bus the bar autolaunches none (no dbus-launch, no dbus-daemon for the
# display), and the programs it starts see the bus address exactly as the bar was given it.
source "$(dirname "$0")/lib.sh"

start_x 1024 768
start_wm

REC="$QXBAR_TEST_BIN_DIR/recorder"
export QXBAR_RECORD="$E2E_TMP/records.jsonl" QXBAR_RECORD_ENV=DBUS_SESSION_BUS_ADDRESS
# A dbus-launch first on PATH that only notes that it ran.
mkdir -p "$E2E_TMP/bin"
printf '#!/bin/sh\necho "$@" >>"%s"\nexit 1\n' "$E2E_TMP/dbus-launch.log" >"$E2E_TMP/bin/dbus-launch"
chmod +x "$E2E_TMP/bin/dbus-launch"
export PATH="$E2E_TMP/bin:$PATH"
ini="$E2E_TMP/bus.ini"
printf '[Options]\nNum_Buttons=2\nButton_Size=32\nLocation=1\nUse_HotKey=NO\n[Button_01]\nLeft=Rec,%s,,NORMAL\n' \
  "$REC" | write_ini "$ini"

# run_once ADDRESS EXPECTED: ADDRESS "-" starts the bar without the variable; EXPECTED is
# the recorder's JSON for the variable in the started program.
run_once() {
  local address=$1 expected=$2
  : >"$QXBAR_RECORD"
  rm -f "$E2E_TMP/dbus-launch.log"
  if [[ $address == - ]]; then
    start_bar /I "$ini"
  else
    DBUS_SESSION_BUS_ADDRESS=$address start_bar /I "$ini"
  fi
  wait_bar
  xdotool mousemove 48 16 click 1
  wait_until 10 '[[ -s $QXBAR_RECORD ]]' || fail "bus $address: the button started nothing"
  grep -qF "\"DBUS_SESSION_BUS_ADDRESS\":$expected" "$QXBAR_RECORD" ||
    fail "bus $address: the program saw $(grep -o '"DBUS_SESSION_BUS_ADDRESS":[^,}]*' "$QXBAR_RECORD")"
  [[ ! -e $E2E_TMP/dbus-launch.log ]] || fail "bus $address: dbus-launch ran: $(cat "$E2E_TMP/dbus-launch.log")"
  kill "$BAR_PID"
  wait "$BAR_PID" 2>/dev/null || true
  wait_until 10 '[[ -z $(bar_window) ]]' || fail "bus $address: the bar did not end"
  pass "bus $address"
}

run_once - null
# A bus that is named but not there: nothing is autolaunched either, and the name goes on.
run_once "unix:path=$E2E_TMP/no-bus" "\"unix:path=$E2E_TMP/no-bus\""
