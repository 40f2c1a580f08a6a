# qxbar-session on a bare X server starts a window manager, so the first program the shell
# starts gets a frame: QXBAR_WINDOW_MANAGER, else x-window-manager or a known one; none
# when one runs already or the setting is empty; a name that cannot run is said.
source "$(dirname "$0")/lib.sh"

session="$(dirname "$0")/../../session/qxbar-session"
# Under CI scripts/install-deps has installed it: a missing one is a fault, not a skip.
if ! command -v openbox >/dev/null; then
  [[ ${CI:-} == true ]] && { echo "FAIL: openbox is not installed (scripts/install-deps installs it)" >&2; exit 1; }
  echo "skip: openbox is not installed"
  exit 0
fi
start_x 800 600
unset QXBAR_SESSION QXBAR_SESSION_RUNFILE QXBAR_WINDOW_MANAGER
bin="$E2E_TMP/bin"
mkdir -p "$bin"
# x-window-manager and the known managers are found on this PATH only: openbox alone.
ln -s "$(command -v openbox)" "$bin/openbox"
for tool in xprop xdotool xwininfo xterm bash sh sed seq sleep mktemp rm cat kill head grep \
            basename dirname awk timeout; do
  [[ -e $bin/$tool ]] || ln -s "$(command -v $tool)" "$bin/$tool"
done

# The shell: an xterm, and whether its window got a frame (a parent other than the root).
cat >"$bin/shell" <<SH
#!$(command -v bash)
xterm -title framed &
term=\$!
for _ in \$(seq 100); do
  id=\$(xdotool search --onlyvisible --name '^framed\$' | head -n 1)
  [ -n "\$id" ] && break
  sleep 0.1
done
parent=\$(xwininfo -children -id "\$id" | sed -n 's/.*Parent window id: \\(0x[0-9a-f]*\\).*/\\1/p')
root=\$(xwininfo -root | sed -n 's/.*Window id: \\(0x[0-9a-f]*\\).*/\\1/p')
if [ -n "\$id" ] && [ "\$parent" != "\$root" ]; then echo framed; else echo "frameless \$id"; fi >"$E2E_TMP/frame"
kill \$term
SH
chmod +x "$bin/shell"
printf '[boot]\r\nshell=%s\r\n' "$bin/shell" >"$QXBAR_WINDOWS_DIR/system.ini"
cat >"$bin/my-wm" <<SH
#!$(command -v bash)
echo "my-wm \$*" >"$E2E_TMP/my-wm"
exec openbox "\$@"
SH
chmod +x "$bin/my-wm"
system_path=$PATH
export PATH="$bin"

wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' &&
  xprop -id "$(xprop -root _NET_SUPPORTING_WM_CHECK | sed 's/.*# //')" >/dev/null 2>&1; }

# run_session: the session with the shell above; its messages in session.err.
run_session() {
  rm -f "$E2E_TMP/frame"
  timeout 60 "$session" 2>"$E2E_TMP/session.err" || fail "qxbar-session failed or hung: $(cat "$E2E_TMP/session.err")"
  [[ -f $E2E_TMP/frame ]] || fail "the shell did not run: $(cat "$E2E_TMP/session.err")"
}

# Nothing named: x-window-manager is missing here, so the first known one, openbox.
run_session
[[ $(cat "$E2E_TMP/frame") == framed ]] || fail "no frame without a setting: $(cat "$E2E_TMP/frame") $(cat "$E2E_TMP/session.err")"
wait_until 10 '! wm_running' || fail "the window manager outlived the session"
pass "a bare server gets a known window manager, ended with the session"

# The user's manager, given with arguments; x-window-manager before the known ones.
QXBAR_WINDOW_MANAGER="my-wm --sm-disable" run_session
[[ $(cat "$E2E_TMP/frame") == framed && $(cat "$E2E_TMP/my-wm") == "my-wm --sm-disable" ]] ||
  fail "QXBAR_WINDOW_MANAGER: $(cat "$E2E_TMP/frame" "$E2E_TMP/my-wm")"
rm -f "$E2E_TMP/my-wm"
PATH=$system_path ln -s my-wm "$bin/x-window-manager"
run_session
[[ -f $E2E_TMP/my-wm ]] || fail "x-window-manager was not the default"
pass "QXBAR_WINDOW_MANAGER, then x-window-manager"

# Garbage and a manager that fails at once: said, and the next one starts.
for bad in "no-such-wm" '$(touch pwned) ;' "false"; do
  QXBAR_WINDOW_MANAGER=$bad run_session
  [[ $(cat "$E2E_TMP/frame") == framed ]] || fail "QXBAR_WINDOW_MANAGER=$bad: no frame"
  grep -qF "\"$bad\" (QXBAR_WINDOW_MANAGER)" "$E2E_TMP/session.err" ||
    fail "QXBAR_WINDOW_MANAGER=$bad not said: $(cat "$E2E_TMP/session.err")"
done
[[ ! -e $PWD/pwned ]] || fail "a setting was run through a shell"
pass "a window manager that cannot run is said, and the default starts"

# Set empty: none. One running already: none more.
rm -f "$E2E_TMP/my-wm"
QXBAR_WINDOW_MANAGER='' run_session
[[ $(cat "$E2E_TMP/frame") == frameless* && ! -e $E2E_TMP/my-wm ]] || fail "an empty setting started a manager"
openbox --sm-disable >/dev/null 2>&1 &
E2E_PIDS+=($!)
wait_until 10 wm_running || fail "openbox did not start"
run_session
[[ ! -e $E2E_TMP/my-wm ]] || fail "a second window manager was started"
wm_running || fail "the session ended the window manager it did not start"
pass "no window manager when the setting is empty or one runs"
