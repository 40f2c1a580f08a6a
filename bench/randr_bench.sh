#!/usr/bin/env bash
# Time from a RandR change to a docked bar at its new place, on a private Xvfb with openbox:
# the monitor switched between 1024x768 and 800x600 (RandR monitors: this Xvfb cannot add
# modes), the bar docked at the bottom. Usage: bench/randr_bench.sh [BUILD_DIR]  (RUNS=20)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
runs=${RUNS:-20}
source bench/desktop.sh
bench_desktop
printf '[Options]\r\nNum_Buttons=4\r\nLocation=3\r\nUse_HotKey=NO\r\n' >"$tmp/bar.ini"
"$build/qxbar" /I "$tmp/bar.ini" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 200); do
  win=$(xdotool search --onlyvisible --name "^QX's Button Bar\$" 2>/dev/null | head -n 1) && [[ -n $win ]] && break
  sleep 0.05
done
sleep 1
: >"$tmp/times"
for _ in $(seq "$runs"); do
  "$build/bench/place_watch" "$win" 0 566 -- sh -c 'xrandr --setmonitor small 800/200x600/150+0+0 screen >/dev/null' >>"$tmp/times"
  "$build/bench/place_watch" "$win" 0 734 -- sh -c 'xrandr --delmonitor small >/dev/null' >>"$tmp/times"
done
sort -n "$tmp/times" | awk '{a[NR]=$1} END{printf "RandR change to bar in place (ms, %d changes): median %.1f, max %.1f\n", NR, (NR%2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2), a[NR]}'
