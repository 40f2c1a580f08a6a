#!/usr/bin/env bash
# Where the start-up's time goes: the bar and the bare Qt window (20 launchers of 32 px each)
# started by turns on a private Xvfb with openbox, each reporting its steps
# (QXBAR_STARTUP_TRACE); prints the median moment of every step from exec, and of the window
# mapped and its first icon visible. A step a program reports more than once counts once.
# Usage: bench/startup_profile.sh [BUILD_DIR]   (RUNS=15)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
runs=${RUNS:-15}
source bench/desktop.sh
bench_desktop
convert -size 32x32 xc:'#0080ff' "$tmp/icon.png"
{
  printf '[Options]\r\nNum_Buttons=21\r\nButton_Size=32\r\nLocation=1\r\nUse_HotKey=YES\r\n'
  for b in $(seq 1 20); do
    printf '[Button_%02d]\r\nIcon=%s,0\r\nLeft=P%d,%s,,NORMAL\r\n' "$b" "$tmp/icon.png" "$b" "$build/tests/recorder"
  done
} >"$tmp/bar.ini"

run() { # name title x y command... -> steps of one start in $tmp/NAME.steps
  local name=$1 title=$2 x=$3 y=$4
  shift 4
  local out
  out=$(MAP_WATCH_TRACE=1 "$build/bench/map_watch" "$title" "$x" "$y" 0080ff -- "$@" 2>"$tmp/err") || return 0
  sed -n 's/^qxbar: start-up *\([0-9.]*\) ms \(.*\)$/\1 \2/p' "$tmp/err" | awk '!seen[$0]++' >>"$tmp/$name.steps"
  read -r map icon _ <<<"$out"
  printf '%s (window mapped)\n%s (first icon visible)\n' "$map" "$icon" >>"$tmp/$name.steps"
}
for _ in $(seq "$runs"); do
  run bar "QX's Button Bar" 48 16 "$build/qxbar" /I "$tmp/bar.ini"
  sleep 0.2
  run bare "Bare Qt Bar" 16 16 "$build/bench/bare_window" "$tmp/icon.png" 21 32
  sleep 0.2
done
median() { sort -n | awk '{a[NR]=$1} END{print (NR%2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2)}'; }
for name in bar bare; do
  echo "$name, median of $runs starts (ms from exec, and since the step before):"
  cut -d' ' -f2- "$tmp/$name.steps" | awk '!seen[$0]++' | while IFS= read -r step; do
    printf '%s\t%s\n' "$(awk -v s="$step" '{t=$1; $1=""; sub(/^ /, "")} $0 == s {print t}' \
      "$tmp/$name.steps" | median)" "$step"
  done | sort -n | awk -F'\t' '{printf "  %8.2f  +%5.2f  %s\n", $1, $1 - p, $2; p = $1}'
done
