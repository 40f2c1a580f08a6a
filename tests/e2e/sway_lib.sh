# A headless sway for the end-to-end tests of the Wayland panel. sway refuses to run as
# root, so as root (CI) it runs as a plain test user made for it; a plain user without
# sway gets the test skipped (77) with the reason. Every test gets its own runtime and home
# directory.
set -euo pipefail

SWAY_TMP=$(mktemp -d "${TMPDIR:-/tmp}/qxbar-sway.XXXXXX")
chmod 755 "$SWAY_TMP"
SWAY_PIDS=()

# SWAY_KEEP=1 keeps the directory (records, screenshots, sway.log) to look at.
sway_cleanup() {
  local pid
  for pid in "${SWAY_PIDS[@]:-}"; do
    [[ -n $pid ]] && kill "$pid" 2>/dev/null || true
  done
  for pid in "${SWAY_PIDS[@]:-}"; do
    [[ -n $pid ]] && wait "$pid" 2>/dev/null || true
  done
  [[ -n ${SWAY_KEEP:-} ]] || rm -rf "$SWAY_TMP"
}
trap sway_cleanup EXIT

fail() { echo "FAIL: $*" >&2; [[ -f $SWAY_TMP/sway.log ]] && tail -n 20 "$SWAY_TMP/sway.log" | sed 's/^/  sway: /' >&2; exit 1; }
pass() { echo "ok: $*"; }
skip() { echo "SKIP: $*"; exit 77; }

# As root (CI) scripts/install-deps has run, so a missing tool is a fault; a plain user
# may simply not have installed them.
for tool in sway swaymsg grim convert; do
  if ! command -v "$tool" >/dev/null; then
    [[ $(id -u) == 0 ]] && fail "$tool is not installed (scripts/install-deps installs it)"
    skip "$tool is not installed (scripts/install-deps installs it)"
  fi
done

SWAY_AS=()
if [[ $(id -u) == 0 ]]; then
  SWAY_USER=${QXBAR_SWAY_USER:-qxbar-sway-test}
  if ! id -u "$SWAY_USER" >/dev/null 2>&1; then
    useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$SWAY_USER" ||
      fail "cannot make the test user $SWAY_USER"
  fi
  # setpriv execs in place (runuser would stay as a parent that signals do not pass), so
  # every pid the tests hold is the program's own.
  SWAY_AS=(setpriv --reuid="$SWAY_USER" --regid="$SWAY_USER" --init-groups --)
fi

SWAY_RUNTIME=$SWAY_TMP/runtime
SWAY_HOME=$SWAY_TMP/home
# What the clients write (records, screenshots), readable by the test.
SWAY_OUT=$SWAY_TMP/out
mkdir -p "$SWAY_RUNTIME" "$SWAY_HOME/.config" "$SWAY_OUT"
chmod 700 "$SWAY_RUNTIME"
[[ -n ${SWAY_USER:-} ]] && chown -R "$SWAY_USER:" "$SWAY_RUNTIME" "$SWAY_HOME" "$SWAY_OUT"

# SWAY_CMD = CMD... as the sway user with the compositor's environment. Before sway is up
# neither socket is named: sway would take an empty SWAYSOCK as its own.
sway_command() {
  local sockets=()
  [[ -n ${SWAY_DISPLAY:-} ]] && sockets+=(WAYLAND_DISPLAY="$SWAY_DISPLAY")
  [[ -n ${SWAYSOCK:-} ]] && sockets+=(SWAYSOCK="$SWAYSOCK")
  SWAY_CMD=("${SWAY_AS[@]}" env -i PATH="$PATH" HOME="$SWAY_HOME" XDG_RUNTIME_DIR="$SWAY_RUNTIME"
    XDG_CONFIG_HOME="$SWAY_HOME/.config" XCURSOR_SIZE=24 "${sockets[@]}" "$@")
}

# sway_run CMD...: runs CMD that way and waits for it.
sway_run() {
  sway_command "$@"
  "${SWAY_CMD[@]}"
}

# sway_spawn OUT CMD...: starts CMD that way in the background, its output into OUT; its
# pid (the program's own: setpriv and env exec in place) in SWAY_PID.
sway_spawn() {
  local out=$1
  shift
  sway_command "$@"
  "${SWAY_CMD[@]}" >"$out" 2>&1 &
  SWAY_PID=$!
  SWAY_PIDS+=("$SWAY_PID")
}

# sway_start WIDTH HEIGHT [SCALE]: one headless output of that mode, no bar, no X server,
# and no background program (swaybg would outlive sway): the desktop is sway's plain colour.
sway_start() {
  local width=$1 height=$2 scale=${3:-1} i
  cat >"$SWAY_TMP/config" <<CONF
output HEADLESS-1 mode ${width}x${height} scale $scale
xwayland disable
default_border none
CONF
  chmod 644 "$SWAY_TMP/config"
  sway_spawn "$SWAY_TMP/sway.log" env WLR_BACKENDS=headless WLR_RENDERER=pixman \
    WLR_HEADLESS_OUTPUTS=1 sway --config "$SWAY_TMP/config"
  SWAY_COMPOSITOR=$SWAY_PID
  for ((i = 0; i < 100; i++)); do
    local sock display
    sock=$(ls "$SWAY_RUNTIME"/sway-ipc.*.sock 2>/dev/null | head -n 1 || true)
    display=$(cd "$SWAY_RUNTIME" && ls wayland-* 2>/dev/null | grep -v lock | head -n 1 || true)
    if [[ -n $sock && -n $display ]] &&
      SWAYSOCK=$sock SWAY_DISPLAY=$display sway_run swaymsg -t get_outputs >/dev/null 2>&1; then
      SWAYSOCK=$sock SWAY_DISPLAY=$display
      return 0
    fi
    sleep 0.1
  done
  fail "sway did not start"
}

# sway_wait_for FILE PATTERN [TENTHS]: waits until a line of FILE matches PATTERN.
sway_wait_for() {
  local file=$1 pattern=$2 tenths=${3:-50} i
  for ((i = 0; i < tenths; i++)); do
    grep -qE "$pattern" "$file" 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}

# sway_pixel PNG X Y: the pixel as RRGGBB.
sway_pixel() {
  convert "$1" -crop "1x1+$2+$3" -depth 8 txt:- | sed -n 's/.*#\([0-9A-Fa-f]\{6\}\).*/\1/p' | head -n 1
}
