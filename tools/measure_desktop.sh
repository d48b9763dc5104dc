#!/usr/bin/env bash
# Measures the desktop game against its frame, start-up and memory goals, release build, on a
# virtual display (Xvfb), and prints every figure beside its goal:
#   1. render time of a frame (Google Benchmark medians): the stall board, the wheel's spin and
#      the catch-up at 540 x 960 and 1080 x 1920, with the whole-screen redraws they needed;
#   2. the window's own frames in a measured spin, a catch-up and 10 s of steady play: the
#      slowest frame, frames over 16.7 ms and whole-screen redraws after the first frame;
#   3. CPU of an unchanged screen against a bare 60 Hz poll-and-sleep loop, settled (start-ups
#      left out) and over the whole run, the median of five rounds of the pair, and with the music
#      off; and of the stall board against a bare loop presenting empty frames, each pair one
#      after the other;
#   4. start-up from the exec to the first presented frame, median of 7 runs;
#   5. peak resident memory in a 540 x 960 window, in a window maximised to 3840 x 2160, and of
#      the headless console over a simulated week;
#   6. every view over tables of 1000 meals and 200 materials, and the frame cost of a save.
# Usage: tools/measure_desktop.sh [build-dir]   (default build/desktop-rel, built if needed)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/desktop-rel}
if [ ! -x "$build/snackstall" ] || [ ! -x "$build/bare_sdl_loop" ] || [ ! -x "$build/bench_render" ]; then
  cmake --preset release -B "$build" >/dev/null
  cmake --build "$build" -j "$(nproc)" \
    --target snackstall bare_sdl_loop bench_render bench_large_tables bench_save >/dev/null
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
# "<figure> (goal <op> <limit>): ok|OVER"
verdict() { awk -v v="$1" -v l="$3" -v op="$2" 'BEGIN {ok = op == "<=" ? v + 0 <= l + 0 : v + 0 >= l + 0; printf "%s", ok ? "ok" : "OVER"}'; }
# The median of a benchmark in ms and one of its counters, from Google Benchmark's console output.
median_ms() {
  awk -v name="$1" '$1 == name "_median" {v = $2; u = $3; if (u == "us") v /= 1000; if (u == "ns") v /= 1e6; printf "%.2f", v}' "$2"
}
counter() { grep -E "^$1_median" "$2" | sed -n "s/.* $3=\([0-9.k]*\).*/\1/p" | sed 's/k$/e3/' | awk '{printf "%g", $1}'; }

echo "== Render time of a frame (benchmark medians, software renderer)"
"$build/bench_render" --benchmark_filter='StallBoard|WheelSpin|CatchUp' >"$work/render.txt" 2>/dev/null
for row in "BM_StallBoardFrame/540x960/repeats:9 4" "BM_StallBoardChangedRegions/540x960/repeats:9 4" \
  "BM_WheelSpin/540x960/repeats:5 4" "BM_WheelSpin/1080x1920/repeats:5 8" \
  "BM_CatchUp/540x960/repeats:5 4" "BM_CatchUp/1080x1920/repeats:5 8"; do
  set -- $row
  ms=$(median_ms "$1" "$work/render.txt")
  whole=$(counter "$1" "$work/render.txt" whole_redraws)
  printf "   %-48s %6s ms (goal <= %s ms): %s" "${1%/repeats*}" "$ms" "$2" "$(verdict "$ms" "<=" "$2")"
  [ -n "$whole" ] && printf "; whole-screen redraws %s (goal 0 but for a screen that changes whole)" "$whole"
  echo
done

echo "== The window's frames (540 x 960 window, software display)"
window_frames() {  # script frames label
  xvfb-run -a -s "$screen" "$game" --data-dir "$work/w-$3" --seed 11 --verbose --console-script "$1" \
    --quit-after-frames "$2" 2>&1 >/dev/null | grep 'window frames' | tail -n 1
}
for run in "tools/wheel_spin.txt 360 spin" "tools/catch_up.txt 900 catch-up" "tools/stall_screenshot.txt 600 steady"; do
  set -- $run
  line=$(window_frames "$1" "$2" "$3")
  slowest=$(sed -n 's/.*slowest \([0-9.]*\) ms.*/\1/p' <<<"$line")
  over=$(sed -n 's/.*over 16.7 ms \([0-9]*\).*/\1/p' <<<"$line")
  whole=$(sed -n 's/.*whole-screen redraws \([0-9]*\).*/\1/p' <<<"$line")
  printf "   %-9s %5s frames: slowest %5s ms (goal <= 16.7): %s; over 16.7 ms: %s; whole-screen redraws %s%s\n" \
    "$3" "$2" "$slowest" "$(verdict "$slowest" "<=" 16.7)" "$over" "$whole" \
    "$([ "$3" = steady ] && echo " (goal 0): $(verdict "$whole" "<=" 0)")"
done

echo "== CPU over 20 s, one run after the other"
# The unchanged screen's cost is what the screen costs while it stays as it is: besides the whole
# run (start-up, the music's making and all), each side's CPU is read from /proc at 4 s and at
# 19 s after its start, when both have long settled, and given per second of that stretch.
# Every thread counts; the thread count is read at both ends, since a thread that ended in
# between would take its time with it (the figure is then marked).
# sampled OUT COMMAND...: runs COMMAND under /usr/bin/time (OUT.time) and writes to OUT.steady its
# CPU in ms a second between 4 s and 19 s after its start.
cat >"$work/sampled.sh" <<'SAMPLED'
out=$1
shift
/usr/bin/time -v -o "$out.time" "$@" &
timer=$!
pid=
for t in 1 2 3 4 5 6 7 8 9 10; do
  sleep 0.1
  pid=$(cut -d' ' -f1 "/proc/$timer/task/$timer/children" 2>/dev/null) && [ -n "$pid" ] && break
done
task_ns() {  # the CPU time of every thread of $1 so far, in ns
  local sum=0 ns rest f
  for f in /proc/$1/task/*/schedstat; do read -r ns rest <"$f" 2>/dev/null && sum=$((sum + ns)); done
  echo "$sum"
}
sleep 3
a=$(task_ns "$pid") ta=$(ls "/proc/$pid/task" | wc -l)
sleep 15
b=$(task_ns "$pid") tb=$(ls "/proc/$pid/task" | wc -l)
wait "$timer"
awk -v a="$a" -v b="$b" -v ta="$ta" -v tb="$tb" \
  'BEGIN {printf "%.2f%s\n", (b - a) / 15e6, (ta == tb ? "" : " (threads " ta " -> " tb ")")}' >"$out.steady"
SAMPLED
catalogue() {  # catalogue LABEL [console line]: the catalogue left open for 1200 frames
  {
    [ -n "${2:-}" ] && echo "$2"
    echo "call Menu NewGame"
    echo "call ModuleViewManager EnterCollection"
    echo "advance 0.5"
  } >"$work/$1.txt"
  xvfb-run -a -s "$screen" bash "$work/sampled.sh" "$work/$1" \
    "$game" --data-dir "$work/d-$1" --seed 11 --console-script "$work/$1.txt" --quit-after-frames 1200 \
    >/dev/null 2>&1
}
# The pair runs UNCHANGED_ROUNDS times (default 5), game then loop, and the median of the rounds'
# ratios is the figure: on a shared machine one pair can be a third off either way.
rounds=${UNCHANGED_ROUNDS:-5}
median() { sort -g | awk '{v[NR] = $1} END {printf "%.2f", NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
: >"$work/rounds"
for round in $(seq 1 "$rounds"); do
  catalogue still
  xvfb-run -a -s "$screen" bash "$work/sampled.sh" "$work/poll" "$bare" 20 poll >"$work/poll.out" 2>&1
  # settled game, settled loop, whole-run game, whole-run loop
  echo "$(cut -d' ' -f1 "$work/still.steady") $(cut -d' ' -f1 "$work/poll.steady")" \
    "$(cpu "$work/still.time") $(cpu "$work/poll.time")" >>"$work/rounds"
done
catalogue muted "prefs-set Music 0"
still_steady=$(cut -d' ' -f1 "$work/rounds" | median)
poll_steady=$(cut -d' ' -f2 "$work/rounds" | median)
still_cpu=$(cut -d' ' -f3 "$work/rounds" | median)
poll_cpu=$(cut -d' ' -f4 "$work/rounds" | median)
muted_steady=$(cut -d' ' -f1 "$work/muted.steady")
ratios=$(awk '{printf "%s%.2f", (NR > 1 ? " " : ""), ($2 > 0 ? $1 / $2 : 99)}' "$work/rounds")
steady=$(awk '{print ($2 > 0 ? $1 / $2 : 99)}' "$work/rounds" | median)
ratio=$(awk '{print ($4 > 0 ? $3 / $4 : 99)}' "$work/rounds" | median)
echo "   unchanged screen (the catalogue), medians of $rounds rounds: ${still_cpu} s in all, ${still_steady} ms a second" \
  "settled; bare poll-and-sleep loop: ${poll_cpu} s, ${poll_steady} ms a second ($(grep bare_sdl_loop "$work/poll.out" | tail -n 1))"
music=$(awk -v g="$still_steady" -v m="$muted_steady" 'BEGIN {printf "%.2f", g - m}')
echo "   the same with the music switched off (one run): $(cpu "$work/muted.time") s in all, ${muted_steady} ms a" \
  "second settled (the music playing: $music ms a second)"
echo "   ratio unchanged screen / poll loop, settled, median of the rounds: $steady (goal <= 2):" \
  "$(verdict "$steady" "<=" 2); the rounds: $ratios; whole run: $ratio"
xvfb-run -a -s "$screen" /usr/bin/time -v -o "$work/game.time" \
  "$game" --data-dir "$work/d1" --seed 11 --verbose --console-script tools/stall_screenshot.txt --quit-after-frames 1200 \
  >/dev/null 2>"$work/game.err"
display=$(sed -n 's/.*drawing with the \([a-z]*\) display.*/\1/p' "$work/game.err" | head -n 1)
xvfb-run -a -s "$screen" /usr/bin/time -v -o "$work/bare.time" "$bare" 20 "$display" >"$work/bare.out" 2>&1
game_cpu=$(cpu "$work/game.time")
bare_cpu=$(cpu "$work/bare.time")
ratio=$(awk -v g="$game_cpu" -v b="$bare_cpu" 'BEGIN {printf "%.2f", (b > 0 ? g / b : 99)}')
echo "   stall board selling ($display display): ${game_cpu} s; bare loop presenting empty frames: ${bare_cpu} s"
echo "   ratio stall board / presenting loop: $ratio (goal <= 1.5): $(verdict "$ratio" "<=" 1.5)"

echo "== Start-up from the exec to the first presented frame (7 runs)"
for i in 1 2 3 4 5 6 7; do
  xvfb-run -a -s "$screen" bash -c 'SNACK_EXEC_AT=$EPOCHREALTIME exec "$0" "$@"' \
    "$game" --data-dir "$work/d2" --seed 1 --exit-after-first-frame 2>/dev/null |
    sed -n 's/first frame presented after \([0-9.]*\) ms/\1/p'
done | sort -n >"$work/startup"
echo "   runs (ms): $(tr '\n' ' ' <"$work/startup")"
startup=$(awk '{v[NR]=$1} END {printf "%.1f", v[int((NR+1)/2)]}' "$work/startup")
echo "   median: $startup ms (goal <= 80): $(verdict "$startup" "<=" 80)"

echo "== Peak memory"
xvfb-run -a -s "$screen" /usr/bin/time -v -o "$work/win.time" \
  "$game" --data-dir "$work/d3" --seed 11 --console-script tools/stall_screenshot.txt --quit-after-frames 1800 \
  >/dev/null 2>&1
m=$(rss "$work/win.time")
echo "   540 x 960 window, 30 s on the stall board: $m MB (goal <= 30): $(verdict "$m" "<=" 30)"
xvfb-run -a -s '-screen 0 3840x2160x24' /usr/bin/time -v -o "$work/win4k.time" \
  "$game" --data-dir "$work/d5" --seed 11 --console-script tools/stall_screenshot.txt --quit-after-frames 600 \
  --window-size 3840x2160 >/dev/null 2>&1
m=$(rss "$work/win4k.time")
echo "   window maximised to 3840 x 2160, 10 s on the stall board: $m MB (goal <= 50): $(verdict "$m" "<=" 50)"
{
  grep -v '^#' tools/stall_screenshot.txt | grep -v '^$'
  # A week: seven days of the day clock, the stalls selling all along.
  echo "advance 840 0.05"
  echo "state"
  echo "quit"
} >"$work/week.txt"
/usr/bin/time -v -o "$work/week.time" "$game" --headless --data-dir "$work/d4" --seed 11 <"$work/week.txt" >"$work/week.out"
m=$(rss "$work/week.time")
echo "   headless console, a simulated week: $m MB (goal <= 30): $(verdict "$m" "<=" 30)"

echo "== Tables of 1000 meals and 200 materials (benchmark medians)"
"$build/bench_large_tables" >"$work/tables.txt" 2>/dev/null
grep '_median' "$work/tables.txt" | awk '{print $1}' | sed 's/_median$//' | while read -r name; do
  ms=$(median_ms "$name" "$work/tables.txt")
  printf "   %-52s %6s ms (goal <= 1): %s\n" "${name%/repeats*}" "$ms" "$(verdict "$ms" "<=" 1)"
done

echo "== A save's cost to its frame (the disk's part on the store's thread)"
"$build/bench_save" --benchmark_filter=SaveData >"$work/save.txt" 2>/dev/null
ms=$(median_ms "BM_SaveData/repeats:7" "$work/save.txt")
worst=$(counter "BM_SaveData/repeats:7" "$work/save.txt" worst_us | awk '{printf "%.2f", $1 / 1000}')
worst_cpu=$(counter "BM_SaveData/repeats:7" "$work/save.txt" worst_cpu_us | awk '{printf "%.2f", $1 / 1000}')
echo "   median $ms ms; slowest of the run ${worst} ms on the clock, ${worst_cpu} ms of the game thread's CPU (goal <= 1): $(verdict "$worst_cpu" "<=" 1)"
