#!/usr/bin/env bash
# Redraws the pictures the repository ships, with the game's own renderer:
#   docs/stall.png, docs/market.png,     the README's screenshots: the stall board, the market,
#   docs/catalogue.png, docs/wheel.png   the catalogue and the lucky wheel
#   docs/statistics.png                  the statistics page after a played week
#   packaging/icons/NxN/<app id>.png     the menu entry's icon at every size the package installs
# Each screenshot is the state its console script tools/<name>_screenshot.txt sets up.
# Usage: tools/make_images.sh [path/to/snackstall]   (default: build/release/snackstall)
set -euo pipefail
cd "$(dirname "$0")/.."
bin=${1:-build/release/snackstall}
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
mkdir -p docs
for shot in stall market catalogue wheel statistics; do
  "$bin" --screenshot "docs/$shot.png" --console-script "tools/${shot}_screenshot.txt" --frames 1 --seed 11 \
    --data-dir "$data/$shot"
done
# The icons carry the menu entry's name.
app_id=$(basename packaging/*.desktop .desktop)
for size in 16 24 32 48 64 128 256 512; do
  mkdir -p "packaging/icons/${size}x${size}"
  "$bin" --write-icon "packaging/icons/${size}x${size}/$app_id.png" --icon-size "$size"
done
echo "make_images: wrote docs/{stall,market,catalogue,wheel,statistics}.png and the icons in packaging/icons"
