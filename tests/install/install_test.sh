# An installed tree holds what a user and a display manager look for: the program, which
# answers --help and --version, its man pages, the application and the X session entries.
# Usage: install_test.sh BUILD_DIR
set -euo pipefail
build=${1:?build directory}
dest=$(mktemp -d "${TMPDIR:-/tmp}/qxbar-install.XXXXXX")
trap 'rm -rf "$dest"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# cmake --install has no DESTDIR option of its own: it reads the environment.
# The configured prefix: the data directory is compiled in as an absolute path.
prefix=$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$build/CMakeCache.txt")
[[ -n $prefix ]] || fail "no install prefix in $build/CMakeCache.txt"
DESTDIR="$dest" cmake --install "$build" >"$dest/install.log" 2>&1 ||
  { cat "$dest/install.log" >&2; fail "install failed"; }
root=$dest$prefix

for f in bin/qxbar bin/qxbar-session share/man/man1/qxbar.1 share/man/man1/qxbar-session.1 \
         share/xsessions/qxbar.desktop share/applications/qxbar.desktop \
         share/qxbar/qxbar.ini share/qxbar/help/index.html; do
  [[ -e $root/$f ]] || fail "$f is not installed"
done
[[ -x $root/bin/qxbar && -x $root/bin/qxbar-session ]] || fail "the programs are not executable"

desktop-file-validate "$root/share/xsessions/qxbar.desktop" || fail "the session entry is not valid"
grep -qx 'Exec=qxbar-session' "$root/share/xsessions/qxbar.desktop" || fail "the session entry runs no qxbar-session"
for page in qxbar qxbar-session; do
  warnings=$(groff -man -ww -z "$root/share/man/man1/$page.1" 2>&1)
  [[ -z $warnings ]] || fail "$page(1): $warnings"
done

env -u DISPLAY "$root/bin/qxbar" --version | grep -qE '^qxbar [0-9]+\.[0-9]+' || fail "installed --version"
env -u DISPLAY "$root/bin/qxbar" --help | grep -q '^Usage: qxbar' || fail "installed --help"
echo "ok: installed tree complete"
