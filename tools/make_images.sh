#!/usr/bin/env bash
# Redraws the pictures the repository ships, with the game's own renderer:
#   docs/stall.png            the stall board (README screenshot)
#   packaging/snackstall.png  the 256 x 256 icon of the desktop menu entry
# Usage: tools/make_images.sh [path/to/snackstall]   (default: build/release/snackstall)
set -euo pipefail
cd "$(dirname "$0")/.."
bin=${1:-build/release/snackstall}
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
mkdir -p docs packaging
"$bin" --screenshot docs/stall.png --console-script tools/stall_screenshot.txt --frames 1 --seed 11 --data-dir "$data"
"$bin" --write-icon packaging/snackstall.png
echo "make_images: wrote docs/stall.png and packaging/snackstall.png"
