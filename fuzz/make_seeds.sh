#!/usr/bin/env bash
# Writes the seed corpus of every fuzz target from the shipped data: the five tables, the
# settings, saved games and a store written by the game itself, and the console lines of
# fuzz/console_lines.txt. Usage: fuzz/make_seeds.sh SNACKSTALL_BINARY OUT_DIR
set -euo pipefail
cd "$(dirname "$0")/.."
bin=$1
out=$2
rm -rf "$out"
mkdir -p "$out"/{fuzz_table,fuzz_settings,fuzz_document,fuzz_store,fuzz_console}

# The first byte picks the table: 0 meals, 1 materials, 2 buffs, 3 events, 4 festival sets.
i=0
for t in Meal Material Buff Event Crazy; do
  { printf "\\x0$i"; cat "assets/Data/$t.csv"; } >"$out/fuzz_table/$t"
  i=$((i + 1))
done
cp assets/settings.json "$out/fuzz_settings/settings.json"

# Saved games and a store, written by the game as a player would make them.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$bin" --headless --seed 5 --data-dir "$work/data" >/dev/null <<COMMANDS
call SaveAndReload ExportData "$out/fuzz_document/new-game.json"
call Menu NewGame
call SaveAndReload ExportData "$out/fuzz_document/day-one.json"
set PlayerAttribute.money 5000
call Goods[0] BuyTen
call Goods[1] BuyTen
call Goods[2] BuyTen
call Meal[2] ClickUnlock
call WarehouseMajor Upgrade
call Create CreateMeal
set Event.eventPro 0
set Event.eventId 3
call Event GetBuff
set CrazyThursday.buffID 2
call CrazyThursday Play
advance 30 0.1
call SaveAndReload ExportData "$out/fuzz_document/under-way.json"
call SaveAndReload SaveData
quit
COMMANDS
cp "$work/data/prefs.sqlite3" "$out/fuzz_store/played.sqlite3"
rm -f "$out/fuzz_document/new-game.json"  # nothing to export before a game exists

# Each line from each of the three starts the first byte chooses (the menu, a new game, a game
# under way).
n=0
while IFS= read -r line; do
  n=$((n + 1))
  for start in 0 1 2; do
    { printf "\\x0$start"; printf '%s' "$line"; } >"$out/fuzz_console/line-$n-$start"
  done
done <fuzz/console_lines.txt
