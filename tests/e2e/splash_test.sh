# Picture windows on a real X server: the splash drawn by the server from its picture as it
# maps, before the program paints anything, and gone when hidden; the bar's stand-in
# nameless and letting clicks through.
source "$(dirname "$0")/lib.sh"

start_x 1024 768
start_wm

tests=frmSplash.TheServerPaintsItAsItMaps:PictureWindow.AStandInCarriesNoNameAndTakesNoClicks
out=$("$QXBAR_TEST_BIN_DIR/frm_splash_test" --gtest_filter="$tests" 2>&1) || fail "$out"
grep -q '^\[  PASSED  \] 2 tests' <<<"$out" && ! grep -q SKIPPED <<<"$out" ||
  fail "the tests did not run on the X server: $out"
pass "the splash shows its picture at once and goes when hidden; a stand-in takes no clicks"
