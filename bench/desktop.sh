# The private desktop a bench script runs on: a temporary HOME and runtime directory, Xvfb on a
# free display with openbox managing it; all it started is ended, and the directory removed, on
# exit. Sourced; bench_desktop [WIDTHxHEIGHT] sets tmp, pids and DISPLAY. BENCH_DISPLAY=:N
# takes display :N instead of the first free one: an X server already there is used as it is
# (with its own window manager), else Xvfb and openbox are started on it.
bench_desktop() {
  tmp=$(mktemp -d)
  export HOME=$tmp/home XDG_CONFIG_HOME=$tmp/home/.config XDG_RUNTIME_DIR=$tmp/rt QT_QPA_PLATFORM=xcb
  mkdir -p "$HOME" "$XDG_RUNTIME_DIR"; chmod 700 "$XDG_RUNTIME_DIR"
  unset SESSION_MANAGER DBUS_SESSION_BUS_ADDRESS
  pids=()
  trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; rm -rf "$tmp"' EXIT
  if [[ -n ${BENCH_DISPLAY:-} ]] && DISPLAY=$BENCH_DISPLAY xprop -root >/dev/null 2>&1; then
    export DISPLAY=$BENCH_DISPLAY
    return
  fi
  if [[ -n ${BENCH_DISPLAY:-} ]]; then
    Xvfb "$BENCH_DISPLAY" -screen 0 "${1:-1024x768}x24" -dpi 96 -nolisten tcp >/dev/null 2>&1 &
    pids+=($!)
    export DISPLAY=$BENCH_DISPLAY
    for _ in $(seq 200); do xprop -root >/dev/null 2>&1 && break; sleep 0.05; done
  else
    mkfifo "$tmp/displayfd"
    Xvfb -displayfd 3 -screen 0 "${1:-1024x768}x24" -dpi 96 -nolisten tcp 3>"$tmp/displayfd" >/dev/null 2>&1 &
    pids+=($!)
    local num
    read -r num <"$tmp/displayfd"
    export DISPLAY=:$num
  fi
  openbox --sm-disable >/dev/null 2>&1 &
  pids+=($!)
  for _ in $(seq 200); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break; sleep 0.05; done
}
