# qxbar-session with stand-in shells: restart, exit-and-run in a terminal, reboot, the end
# of the session, and which shell system.ini names.
source "$(dirname "$0")/lib.sh"

session="$(dirname "$0")/../../session/qxbar-session"
[[ -x $session ]] || fail "no qxbar-session script at $session"

log="$E2E_TMP/calls.log"
bin="$E2E_TMP/bin"
mkdir -p "$bin"
export PATH="$bin:$PATH"
unset QXBAR_SESSION QXBAR_SESSION_RUNFILE
# No display: the session starts no window manager, and never on the desktop of whoever runs the test.
unset DISPLAY

# recorder NAME: a program that appends "NAME [arg] [arg] ..." to the log.
recorder() {
  cat >"$bin/$1" <<SH
#!/bin/sh
{ printf '%s' "$1"; for a in "\$@"; do printf ' [%s]' "\$a"; done; printf '\n'; } >>"$log"
SH
  chmod +x "$bin/$1"
}

# A stand-in shell: records how it was started, then ends with the next status from
# $E2E_TMP/statuses (0 when none are left); for 12 it names a program in the run file.
cat >"$bin/fakeshell" <<SH
#!/bin/bash
echo "shell \$(basename "\$0") session=\${QXBAR_SESSION:-} runfile=\$([[ -n \${QXBAR_SESSION_RUNFILE:-} && -e \$QXBAR_SESSION_RUNFILE ]] && echo yes)" >>"$log"
status=\$(head -n 1 "$E2E_TMP/statuses" 2>/dev/null); sed -i 1d "$E2E_TMP/statuses" 2>/dev/null
[[ \$status == 12 && -f "$E2E_TMP/write-run" ]] &&
  printf '%s\0' "$bin/dosprog" 'one arg' '\$(touch $E2E_TMP/pwned)' >"\$QXBAR_SESSION_RUNFILE"
exit \${status:-0}
SH
chmod +x "$bin/fakeshell"
ln -sf fakeshell "$bin/qxbar"
recorder dosprog
recorder reboot
cat >"$bin/term" <<SH
#!/bin/sh
echo "terminal \$1" >>"$log"; shift; exec "\$@"
SH
chmod +x "$bin/term"
export QXBAR_TERMINAL="$bin/term" QXBAR_REBOOT_COMMAND="$bin/reboot now"

# run_session STATUSES...: runs the session; the shell ends with these statuses in turn.
run_session() {
  : >"$log"
  printf '%s\n' "$@" >"$E2E_TMP/statuses"
  timeout 30 "$session" 2>"$E2E_TMP/session.err" || fail "qxbar-session failed or hung"
}

expect_log() { # expected lines on stdin
  local expected
  expected=$(cat)
  [[ $(cat "$log") == "$expected" ]] || fail "calls were:
$(cat "$log")
expected:
$expected"
}

write_system_ini() { printf '%s\r\n' "$@" >"$QXBAR_WINDOWS_DIR/system.ini"; }

write_system_ini "[boot]" "shell=$bin/fakeshell"
touch "$E2E_TMP/write-run"
run_session 10 12 0
expect_log <<EXP
shell fakeshell session=1 runfile=yes
shell fakeshell session=1 runfile=yes
terminal -e
dosprog [one arg] [\$(touch $E2E_TMP/pwned)]
shell fakeshell session=1 runfile=yes
EXP
[[ -e $E2E_TMP/pwned ]] && fail "a parameter was run through a shell"
pass "restart, exit-and-run in a terminal with literal parameters, end"

run_session 11
expect_log <<EXP
shell fakeshell session=1 runfile=yes
reboot [now]
EXP
pass "reboot runs the reboot command and ends"

rm -f "$E2E_TMP/write-run"
run_session 12 1 10
expect_log <<EXP
shell fakeshell session=1 runfile=yes
shell fakeshell session=1 runfile=yes
EXP
grep -q "status 1" "$E2E_TMP/session.err" || fail "a failing shell was not reported"
pass "exit-and-run without a program restarts the shell; any other status ends"

# The [boot] section the way the profile functions read it.
write_system_ini "; shell=$bin/reboot" "[Other]" "shell=$bin/reboot" "[ BOOT ]" \
  "; shell=$bin/reboot" "  SHELL  =  \"$bin/qxbar\"  " "shell=$bin/reboot" "[boot]" "shell=$bin/reboot"
run_session 0
expect_log <<<"shell qxbar session=1 runfile=yes"
pass "shell= found in any case, quoted, first one only"

for case in missing absent unrunnable; do
  case $case in
    missing) rm -f "$QXBAR_WINDOWS_DIR/system.ini" ;;
    absent) write_system_ini "[boot]" "user.exe=user.exe" ;;
    unrunnable) write_system_ini "[boot]" "shell=progman.exe" ;;
  esac
  run_session 0
  expect_log <<<"shell qxbar session=1 runfile=yes"
done
grep -q 'progman.exe' "$E2E_TMP/session.err" || fail "an unrunnable shell was not reported"
pass "without a runnable shell= the bar is the shell"

# The default Windows directory follows XDG_CONFIG_HOME.
unset QXBAR_WINDOWS_DIR
mkdir -p "$XDG_CONFIG_HOME/qxbar/windows"
printf '[boot]\nshell=%s\n' "$bin/fakeshell" >"$XDG_CONFIG_HOME/qxbar/windows/system.ini"
run_session 0
expect_log <<<"shell fakeshell session=1 runfile=yes"
pass "system.ini in the default Windows directory"
