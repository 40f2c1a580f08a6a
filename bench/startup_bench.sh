#!/usr/bin/env bash
# Start-up, memory and idle wake-ups of the bar beside a bare Qt window of the same shape,
# in one run on a private Xvfb with openbox. Usage: bench/startup_bench.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
runs=${RUNS:-10}
source bench/desktop.sh
bench_desktop 1280x800

convert -size 32x32 xc:'#0080ff' "$tmp/icon.png"
{
  printf '[Options]\r\nNum_Buttons=21\r\nButton_Size=32\r\nLocation=1\r\nUse_HotKey=YES\r\n'
  for b in $(seq 1 20); do
    printf '[Button_%02d]\r\nIcon=%s,0\r\nLeft=P%d,true,,NORMAL\r\n' "$b" "$tmp/icon.png" "$b"
  done
} >"$tmp/bar.ini"

median() { sort -n | awk '{a[NR]=$1} END{print (NR%2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2)}'; }

# Runs alternate between the two, so a change in the machine's load touches both alike.
# Button 1's centre is (48, 16) on the bar; the first label's centre (16, 16) on the bare window.
: >"$tmp/bar.times"
: >"$tmp/bare.times"
for _ in $(seq "$runs"); do
  "$build/bench/map_watch" "QX's Button Bar" 48 16 0080ff -- "$build/qxbar" /I "$tmp/bar.ini" \
    >>"$tmp/bar.times" || echo "bar run failed" >&2
  sleep 0.2
  "$build/bench/map_watch" "Bare Qt Bar" 16 16 0080ff -- "$build/bench/bare_window" "$tmp/icon.png" 21 32 \
    >>"$tmp/bare.times" || echo "bare run failed" >&2
  sleep 0.2
done

report_times() {
  local name=$1
  printf '%-10s map %7.2f ms   first icon %7.2f ms   (median of %d)\n' "$name" \
    "$(cut -d' ' -f1 "$tmp/$name.times" | median)" "$(cut -d' ' -f2 "$tmp/$name.times" | median)" "$runs"
}
report_times bar
report_times bare

# Idle memory and wake-ups of each, started once and left alone.
idle() { # name command...
  local name=$1; shift
  MAP_WATCH_KEEP=1 "$build/bench/map_watch" "$@" >"$tmp/$name.keep"
  local pid; pid=$(cut -d' ' -f3 "$tmp/$name.keep")
  sleep 2
  local rss pss
  rss=$(awk '/^Rss:/{print $2}' "/proc/$pid/smaps_rollup")
  pss=$(awk '/^Pss:/{print $2}' "/proc/$pid/smaps_rollup")
  switches() { cat /proc/"$pid"/task/*/status | awk '/ctxt_switches/{s+=$2} END{print s}'; }
  local before after
  before=$(switches); sleep "${IDLE_SECONDS:-10}"; after=$(switches)
  awk -v n="$name" -v r="$rss" -v p="$pss" -v s="${IDLE_SECONDS:-10}" -v w=$((after - before)) \
    'BEGIN{printf "%-10s RSS %6.1f MiB   PSS %6.1f MiB   wake-ups in %ss: %d\n", n, r/1024, p/1024, s, w}'
  kill "$pid"; wait "$pid" 2>/dev/null || true
}
idle bar "QX's Button Bar" 48 16 0080ff -- "$build/qxbar" /I "$tmp/bar.ini"
idle bare "Bare Qt Bar" 16 16 0080ff -- "$build/bench/bare_window" "$tmp/icon.png" 21 32

"$build/bench/load_bench" "$tmp/load"
