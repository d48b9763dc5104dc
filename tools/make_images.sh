#!/usr/bin/env bash
# Redraws the pictures the repository ships, with the game's own renderer:
#   docs/stall.png                       the stall board (README screenshot)
#   packaging/icons/NxN/<app id>.png     the menu entry's icon at every size the package installs
# Usage: tools/make_images.sh [path/to/snackstall]   (default: build/release/snackstall)
set -euo pipefail
cd "$(dirname "$0")/.."
bin=${1:-build/release/snackstall}
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
mkdir -p docs
"$bin" --screenshot docs/stall.png --console-script tools/stall_screenshot.txt --frames 1 --seed 11 --data-dir "$data"
# The icons carry the menu entry's name.
app_id=$(basename packaging/*.desktop .desktop)
for size in 16 24 32 48 64 128 256 512; do
  mkdir -p "packaging/icons/${size}x${size}"
  "$bin" --write-icon "packaging/icons/${size}x${size}/$app_id.png" --icon-size "$size"
done
echo "make_images: wrote docs/stall.png and the icons in packaging/icons"
