#!/usr/bin/env bash
# Measures the desktop game on a virtual display (Xvfb), release build:
#   1. CPU time of a 20 s window session showing the stall board against a bare SDL loop that
#      presents empty frames at the same pace, and their ratio (target <= 1.5);
#   2. start-up to the first presented frame, median of several runs (target <= 300 ms);
#   3. peak resident memory of a 60 s window session (target <= 80 MB) and of the headless
#      console over a simulated week of play (target <= 30 MB).
# Usage: tools/measure_desktop.sh [build-dir]   (default build/desktop-rel, built if needed)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/desktop-rel}
if [ ! -x "$build/snackstall" ] || [ ! -x "$build/bare_sdl_loop" ]; then
  cmake --preset release -B "$build" >/dev/null
  cmake --build "$build" -j "$(nproc)" --target snackstall bare_sdl_loop >/dev/null
fi
game=$build/snackstall
bare=$build/bare_sdl_loop
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SDL_AUDIODRIVER=dummy
screen='-screen 0 1280x1200x24'

# Seconds of CPU (user + system) and peak RSS in MB from a /usr/bin/time -v report.
cpu() { awk -F': ' '/User time/ {u=$2} /System time/ {s=$2} END {printf "%.2f", u + s}' "$1"; }
rss() { awk -F': ' '/Maximum resident set size/ {printf "%.1f", $2 / 1024}' "$1"; }

echo "== CPU over 20 s: stall board vs a bare SDL loop presenting empty frames (one after the other)"
xvfb-run -a -s "$screen" /usr/bin/time -v -o "$work/game.time" \
  "$game" --data-dir "$work/d1" --seed 11 --verbose --console-script tools/stall_screenshot.txt --quit-after-frames 1200 \
  >/dev/null 2>"$work/game.err"
display=$(sed -n 's/.*drawing with the \([a-z]*\) display.*/\1/p' "$work/game.err" | head -n 1)
game_cpu=$(cpu "$work/game.time")
game_wall=$(awk -F': ' '/Elapsed \(wall clock\)/ {print $2}' "$work/game.time")
echo "   game ($display display): ${game_cpu} s CPU for 1200 frames (wall ${game_wall})"
for mode in software gpu; do
  xvfb-run -a -s "$screen" /usr/bin/time -v -o "$work/bare-$mode.time" "$bare" 20 "$mode" >"$work/bare-$mode.out" 2>&1
  echo "   bare, $mode presenting: $(cpu "$work/bare-$mode.time") s CPU, $(tail -n 1 "$work/bare-$mode.out")"
done
bare_cpu=$(cpu "$work/bare-$display.time")
awk -v g="$game_cpu" -v b="$bare_cpu" -v d="$display" \
  'BEGIN {printf "   ratio game / bare loop presenting the same way (%s): %.2f (target <= 1.5)\n", d, g / b}'

echo "== Start-up to the first presented frame (7 runs)"
for i in 1 2 3 4 5 6 7; do
  xvfb-run -a -s "$screen" "$game" --data-dir "$work/d2" --seed 1 --exit-after-first-frame 2>/dev/null |
    sed -n 's/first frame presented after \([0-9.]*\) ms/\1/p'
done | sort -n | tee "$work/startup" | tr '\n' ' ' | sed 's/^/   runs (ms): /'
echo
awk '{v[NR]=$1} END {printf "   median: %.1f ms (target <= 300)\n", v[int((NR+1)/2)]}' "$work/startup"

echo "== Peak memory"
xvfb-run -a -s "$screen" /usr/bin/time -v -o "$work/win60.time" \
  "$game" --data-dir "$work/d3" --seed 11 --console-script tools/stall_screenshot.txt --quit-after-frames 3600 \
  >/dev/null 2>&1
echo "   window, 60 s on the stall board: $(rss "$work/win60.time") MB (target <= 80)"
{
  grep -v '^#' tools/stall_screenshot.txt | grep -v '^$'
  # A week: seven days of the day clock, the stalls selling all along.
  echo "advance 840 0.05"
  echo "state"
  echo "quit"
} >"$work/week.txt"
/usr/bin/time -v -o "$work/week.time" "$game" --headless --data-dir "$work/d4" --seed 11 <"$work/week.txt" >"$work/week.out"
day=$(tail -n 2 "$work/week.out" | head -n 1 | sed -n 's/.*"day":\([0-9]*\).*/\1/p')
echo "   headless console, a simulated week (now day ${day:-?}): $(rss "$work/week.time") MB (target <= 30)"
