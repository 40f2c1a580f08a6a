#!/usr/bin/env bash
# Ctrl + left click to "Configure Button" mapped on the real bar, beside a bare Qt dialog of
# the same controls created the same way, by turns in one run on a private Xvfb with openbox;
# then OK on a 100-button INI. Usage: bench/button_setup_bench.sh [BUILD_DIR]   (RUNS=20)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
runs=${RUNS:-20}
source bench/desktop.sh
bench_desktop
export QXBAR_WINDOWS_DIR=$tmp/windows QXBAR_CONTROL_PATH=$build/spinner
mkdir -p "$QXBAR_WINDOWS_DIR"

convert -size 32x32 xc:'#0080ff' "$tmp/icon.png"
printf '[Options]\r\nNum_Buttons=3\r\nButton_Size=32\r\nLocation=1\r\nUse_HotKey=NO\r\n[Button_01]\r\nIcon=%s,0\r\nLeft=One,xterm,~,NORMAL\r\n[Button_02]\r\nLeft=Two,true,,NORMAL\r\n' \
  "$tmp/icon.png" >"$tmp/bar.ini"
"$build/qxbar" /I "$tmp/bar.ini" >/dev/null 2>&1 &
pids+=($!)
"$build/bench/bare_button_setup" >/dev/null 2>&1 &
pids+=($!)
for name in "QX's Button Bar" "Bare Button Setup Opener"; do
  for _ in $(seq 400); do xdotool search --onlyvisible --name "^$name\$" >/dev/null 2>&1 && break; sleep 0.05; done
done
sleep 1

echo "Ctrl + left click to the dialog's window mapped, $runs clicks each, taken by turns:"
# Button 1 of the bar is at x 32..63 of the top edge; the bare opener at (0, 300), 200x80 below its title bar.
"$build/bench/dialog_click_bench" "$runs" "qxbar:48:16:Configure Button" \
  "bare:65:350:Bare Configure Button"

"$build/bench/button_save_bench" "$tmp/save"
