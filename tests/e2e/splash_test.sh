# The splash window on a real X server: drawn by the server from its picture as it maps,
# before the program paints anything, and gone when hidden.
source "$(dirname "$0")/lib.sh"

start_x 1024 768
start_wm

test=frmSplash.TheServerPaintsItAsItMaps
out=$("$QXBAR_TEST_BIN_DIR/frm_splash_test" --gtest_filter="$test" 2>&1) || fail "$out"
grep -q '^\[  PASSED  \] 1 test' <<<"$out" && ! grep -q SKIPPED <<<"$out" ||
  fail "the test did not run on the X server: $out"
pass "the splash shows its picture at once and goes when hidden"
