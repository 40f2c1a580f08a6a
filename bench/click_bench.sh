#!/usr/bin/env bash
# Click-to-child latency of the bar beside a bare Qt window that starts the same program on
# release, in one run on a private Xvfb with openbox; then the bar's idle wake-ups with the
# hot key on. Usage: bench/click_bench.sh [BUILD_DIR]   (CLICKS=200 IDLE_SECONDS=30)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
clicks=${CLICKS:-200}
idle_seconds=${IDLE_SECONDS:-30}
source bench/desktop.sh
bench_desktop

recorder=$build/tests/recorder
printf '[Options]\r\nNum_Buttons=2\r\nButton_Size=32\r\nLocation=1\r\nUse_HotKey=YES\r\n[Button_01]\r\nLeft=Rec,%s,,NORMAL\r\n' \
  "$recorder" >"$tmp/bar.ini"

QXBAR_RECORD=$tmp/bar.jsonl "$build/qxbar" /I "$tmp/bar.ini" >/dev/null 2>&1 &
bar=$!
pids+=($bar)
QXBAR_RECORD=$tmp/spawn.jsonl "$build/bench/click_bench_window" 0 300 "$recorder" >/dev/null 2>&1 &
bare=$!
pids+=($bare)
QXBAR_RECORD=$tmp/qprocess.jsonl "$build/bench/click_bench_window" --qprocess 0 400 "$recorder" >/dev/null 2>&1 &
pids+=($!)
for name in "QX's Button Bar" "Bare Click Window spawn" "Bare Click Window QProcess"; do
  for _ in $(seq 400); do xdotool search --onlyvisible --name "^$name\$" >/dev/null 2>&1 && break; sleep 0.05; done
done
sleep 1

echo "click to the started program's main(), $clicks clicks each, taken by turns:"
# Button 1 of the bar is at x 32..63 of the top edge; the bare windows are at (0, 300) and
# (0, 400): one starts the program with posix_spawn, one with QProcess::startDetached.
"$build/bench/click_bench_clicker" "$clicks" "qxbar:48:16:$tmp/bar.jsonl" "spawn:65:317:$tmp/spawn.jsonl" \
  "qprocess:65:417:$tmp/qprocess.jsonl"

# Idle wake-ups: every thread's voluntary and involuntary context switches, over the idle time.
switches() { # pid -> "total main-thread"
  local total=0 main=0 n
  for status in /proc/"$1"/task/*/status; do
    n=$(awk '/^(voluntary|nonvoluntary)_ctxt_switches/{s+=$2} END{print s}' "$status")
    total=$((total + n))
    [[ $status == /proc/$1/task/$1/status ]] && main=$n
  done
  echo "$total $main"
}
threads() { for s in /proc/"$1"/task/*/comm; do cat "$s"; done | sort | uniq -c | awk '{printf "%s%s x%s", sep, $2, $1; sep=", "}'; }
sleep 2
read -r bar_before bar_main_before < <(switches "$bar")
read -r bare_before bare_main_before < <(switches "$bare")
sleep "$idle_seconds"
read -r bar_after bar_main_after < <(switches "$bar")
read -r bare_after bare_main_after < <(switches "$bare")
echo "idle wake-ups in ${idle_seconds}s (context switches, all threads / main thread):"
printf '  qxbar (Use_HotKey=YES)  %5d / %5d   threads: %s\n' $((bar_after - bar_before)) \
  $((bar_main_after - bar_main_before)) "$(threads "$bar")"
printf '  bare Qt window          %5d / %5d   threads: %s\n' $((bare_after - bare_before)) \
  $((bare_main_after - bare_main_before)) "$(threads "$bare")"
