# An install into a prefix chosen at install time holds everything under that prefix, and the
# installed bar runs from there with the source and build trees out of reach: it finds its
# default INI and help beside itself, and holds no path of either tree. One command removes it.
# Usage: install_test.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:?build directory}" && pwd)
source_dir=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$build/CMakeCache.txt")
[[ -d $source_dir ]] || { echo "FAIL: no source directory in $build/CMakeCache.txt" >&2; exit 1; }
# lib.sh gives the private X server, HOME and XDG directories; its program is the installed one.
dest=$(mktemp -d "${TMPDIR:-/tmp}/qxbar-install.XXXXXX")
export QXBAR="$dest/pre fix/bin/qxbar"
source "$source_dir/tests/e2e/lib.sh"
trap 'e2e_cleanup; rm -rf "$dest"' EXIT
prefix="$dest/pre fix" # blanks in the prefix
# The manifest of this build is its own; the developer's last install keeps its list.
manifest=$build/install_manifest.txt
[[ -f $manifest ]] && cp "$manifest" "$dest/manifest.saved"
restore_manifest() { if [[ -f $dest/manifest.saved ]]; then cp "$dest/manifest.saved" "$manifest"; else rm -f "$manifest"; fi; }
trap 'restore_manifest; e2e_cleanup; rm -rf "$dest"' EXIT

# A namespace of our own can mount; without one the checks that need it are skipped.
can_mount=0
unshare -r -m true 2>/dev/null && can_mount=1

# A read-only prefix: the install stops and says which directory it could not write.
if ((can_mount)); then
  ro="$dest/read only"
  mkdir -p "$ro"
  if unshare -r -m bash -c 'mount --bind "$1" "$1" && mount -o remount,ro,bind "$1" "$1" &&
       exec cmake --install "$2" --prefix "$1"' _ "$ro" "$build" >"$dest/ro.log" 2>&1; then
    fail "an install into a read-only prefix reported success"
  fi
  # CMake wraps its message: read as one line of single blanks.
  tr -s ' \n' '  ' <"$dest/ro.log" | grep -qF "$ro/" || { cat "$dest/ro.log" >&2; fail "the read-only prefix's failure does not name it"; }
  pass "a read-only prefix: the install fails and names it"
fi

cmake --install "$build" --prefix "$prefix" >"$dest/install.log" 2>&1 ||
  { cat "$dest/install.log" >&2; fail "install into $prefix failed"; }
root=$prefix

# Every installed file is under the prefix given now, none under the configured one.
[[ -s $manifest ]] || fail "no install manifest"
while IFS= read -r f; do
  [[ $f == "$prefix/"* ]] || fail "installed outside the prefix: $f"
  [[ -e $f ]] || fail "listed but not installed: $f"
done <"$manifest"
pass "$(wc -l <"$manifest") files, all under the prefix"

for f in bin/qxbar bin/qxbar-session share/man/man1/qxbar.1 share/man/man1/qxbar-session.1 \
         share/xsessions/qxbar.desktop share/applications/qxbar.desktop \
         share/qxbar/autostart/qxbar.desktop share/qxbar/qxbar.ini share/qxbar/help/index.html; do
  [[ -e $root/$f ]] || fail "$f is not installed"
done
[[ -x $root/bin/qxbar && -x $root/bin/qxbar-session ]] || fail "the programs are not executable"
# Where the bar looks for it in a Wayland session: its control-library directory.
[[ -n $(find "$root" -path '*/qxbar/libqxbar-wayland.so') ]] || fail "the Wayland panel module is not installed"

for entry in xsessions/qxbar.desktop applications/qxbar.desktop qxbar/autostart/qxbar.desktop; do
  desktop-file-validate "$root/share/$entry" || fail "$entry is not valid"
done
grep -qx 'Exec=qxbar-session' "$root/share/xsessions/qxbar.desktop" || fail "the session entry runs no qxbar-session"
for page in qxbar qxbar-session; do
  warnings=$(groff -man -ww -z "$root/share/man/man1/$page.1" 2>&1)
  [[ -z $warnings ]] || fail "$page(1): $warnings"
done

# No path of the trees is compiled in, not even in the debug information.
for tree in "$source_dir" "$build"; do
  if strings "$root/bin/qxbar" | grep -qF "$tree"; then
    fail "the program holds $tree: $(strings "$root/bin/qxbar" | grep -F "$tree" | head -n 3)"
  fi
done
pass "no source or build path in the program"

for option in --help -h '-?'; do
  env -u DISPLAY "$root/bin/qxbar" "$option" | grep -q '^Usage: qxbar' || fail "installed $option"
done
env -u DISPLAY "$root/bin/qxbar" --version | grep -qE '^qxbar [0-9]+\.[0-9]+' || fail "installed --version"

# The installed bar on a private display, the source and build trees hidden under empty
# directories: it makes the user's INI from its shipped default and opens its help (F1).
start_x 800 600
start_wm
trace=()
command -v strace >/dev/null && trace=(strace -f -qq -e trace=openat,open,stat,newfstatat -o "$dest/trace")
if ((can_mount)); then
  # shellcheck disable=SC2016
  unshare -r -m bash -c 'src=$1 bld=$2; shift 2
    mount -t tmpfs none "$src" || exit 1
    [[ $bld == "$src"/* ]] || mount -t tmpfs none "$bld" || exit 1
    exec "$@"' _ "$source_dir" "$build" "${trace[@]}" "$root/bin/qxbar" >"$E2E_TMP/bar.out" 2>&1 &
else
  "${trace[@]}" "$root/bin/qxbar" >"$E2E_TMP/bar.out" 2>&1 &
fi
E2E_PIDS+=($!)
wait_bar
cmp -s "$XDG_CONFIG_HOME/qxbar/qxbar.ini" "$root/share/qxbar/qxbar.ini" ||
  fail "the user's INI is not the installed default"
[[ ! -s $QXBAR_MESSAGE_LOG ]] || fail "messages at start"
# The shipped sixth button's left click is QXBAR HELP.
read -r bx by _ <<<"$(geometry "$BAR_WIN")"
xdotool mousemove $((bx + 5 * 32 + 16)) $((by + 16)) click 1
wait_until 10 '[[ -n $(xdotool search --onlyvisible --name "^QXBar Help$") ]]' || fail "the help button opened no help window"
import -window root "$dest/help.png" 2>/dev/null || true
[[ -z ${INSTALL_TEST_SHOT:-} ]] || cp "$dest/help.png" "$INSTALL_TEST_SHOT"
if ((${#trace[@]})); then
  wait_until 5 "grep -qF '$root/share/qxbar/help/index.html' '$dest/trace'" || fail "the help page was not read"
  grep -F "$root/share/qxbar/help/index.html" "$dest/trace" | grep -qv ENOENT || fail "the help page was not found"
  if grep -F -e "$source_dir/" -e "$build/" "$dest/trace" | grep -v "^[0-9]* *execve" | head -n 3 | grep -q .; then
    fail "the bar looked into the trees: $(grep -F -e "$source_dir/" -e "$build/" "$dest/trace" | head -n 3)"
  fi
fi
pass "the installed bar runs with the trees out of reach (hidden: $can_mount) and finds its INI and help"

# One documented command takes it all away again.
cmake --build "$build" --target uninstall >"$dest/uninstall.log" 2>&1 ||
  { cat "$dest/uninstall.log" >&2; fail "uninstall failed"; }
left=$(find "$prefix" -type f | head -n 5)
[[ -z $left ]] || fail "left after uninstall: $left"
[[ ! -e $prefix/share/qxbar ]] || fail "share/qxbar is left after uninstall"
pass "uninstall removes every installed file"
