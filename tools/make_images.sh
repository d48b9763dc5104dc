#!/usr/bin/env bash
# Redraws the pictures the repository ships, with the game's own renderer:
#   docs/stall.png, docs/market.png,   the README's screenshots: the stall board, the market,
#   docs/catalogue.png, docs/wheel.png the catalogue and the lucky wheel
#   packaging/snackstall.png           the 256 x 256 icon of the desktop menu entry
# Each screenshot is the state its console script tools/<name>_screenshot.txt sets up.
# Usage: tools/make_images.sh [path/to/snackstall]   (default: build/release/snackstall)
set -euo pipefail
cd "$(dirname "$0")/.."
bin=${1:-build/release/snackstall}
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
mkdir -p docs packaging
for shot in stall market catalogue wheel; do
  rm -rf "$data/$shot"
  "$bin" --screenshot "docs/$shot.png" --console-script "tools/${shot}_screenshot.txt" --frames 1 --seed 11 \
    --data-dir "$data/$shot"
done
"$bin" --write-icon packaging/snackstall.png
echo "make_images: wrote docs/{stall,market,catalogue,wheel}.png and packaging/snackstall.png"
