#!/usr/bin/env bash
# The bar beside a bare Qt window of its shape, tint2 and wbar (each with 20 launchers of
# 32 px), taken by turns in one run on a private Xvfb with openbox: exec to window mapped and
# to first icon visible (the pixel watched from exec on: the bar shows a stand-in picture
# before its window maps), idle memory, wake-ups and anything started on the display
# meanwhile, and click to the started program's main(); then the first click taken (clicked as
# soon as the picture shows, again every 5 ms until a program starts), the first and later
# opens of "Configure Button" and "Configure QXBar" on a fresh bar beside bare dialogs of the
# same controls, and the import at 1,000 and 4,000 desktop entries beside a bare parser;
# prints the ratios against the bare window.
# Usage: bench/compare.sh [BUILD_DIR]   (RUNS=9 IDLE_SECONDS=5 CLICKS=100 PEERS=install|skip
#   DIALOG_ROUNDS=5 BASE=OTHER_BUILD_DIR BENCH_DISPLAY=:N)
# The build should be a release one (RelWithDebInfo, as scripts/build makes). BASE adds that
# build's bar as "base", taken by turns with the others (not in the clicks, where all are on
# screen at once): before and after in one run. BENCH_DISPLAY: see bench/desktop.sh.
# tint2 and wbar are installed with apt-get when missing and run as root (PEERS=skip: left out).
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build-rel}")
runs=${RUNS:-9}
idle_seconds=${IDLE_SECONDS:-5}
clicks=${CLICKS:-100}
recorder=$build/tests/recorder
for f in qxbar bench/map_watch bench/bare_window bench/click_bench_window bench/click_bench_clicker \
  tests/recorder; do
  [[ -x $build/$f ]] || { echo "missing $build/$f: build it first" >&2; exit 2; }
done

if [[ ${PEERS:-install} != skip ]] && { ! command -v tint2 || ! command -v wbar; } >/dev/null &&
  [[ $(id -u) == 0 ]]; then
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq tint2 wbar >/dev/null 2>&1 ||
    echo "could not install tint2 and wbar: left out" >&2
fi
peers=(bar bare)
base=${BASE:+$(realpath "$BASE")}
if [[ -n $base ]]; then
  [[ -x $base/qxbar ]] || { echo "missing $base/qxbar" >&2; exit 2; }
  peers+=(base)
fi
if [[ ${PEERS:-install} != skip ]]; then
  command -v tint2 >/dev/null && peers+=(tint2)
  command -v wbar >/dev/null && peers+=(wbar)
fi

source bench/desktop.sh
bench_desktop
xdotool mousemove 1000 700

convert -size 32x32 xc:'#0080ff' "$tmp/icon.png"
convert -size 8x8 xc:black "$tmp/black.png"
{
  printf '[Options]\r\nNum_Buttons=21\r\nButton_Size=32\r\nLocation=1\r\nUse_HotKey=YES\r\n'
  for b in $(seq 1 20); do
    printf '[Button_%02d]\r\nIcon=%s,0\r\nLeft=P%d,%s,,NORMAL\r\n' "$b" "$tmp/icon.png" "$b" "$recorder"
  done
} >"$tmp/bar.ini"
printf '[Desktop Entry]\nType=Application\nName=P\nExec=%s\nIcon=%s\n' "$recorder" "$tmp/icon.png" \
  >"$tmp/launcher.desktop"
{
  printf '%s\n' 'panel_items = L' 'panel_size = 640 32' 'panel_margin = 0 0' 'panel_padding = 0 0 0' \
    'panel_position = bottom left horizontal' 'panel_layer = top' 'strut_policy = none' \
    'panel_background_id = 1' 'wm_menu = 0' 'disable_transparency = 1' 'mouse_effects = 0' \
    'startup_notifications = 0' 'rounded = 0' 'border_width = 0' 'background_color = #000000 100' \
    'border_color = #000000 0' 'launcher_padding = 0 0 0' 'launcher_background_id = 0' \
    'launcher_icon_size = 32' 'launcher_icon_background_id = 0' 'launcher_tooltip = 0'
  for _ in $(seq 20); do echo "launcher_item_app = $tmp/launcher.desktop"; done
} >"$tmp/tint2rc"
{
  printf 'i: %s\nc: wbar\nt: /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf/10\n' "$tmp/black.png"
  for _ in $(seq 20); do printf 'i: %s\nc: %s\nt: P\n' "$tmp/icon.png" "$recorder"; done
} >"$tmp/wbar.cfg"

# Per program: window title, centre of the first icon, command. The bar's button 1 is at
# x 32..63 of the top edge (button 0 is its own); the bare window's first label at 0..31;
# tint2 along the bottom edge; wbar in the middle of the screen.
declare -A title=([bar]="QX's Button Bar" [base]="QX's Button Bar" [bare]="Bare Qt Bar" [tint2]=tint2 [wbar]=wbar)
declare -A spot=([bar]="48 16" [base]="48 16" [bare]="16 16" [tint2]="16 752" [wbar]="312 394")
command_of() {
  case $1 in
  bar) echo "$build/qxbar" /I "$tmp/bar.ini" ;;
  base) echo "$base/qxbar" /I "$tmp/bar.ini" ;;
  bare) echo "$build/bench/bare_window" "$tmp/icon.png" 21 32 ;;
  tint2) echo tint2 -c "$tmp/tint2rc" ;;
  wbar) echo wbar --config "$tmp/wbar.cfg" --pos center --isize 32 --idist 0 --zoomf 1 --jumpf 0 \
    --nanim 1 --nofont --dblclk 0 ;;
  esac
}
watch() { # name -> "map_ms icon_ms pid" (MAP_WATCH_KEEP=1 leaves it running)
  local name=$1
  # shellcheck disable=SC2046 # the command's words
  "$build/bench/map_watch" "${title[$name]}" ${spot[$name]} 0080ff -- $(command_of "$name") 2>/dev/null
}

median() { sort -n | awk '{a[NR]=$1} END{if (NR == 0) print "nan"; else print (NR%2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2)}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN{if (b + 0 > 0) printf "%.2fx", a / b; else print "-"}'; }

echo "load average at start: $(cut -d' ' -f1-3 /proc/loadavg)   display $DISPLAY   peers: ${peers[*]}"

# Start-up: each round takes every program once, the order turned by one each round so that
# a change in the machine's load touches all alike.
for name in "${peers[@]}"; do : >"$tmp/$name.times"; done
for round in $(seq "$runs"); do
  n=${#peers[@]}
  for i in $(seq 0 $((n - 1))); do
    name=${peers[$(((i + round) % n))]}
    watch "$name" >>"$tmp/$name.times" || echo "$name: run $round failed" >&2
    sleep 0.3
  done
done
declare -A icon_ms
echo
echo "exec to window mapped / first icon visible, median of $runs:"
for name in "${peers[@]}"; do icon_ms[$name]=$(cut -d' ' -f2 "$tmp/$name.times" | median); done
for name in "${peers[@]}"; do
  printf '  %-6s map %7.2f ms   first icon %7.2f ms   %s of bare\n' "$name" \
    "$(cut -d' ' -f1 "$tmp/$name.times" | median)" "${icon_ms[$name]}" "$(ratio "${icon_ms[$name]}" "${icon_ms[bare]}")"
done
for peer in tint2 wbar base; do
  [[ -n ${icon_ms[$peer]:-} ]] && printf '  bar / %-5s %s\n' "$peer" "$(ratio "${icon_ms[bar]}" "${icon_ms[$peer]}")"
done

# Idle, one program at a time: memory after it settled, wake-ups (the context switches of
# every thread) over the idle time, and every process that appeared on this display
# meanwhile (a daemon started on its behalf inherits DISPLAY).
on_display() { # pids of processes whose environment names this display
  for e in /proc/[0-9]*/environ; do
    if grep -qszx "DISPLAY=$DISPLAY" "$e"; then e=${e#/proc/}; echo "${e%/environ}"; fi
  done | sort
}
ours() { # is pid $1 this script or one of its descendants?
  local p=$1
  while [[ -n $p && $p != 0 && $p != 1 ]]; do
    [[ $p == "$$" ]] && return 0
    p=$(awk '/^PPid:/{print $2}' /proc/"$p"/status 2>/dev/null)
  done
  return 1
}
switches() { cat /proc/"$1"/task/*/status 2>/dev/null | awk '/ctxt_switches/{s+=$2} END{print s}'; }
echo
echo "idle, after 2 s settling; wake-ups over ${idle_seconds} s (context switches, all threads):"
declare -A pss_kib idle_line idle_uss
on_display >"$tmp/before.pids"
for name in "${peers[@]}"; do
  MAP_WATCH_KEEP=1 watch "$name" >"$tmp/$name.keep" || true
  pid=$(cut -d' ' -f3 "$tmp/$name.keep")
  sleep 2
  before=$(switches "$pid"); sleep "$idle_seconds"; after=$(switches "$pid")
  read -r rss pss uss < <(awk '/^Rss:/{r=$2} /^Pss:/{p=$2} /^Private_(Clean|Dirty):/{u+=$2} END{print r, p, u}' \
    "/proc/$pid/smaps_rollup")
  pss_kib[$name]=$pss idle_uss[$name]=$uss
  threads=$(ls /proc/"$pid"/task | wc -l)
  others=$(comm -13 "$tmp/before.pids" <(on_display) | while read -r p; do
    [[ $p == "$pid" ]] || ours "$p" || { tr '\0' ' ' 2>/dev/null </proc/"$p"/cmdline | cut -c1-60; echo; }
  done | grep . | paste -sd';' || true)
  kill "$pid"; wait "$pid" 2>/dev/null || true
  for _ in $(seq 100); do [[ -d /proc/$pid ]] || break; sleep 0.02; done
  idle_line[$name]=$(printf '%s %s %s %s %s' "$rss" "$uss" $((after - before)) "$threads" "${others:-nothing}")
done
for name in "${peers[@]}"; do
  read -r rss uss wakeups threads others <<<"${idle_line[$name]}"
  printf '  %-6s PSS %5.1f MiB (%s of bare)  RSS %5.1f  private %5.1f (%s)  wake-ups %4d   threads %d   started: %s\n' \
    "$name" "$(awk -v k="${pss_kib[$name]}" 'BEGIN{print k/1024}')" "$(ratio "${pss_kib[$name]}" "${pss_kib[bare]}")" \
    "$(awk -v k="$rss" 'BEGIN{print k/1024}')" "$(awk -v k="$uss" 'BEGIN{print k/1024}')" "$(ratio "$uss" "${idle_uss[bare]}")" \
    "$wakeups" "$threads" "$others"
done

# Clicks: all at once on screen, clicked by turns. The bare window here is the one that
# starts the program with posix_spawn on release.
declare -A click_spot=([bar]="48:16" [spawn]="65:317" [tint2]="16:752" [wbar]="312:394")
targets=()
desktop_pids=${#pids[@]}
for name in "${peers[@]}"; do
  [[ $name == base ]] && continue # the same place as the bar
  [[ $name == bare ]] && name=spawn
  if [[ $name == spawn ]]; then
    QXBAR_RECORD=$tmp/spawn.jsonl "$build/bench/click_bench_window" 0 300 "$recorder" >/dev/null 2>&1 &
    t="Bare Click Window spawn"
  else
    # shellcheck disable=SC2046
    QXBAR_RECORD=$tmp/$name.jsonl $(command_of "$name") >/dev/null 2>&1 &
    t=${title[$name]}
  fi
  pids+=($!)
  for _ in $(seq 400); do xdotool search --onlyvisible --name "^$t\$" >/dev/null 2>&1 && break; sleep 0.05; done
  targets+=("$name:${click_spot[$name]}:$tmp/$name.jsonl")
done
sleep 1
echo
echo "click to the started program's main(), $clicks clicks each, taken by turns:"
"$build/bench/click_bench_clicker" "$clicks" "${targets[@]}" | tee "$tmp/clicks"
spawn_ms=$(awk '$1 == "spawn" {print $3}' "$tmp/clicks")
for name in bar tint2 wbar; do
  ms=$(awk -v n="$name" '$1 == n {print $3}' "$tmp/clicks")
  [[ -n $ms ]] && printf '  %-6s %s of bare spawn\n' "$name" "$(ratio "$ms" "$spawn_ms")"
done

for p in "${pids[@]:$desktop_pids}"; do kill "$p" 2>/dev/null || true; done
pids=("${pids[@]:0:$desktop_pids}")
sleep 0.5

# The first click taken: a fresh bar clicked on button 1 from its first picture on, every 5 ms,
# until the program starts; the time the click that did was sent, from exec and from the picture.
bars=(bar)
[[ -n $base ]] && bars+=(base)
for name in "${bars[@]}"; do : >"$tmp/$name.first"; done
for round in $(seq "$runs"); do
  for i in $(seq 0 $((${#bars[@]} - 1))); do
    name=${bars[$(((i + round) % ${#bars[@]}))]}
    QXBAR_RECORD=$tmp/first.jsonl MAP_WATCH_CLICK=$tmp/first.jsonl watch "$name" >>"$tmp/$name.first" ||
      echo "$name: first click run $round failed" >&2
    sleep 0.3
  done
done
echo
echo "first click taken (clicked from the first picture on, every 5 ms), median of $runs:"
for name in "${bars[@]}"; do
  f=$tmp/$name.first
  printf '  %-6s picture %7.2f ms   click taken %7.2f ms (%6.2f after the picture)   clicks sent %s   program main %7.2f ms\n' \
    "$name" "$(cut -d' ' -f2 "$f" | median)" "$(cut -d' ' -f4 "$f" | median)" \
    "$(awk '{print $4 - $2}' "$f" | median)" "$(cut -d' ' -f5 "$f" | median)" "$(cut -d' ' -f6 "$f" | median)"
done

# The setup windows: each round a fresh program per dialog, opened six times (the first open,
# then five more); the bar's button 1 opens "Configure Button" with Ctrl + left click, its
# button 2 "Configure QXBar" with a left click.
dialog_rounds=${DIALOG_ROUNDS:-5}
export QXBAR_WINDOWS_DIR=$tmp/windows
mkdir -p "$QXBAR_WINDOWS_DIR"
printf '[Options]\r\nNum_Buttons=3\r\nButton_Size=32\r\nLocation=1\r\nUse_HotKey=NO\r\n[Button_01]\r\nIcon=%s,0\r\nLeft=One,xterm,~,NORMAL\r\n[Button_02]\r\nIcon=%s,0\r\nLeft=CONFIGURE QXBAR\r\n' \
  "$tmp/icon.png" "$tmp/icon.png" >"$tmp/dialog.ini"
dialog_once() { # name kind -> "first warm" (ms)
  local name=$1 kind=$2 pid target
  case $name:$kind in
  bare:button) "$build/bench/bare_button_setup" >/dev/null 2>&1 & ;;
  bare:bar) "$build/bench/bare_button_setup" --bar-setup >/dev/null 2>&1 & ;;
  bar:*) "$build/qxbar" /I "$tmp/dialog.ini" >/dev/null 2>&1 & ;;
  base:*) "$base/qxbar" /I "$tmp/dialog.ini" >/dev/null 2>&1 & ;;
  esac
  pid=$!
  local window="QX's Button Bar"
  [[ $name == bare ]] && window="Bare Button Setup Opener"
  for _ in $(seq 400); do xdotool search --onlyvisible --name "^$window\$" >/dev/null 2>&1 && break; sleep 0.05; done
  sleep 1 # a user's first click comes later than this
  case $name:$kind in
  bare:button) target="bare:65:350:Bare Configure Button" ;;
  bare:bar) target="bare:65:350:plain:Bare Configure QXBar" ;;
  *:button) target="$name:48:16:Configure Button" ;;
  *:bar) target="$name:80:16:plain:Configure QXBar" ;;
  esac
  "$build/bench/dialog_click_bench" 6 "$target" | awk '{print $3, $7}'
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}
dialog_peers=(bar bare)
[[ -n $base ]] && dialog_peers+=(base)
for kind in button bar; do
  for name in "${dialog_peers[@]}"; do : >"$tmp/$name.$kind.dialog"; done
  for round in $(seq "$dialog_rounds"); do
    for i in $(seq 0 $((${#dialog_peers[@]} - 1))); do
      name=${dialog_peers[$(((i + round) % ${#dialog_peers[@]}))]}
      dialog_once "$name" "$kind" >>"$tmp/$name.$kind.dialog"
    done
  done
done
echo
echo "click to the setup window mapped, $dialog_rounds fresh programs each (first open; median of the five later):"
for kind in button bar; do
  [[ $kind == button ]] && caption="Configure Button" || caption="Configure QXBar"
  first_bare=$(cut -d' ' -f1 "$tmp/bare.$kind.dialog" | median)
  warm_bare=$(cut -d' ' -f2 "$tmp/bare.$kind.dialog" | median)
  for name in "${dialog_peers[@]}"; do
    first=$(cut -d' ' -f1 "$tmp/$name.$kind.dialog" | median)
    warm=$(cut -d' ' -f2 "$tmp/$name.$kind.dialog" | median)
    printf '  %-16s %-5s first %6.2f ms (%s of bare)   later %6.2f ms (%s of bare)\n' "$caption" "$name" \
      "$first" "$(ratio "$first" "$first_bare")" "$warm" "$(ratio "$warm" "$warm_bare")"
  done
done

echo
echo "import from the application menu (group list filled, beside a bare parser of the same rules):"
for entries in 1000 4000; do
  for b in "$build" ${base:+"$base"}; do
    [[ -x $b/bench/pm_import_bench ]] || continue
    printf '  %-5s ' "$([[ $b == "$build" ]] && echo bar || echo base)"
    QT_QPA_PLATFORM=offscreen "$b/bench/pm_import_bench" 9 "$entries" 2>/dev/null
  done
done

echo
"$build/bench/load_bench" "$tmp/load"
echo "load average at end: $(cut -d' ' -f1-3 /proc/loadavg)"
