#!/usr/bin/env bash
# A document whose default application runs its file through a shell (Exec=sh -c "cat %f"):
# opened by a click and by a path typed into Select File To Run, the application gets the
# name as one word and nothing in the name runs, whatever it holds.
source "$(dirname "$0")/lib.sh"

start_x 1024 768
start_wm

REC="$QXBAR_TEST_BIN_DIR/recorder"
export QXBAR_RECORD="$E2E_TMP/records.jsonl"
: >"$QXBAR_RECORD"

# The type and its default application, in this test's XDG directories only.
mkdir -p "$E2E_TMP/sysdata" "$XDG_DATA_HOME/mime/packages" "$XDG_DATA_HOME/applications"
ln -s /usr/share/mime "$E2E_TMP/sysdata/mime"
export XDG_DATA_DIRS="$E2E_TMP/sysdata" XDG_CONFIG_DIRS="$E2E_TMP/sysconfig"
cat >"$XDG_DATA_HOME/mime/packages/qxfield.xml" <<'XML'
<?xml version="1.0"?>
<mime-info xmlns="http://www.freedesktop.org/standards/shared-mime-info">
  <mime-type type="application/x-qxbar-field"><comment>test</comment><glob pattern="*.qxfield"/></mime-type>
</mime-info>
XML
update-mime-database "$XDG_DATA_HOME/mime" || fail "update-mime-database failed"
cat >"$XDG_DATA_HOME/applications/qxbar-shell-cat.desktop" <<DESKTOP
[Desktop Entry]
Type=Application
Name=Shell Cat
Exec=sh -c "cat %f > /dev/null && '$REC' --opened %f"
MimeType=application/x-qxbar-field;
DESKTOP
printf '[Default Applications]\napplication/x-qxbar-field=qxbar-shell-cat.desktop\n' \
  >"$XDG_CONFIG_HOME/mimeapps.list"

docs="$E2E_TMP/docs"
mkdir -p "$docs"
clicked='x;id>pwned;.qxfield'
typed="it's \"a\" \`touch pwned-tick\` \$(touch pwned-dollar);id>pwned-typed;.qxfield"
printf 'one\n' >"$docs/$clicked"
printf 'two\n' >"$docs/$typed"

ini="$E2E_TMP/bar.ini"
write_ini "$ini" <<INI
[Options]
Num_Buttons=3
Button_Size=32
Location=1
Use_HotKey=NO
[Button_01]
Left=Doc,$clicked,$docs,NORMAL
[Button_02]
Left=SELECT PROGRAM
INI

start_bar /I "$ini"
wait_bar
read -r BX BY _ _ <<<"$(geometry "$BAR_WIN")"
window_named() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1; }
records() { wc -l <"$QXBAR_RECORD"; }
# Whatever ran from a name left a file named pwned... somewhere the test owns.
ran_from_name() { find "$E2E_TMP" -name 'pwned*' 2>/dev/null | head -n 1; }

# check_opened N PATH: the Nth record is the application given PATH as one argument.
check_opened() {
  sed -n "$1p" "$QXBAR_RECORD" | python3 -c '
import json, sys
record = json.loads(sys.stdin.read())
assert record["argv"][1:] == ["--opened", sys.argv[1]], record["argv"]' "$2" ||
    fail "the application was not given the name as one word: $(sed -n "$1p" "$QXBAR_RECORD")"
}

xdotool mousemove $((BX + 32 * 1 + 16)) $((BY + 16)) click 1
# A name that ran a command leaves its file before (or instead of) the application's record.
wait_until 10 '(( $(records) >= 1 ))' || true
[[ -z $(ran_from_name) ]] || fail "a click ran a command from the name: $(ran_from_name)"
(( $(records) >= 1 )) || { cat "$E2E_TMP/bar.out" >&2; fail "the document was not opened"; }
check_opened 1 "$docs/$clicked"
pass "a click opens x;id>pwned;.qxfield through sh -c and runs nothing from its name"

xdotool mousemove $((BX + 32 * 2 + 16)) $((BY + 16)) click 1
wait_until 10 '[[ -n $(window_named "Select File To Run") ]]' || fail "no Select File To Run window"
SELECTOR=$(window_named "Select File To Run")
xdotool windowactivate --sync "$SELECTOR" 2>/dev/null || xdotool windowfocus --sync "$SELECTOR"
xdotool type --delay 5 "$docs/$typed"
xdotool key Return
wait_until 10 '(( $(records) >= 2 ))' || true
[[ -z $(ran_from_name) ]] || fail "a typed path ran a command from the name: $(ran_from_name)"
(( $(records) >= 2 )) || { cat "$E2E_TMP/bar.out" >&2; fail "the typed document was not opened"; }
check_opened 2 "$docs/$typed"
pass "a path typed into Select File To Run opens through sh -c and runs nothing from its name"

kill -0 "$BAR_PID" || fail "the bar ended"
