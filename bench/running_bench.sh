#!/usr/bin/env bash
# The running marks on a private Xvfb with openbox: from a window's map to the mark on the
# screen and from its end to the mark gone (bench/mark_watch), then the bar's idle wake-ups
# with Show_Running and Raise_Running on, with and without 300 windows of a button's program
# open, and the map to mark again with those 300 open. Usage: bench/running_bench.sh [BUILD_DIR]   (RUNS=20 IDLE_SECONDS=20)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
runs=${RUNS:-20}
idle_seconds=${IDLE_SECONDS:-20}
source bench/desktop.sh
bench_desktop 800x600

printf '[Options]\r\nNum_Buttons=3\r\nButton_Size=32\r\nLocation=1\r\nUse_HotKey=YES\r\nShow_Running=YES\r\nRaise_Running=YES\r\n[Button_01]\r\nLeft=Bench,benchwin,,NORMAL\r\n[Button_02]\r\nLeft=Many,manywin,,NORMAL\r\n' \
  >"$tmp/bar.ini"
"$build/qxbar" /I "$tmp/bar.ini" >/dev/null 2>&1 &
bar=$!
pids+=($bar)
for _ in $(seq 400); do xdotool search --onlyvisible --name "^QX's Button Bar\$" >/dev/null 2>&1 && break; sleep 0.05; done
sleep 1

# The mark of button 1 (x 32..63 of the top edge) shows at its top edge's middle.
"$build/bench/mark_watch" 48 3 benchwin "$runs" | tail -n 2

switches() { awk '/^(voluntary|nonvoluntary)_ctxt_switches/{s+=$2} END{print s}' /proc/"$1"/task/*/status; }
idle() { # WHAT
  sleep 2
  local before after
  before=$(switches "$bar")
  sleep "$idle_seconds"
  after=$(switches "$bar")
  printf '  %-40s %5d\n' "$1" $((after - before))
}
echo "idle wake-ups of the bar in ${idle_seconds}s (context switches, all threads):"
idle "marks on, no window of its programs"
"$build/tests/xclient_window" --class manywin --count 300 >/dev/null 2>&1 &
pids+=($!)
sleep 5
idle "marks on, 300 windows of button 2's program"
echo "with those 300 windows open:"
"$build/bench/mark_watch" 48 3 benchwin "$runs" | tail -n 2
