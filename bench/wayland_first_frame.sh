#!/usr/bin/env bash
# Exec to first frame on a headless sway (no X server), taken by turns: the bar as a
# layer-shell panel, waybar (a layer-shell panel too, Debian's package, installed with apt-get
# when missing and run as root) and a bare Qt window on Qt's Wayland platform
# (bench/bare_window), each with 20 launchers of 32 px: the time from exec until grim sees the
# second launcher's colour at the top of the output. grim is polled for one pixel, each poll
# some 20 ms (a process started as the sway user), so a figure is good to about one poll;
# read the medians side by side.
# Usage: bench/wayland_first_frame.sh [BUILD_DIR]   (RUNS=9)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
runs=${RUNS:-9}
if ! command -v waybar >/dev/null && [[ $(id -u) == 0 ]]; then
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq waybar >/dev/null 2>&1 ||
    echo "could not install waybar: left out" >&2
fi
source tests/e2e/sway_lib.sh
sway_start 1024 768

convert -size 32x32 xc:'#0080ff' "$SWAY_OUT/icon.png"
{
  printf '[Options]\r\nNum_Buttons=21\r\nButton_Size=32\r\nLocation=1\r\n'
  for b in $(seq 1 20); do
    printf '[Button_%02d]\r\nIcon=%s,0\r\nLeft=P%d,%s,,NORMAL\r\n' "$b" "$SWAY_OUT/icon.png" "$b" \
      "$build/tests/recorder"
  done
} >"$SWAY_OUT/bar.ini"
mkdir -p "$SWAY_OUT/waybar"
printf '{"layer": "top", "position": "top", "height": 34, "modules-left": [], "modules-center": [], "modules-right": []}\n' \
  >"$SWAY_OUT/waybar/config"
printf 'window#waybar { background: #0080ff; }\n' >"$SWAY_OUT/waybar/style.css"
[[ -n ${SWAY_USER:-} ]] && chown -R "$SWAY_USER:" "$SWAY_OUT"

# The pixel at (40, 10) as rrggbb: on the second launcher of each.
pixel() { sway_run grim -g "40,10 1x1" -t ppm - 2>/dev/null | tail -c 3 | od -An -tx1 | tr -d ' \n'; }
peers=(bar bare)
command -v waybar >/dev/null && peers+=(waybar)
declare -A times
for ((r = 0; r < runs; r++)); do
  for peer in "${peers[@]}"; do
    case $peer in
    bar) cmd=("$build/qxbar" /I "$SWAY_OUT/bar.ini") ;;
    bare) cmd=(env QT_QPA_PLATFORM=wayland "$build/bench/bare_window" "$SWAY_OUT/icon.png" 20 32) ;;
    waybar) cmd=(waybar -c "$SWAY_OUT/waybar/config" -s "$SWAY_OUT/waybar/style.css") ;;
    esac
    start=$(date +%s%N)
    sway_spawn "$SWAY_TMP/$peer.out" "${cmd[@]}"
    pid=$SWAY_PID
    seen=""
    for ((i = 0; i < 2000; i++)); do
      [[ $(pixel) == 0080ff ]] && { seen=$(date +%s%N); break; }
    done
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    [[ -n $seen ]] && times[$peer]+="$(((seen - start) / 1000)) "
    for ((i = 0; i < 200; i++)); do [[ $(pixel) != 0080ff ]] && break; sleep 0.01; done
  done
done
median() { tr ' ' '\n' | grep . | sort -n | awk '{ v[NR] = $1 } END { if (NR) printf "%.2f", v[int((NR + 1) / 2)] / 1000; else printf "-" }'; }
echo "exec to first frame on a headless sway (pixman), median of $runs, ms:"
for peer in "${peers[@]}"; do
  printf '  %-7s %8s ms   (%s runs seen)\n' "$peer" "$(median <<<"${times[$peer]:-}")" \
    "$(wc -w <<<"${times[$peer]:-}")"
done
