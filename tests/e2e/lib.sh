# Shared pieces of the end-to-end tests: a private X server, a window manager, waits.
# Every test gets its own Xvfb display, temporary HOME and XDG directories.
set -euo pipefail

: "${QXBAR:?QXBAR must name the program under test}"
E2E_TMP=$(mktemp -d "${TMPDIR:-/tmp}/qxbar-e2e.XXXXXX")
export HOME="$E2E_TMP/home" XDG_CONFIG_HOME="$E2E_TMP/home/.config" \
       XDG_DATA_HOME="$E2E_TMP/home/.local/share" XDG_CACHE_HOME="$E2E_TMP/home/.cache" \
       XDG_RUNTIME_DIR="$E2E_TMP/runtime" QXBAR_WINDOWS_DIR="$E2E_TMP/windows" \
       QXBAR_MESSAGE_LOG="$E2E_TMP/messages.log"
# Ending the session can never reach the real loginctl or systemctl from a test.
export QXBAR_EXIT_COMMAND=false QXBAR_RESTART_COMMAND=false QXBAR_REBOOT_COMMAND=false \
       QXBAR_EXITRUN_COMMAND=false
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR" "$QXBAR_WINDOWS_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM SESSION_MANAGER DBUS_SESSION_BUS_ADDRESS
export QT_QPA_PLATFORM=xcb
E2E_PIDS=()

e2e_cleanup() {
  local status=$? pid
  # A command that failed outside any check ended the test (set -e) without saying so.
  if ((status != 0)) && [[ -z ${E2E_FAILED:-} ]]; then
    echo "FAIL: ended by a failed command (status $status)" >&2
    [[ -s $E2E_TMP/bar.out ]] && tail -n 30 "$E2E_TMP/bar.out" | sed 's/^/  bar: /' >&2
  fi
  for pid in "${E2E_PIDS[@]:-}"; do
    [[ -n $pid ]] && kill "$pid" 2>/dev/null || true
  done
  for pid in "${E2E_PIDS[@]:-}"; do
    [[ -n $pid ]] && wait "$pid" 2>/dev/null || true
  done
  rm -rf "$E2E_TMP"
}
trap e2e_cleanup EXIT

fail() { E2E_FAILED=1; echo "FAIL: $*" >&2; [[ -f $QXBAR_MESSAGE_LOG ]] && sed 's/^/  message: /' "$QXBAR_MESSAGE_LOG" >&2; exit 1; }
pass() { echo "ok: $*"; }

# start_x WIDTH HEIGHT: a private Xvfb on a free display number.
start_x() {
  local w=${1:-1024} h=${2:-768} fifo="$E2E_TMP/displayfd"
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 "${w}x${h}x24" -dpi 96 -nolisten tcp -noreset 3>"$fifo" 2>"$E2E_TMP/xvfb.log" &
  E2E_PIDS+=($!)
  local num
  read -r -t 20 num <"$fifo" || fail "Xvfb did not start"
  export DISPLAY=":$num"
}

start_wm() {
  openbox --sm-disable >"$E2E_TMP/openbox.log" 2>&1 &
  E2E_PIDS+=($!)
  # _NET_SHOWING_DESKTOP is set once openbox manages windows; earlier maps can go unmanaged.
  wait_until 10 "xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'" || fail "openbox did not start"
  wait_until 10 "xprop -root _NET_SHOWING_DESKTOP | grep -q '= '" || fail "openbox is not managing"
}

# wait_until SECONDS COMMAND: polls COMMAND until it succeeds.
wait_until() {
  local deadline=$((SECONDS + $1)); shift
  until eval "$@" >/dev/null 2>&1; do
    ((SECONDS < deadline)) || return 1
    sleep 0.05
  done
}

# start_bar ARGS...: runs the program in the background; BAR_PID is its pid.
start_bar() {
  "$QXBAR" "$@" >"$E2E_TMP/bar.out" 2>&1 &
  BAR_PID=$!
  E2E_PIDS+=($BAR_PID)
}

# A window that goes while xdotool walks the tree makes it fail: that is no window, not an end.
bar_window() { { xdotool search --all --onlyvisible --name "^QX's Button Bar\$" 2>/dev/null || true; } | head -n 1; }

wait_bar() {
  wait_until 20 '[[ -n $(bar_window) ]]' || { cat "$E2E_TMP/bar.out" >&2; fail "the bar window did not map"; }
  BAR_WIN=$(bar_window)
}

# geometry WINDOW: prints "x y width height" (absolute, from xwininfo).
geometry() {
  # Without a window xwininfo would wait for a click to choose one.
  [[ -n $1 ]] || { echo "no window"; return 0; }
  xwininfo -id "$1" | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF}
    /^ *Width/{w=$NF} /^ *Height/{h=$NF} END{print x, y, w, h}'
}

# pixel X Y: the root window's colour at a point, as "r,g,b" (0-255).
pixel() {
  import -window root -crop "1x1+$1+$2" -depth 8 txt:- 2>/dev/null |
    sed -n 's/.*(\([0-9.]*\),\([0-9.]*\),\([0-9.]*\).*/\1,\2,\3/p' | head -n 1
}

# write_ini PATH: writes stdin as an INI file with CRLF line ends.
write_ini() { sed 's/$/\r/' >"$1"; }

# watch_writes FILE: counts, from now on, each time FILE is written (every write of the profile
# layer replaces the file by a rename) into $E2E_TMP/writes.count; writes_seen stops the count
# and prints it.
watch_writes() {
  python3 - "$1" >"$E2E_TMP/writes.count" <<'PY' &
import ctypes, os, signal, struct, sys
libc = ctypes.CDLL("libc.so.6", use_errno=True)
fd = libc.inotify_init1(0)
folder, name = os.path.split(sys.argv[1])
libc.inotify_add_watch(fd, folder.encode(), 0x80)  # IN_MOVED_TO
count = 0
signal.signal(signal.SIGTERM, lambda *_: (print(count, flush=True), os._exit(0)))
open(sys.argv[1] + ".watched", "w").close()
while True:
    buf = os.read(fd, 65536)
    at = 0
    while at < len(buf):
        _, _, _, size = struct.unpack_from("iIII", buf, at)
        if buf[at + 16:at + 16 + size].rstrip(b"\0").decode() == name:
            count += 1
        at += 16 + size
PY
  WATCH_PID=$!
  E2E_PIDS+=($WATCH_PID)
  wait_until 5 "[[ -e '$1.watched' ]]" || fail "the watch on $1 did not start"
  rm -f "$1.watched"
}
writes_seen() {
  kill "$WATCH_PID"
  wait "$WATCH_PID" 2>/dev/null || true
  cat "$E2E_TMP/writes.count"
}
