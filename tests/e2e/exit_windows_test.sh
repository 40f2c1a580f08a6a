# Leaving the session on a real X server with a window manager: applications that close
# and one that refuses, driven by the session service's own tests in X mode.
source "$(dirname "$0")/lib.sh"

# Nothing here may end a real session, whatever the tests below do.
export QXBAR_EXIT_COMMAND=false QXBAR_RESTART_COMMAND=false QXBAR_REBOOT_COMMAND=false \
       QXBAR_EXITRUN_COMMAND=false
unset QXBAR_SESSION QXBAR_SESSION_RUNFILE XDG_SESSION_ID

start_x 1024 768
start_wm
# openbox names its check window before it manages windows; the desktop state comes last.
wait_until 10 "xprop -root _NET_SHOWING_DESKTOP | grep -q '= '" || fail "openbox is not managing"

out="$E2E_TMP/session_test.out"
QXBAR_X11_SESSION_TESTS=1 "$QXBAR_TEST_BIN_DIR/session_test" --gtest_filter='SessionOnX11.*' \
  >"$out" 2>&1 || { cat "$out" >&2; fail "the session tests on X failed"; }
# They must have run, not skipped themselves.
grep -q '^\[  SKIPPED \]' "$out" && { cat "$out" >&2; fail "the session tests on X were skipped"; }
grep -q '^\[  PASSED  \] 6 tests' "$out" || { cat "$out" >&2; fail "not every session test ran"; }
pass "ExitWindows with closing, refusing, dock and deaf clients"
