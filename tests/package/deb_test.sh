#!/usr/bin/env bash
# The game as a Debian user gets it. Builds the .deb from the player's build (the `play` preset),
# checks what it ships (the AppStream record with its menu entry, every icon size), then installs
# it on a fresh Debian made with debootstrap, with nothing else, and starts it the way its menu
# entry does, as an ordinary user from the root directory, under a virtual display.
#
# Usage: tests/package/deb_test.sh [--root ROOT]
#        tests/package/deb_test.sh --prepare-root ROOT
# The fresh system needs root (debootstrap, chroot, mounts in a private namespace); as another
# user that part runs through sudo. It downloads a minimal Debian (about 500 MB unpacked into a
# temporary directory that is removed afterwards) from the mirror this machine's apt uses.
# --prepare-root makes that fresh Debian at ROOT and nothing else, so that it can be made while
# something else runs (scripts/test starts it in the background before its builds); the test
# then takes it with --root ROOT and installs on it, and whoever made ROOT removes it. Without
# --root the test makes its own.
set -euo pipefail

icon_sizes=(16 24 32 48 64 128 256 512)
here=$(cd "$(dirname "$0")" && pwd)

fail() {
  echo "package test: $*" >&2
  exit 1
}

# --- the fresh system (runs as root) ------------------------------------------------------------
# A minimal Debian of this machine's release at `root`, from the mirror this machine's apt uses,
# with nothing installed into it; `root.ready` says it is complete. debootstrap runs in a private
# mount and process namespace: the mounts it makes inside the root go with it, and so do all its
# processes when it is stopped before it ends.
make_fresh_root() {
  local root=$1
  local codename mirror
  codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
  [ -n "$codename" ] || fail "cannot tell which Debian release this machine runs"
  mirror=$(apt-get indextargets --format '$(RELEASE) $(REPO_URI)' 'Identifier: Packages' 2>/dev/null |
    awk -v suite="$codename" '$1 == suite { print $2; exit }')
  echo "package test: a fresh Debian $codename in $root"
  rm -f "$root.ready"
  if ! unshare --mount --pid --kill-child --propagation private \
    debootstrap --variant=minbase "$codename" "$root" ${mirror:+"$mirror"} >"$root.debootstrap.log" 2>&1; then
    tail -20 "$root.debootstrap.log" >&2
    fail "debootstrap failed"
  fi
  touch "$root.ready"
}

# Installs the package into the fresh Debian at `root` and starts the game there; leaves the
# window's picture and the game's messages in root/home/player.
install_and_start() {
  local deb=$1 root=$2 app_id=$3
  cp "$deb" "$root/tmp/snackstall.deb"
  cat >"$root/tmp/install_and_start.sh" <<EOF
set -eu
export DEBIAN_FRONTEND=noninteractive
log=/tmp/apt.log
apt-get update -qq >\$log 2>&1 || { cat \$log; exit 1; }
# The package alone, with only what it declares: a missing dependency shows here or below.
apt-get install -y -qq --no-install-recommends /tmp/snackstall.deb >\$log 2>&1 || { cat \$log; exit 1; }
if ldd /usr/bin/snackstall | grep 'not found'; then echo "libraries the game links are not installed"; exit 1; fi
fc-list ':lang=zh-cn' | grep -q . || { echo "no font for Chinese text was installed"; exit 1; }
fc-list ':charset=1f35c' | grep -q . || { echo "no emoji font was installed"; exit 1; }
# Then the display to start it on; none of this is the game's.
apt-get install -y -qq --no-install-recommends xvfb xauth >\$log 2>&1 || { cat \$log; exit 1; }
useradd --create-home player
entry=/usr/share/applications/$app_id.desktop
# The menu's command, without the field codes (%f, %U, ...) a launcher would fill in.
command=\$(sed -n 's/^Exec=//p' "\$entry" | head -1 | sed 's/ *%[a-zA-Z]//g')
[ -n "\$command" ] || { echo "no Exec line in \$entry"; exit 1; }
echo "package test: starting \$command"
cd /
set +e
runuser -u player -- env -i HOME=/home/player PATH=/usr/local/bin:/usr/bin:/bin \
  xvfb-run -a -s '-screen 0 1280x1200x24' \$command \
  --quit-after-frames 120 --capture-window /home/player/window.png --verbose \
  >/home/player/stdout.txt 2>/home/player/stderr.txt
echo \$? >/home/player/exit-code
EOF
  # A private mount and process namespace: /proc and /dev appear only inside, and whatever the
  # game or the display leave running ends with it.
  unshare --mount --pid --fork --propagation private sh -c '
    mount -t proc proc "$1/proc" && mount --rbind /dev "$1/dev" &&
    chroot "$1" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin sh /tmp/install_and_start.sh' sh "$root" ||
    fail "installing on the fresh system failed"
}

as_root() {
  if [ "$(id -u)" -eq 0 ]; then
    "$@"
  else
    command -v sudo >/dev/null 2>&1 || fail "installing on a fresh system needs root or sudo"
    sudo "$@"
  fi
}

prepared=
case "${1:-}" in
  --fresh-root)
    # As root: the package installed on the fresh Debian at ROOT (made here unless ready).
    [ $# -eq 4 ] || fail "usage: $0 --fresh-root DEB ROOT APP_ID"
    [ -e "$3.ready" ] || make_fresh_root "$3"
    install_and_start "$2" "$3" "$4"
    exit 0
    ;;
  --prepare-root)
    [ $# -eq 2 ] || fail "usage: $0 --prepare-root ROOT"
    [ ! -e "$2" ] || fail "$2 exists: the fresh Debian is made in a new directory"
    root=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
    if [ "$(id -u)" -eq 0 ]; then
      bash "$here/deb_test.sh" --make-root "$root"
    else
      # Often in the background, where a password cannot be asked: sudo -v first.
      sudo -n bash "$here/deb_test.sh" --make-root "$root" ||
        fail "making the fresh Debian needs root, or sudo that asks no password (run sudo -v first)"
    fi
    exit 0
    ;;
  --make-root)
    # As root: --prepare-root's work.
    make_fresh_root "$2"
    exit 0
    ;;
  --root)
    [ $# -eq 2 ] || fail "usage: $0 --root ROOT"
    prepared=$(cd "$2" && pwd) || fail "no prepared root at $2"
    [ -e "$prepared.ready" ] || fail "$prepared is no complete fresh Debian (made with --prepare-root)"
    ;;
  "") ;;
  *) fail "unknown argument '$1' (usage: $0 [--root ROOT] | --prepare-root ROOT)" ;;
esac

# --- build and look inside the package ----------------------------------------------------------
cd "$here/../.."
jobs=$(nproc 2>/dev/null || echo 2)
rm -f build/play/snackstall_*.deb  # one from an earlier version would be taken for this one
build_log=$(mktemp)
if ! { cmake --preset play && cmake --build --preset play -j "$jobs" --target package; } >"$build_log" 2>&1; then
  tail -40 "$build_log" >&2
  fail "building the .deb failed"
fi
rm -f "$build_log"
shopt -s nullglob
debs=(build/play/snackstall_*.deb)
[ ${#debs[@]} -eq 1 ] || fail "expected one .deb in build/play, found ${#debs[@]}"
deb=$(pwd)/${debs[0]}
echo "package test: built ${debs[0]}"
echo "package test: Depends: $(dpkg-deb -f "$deb" Depends)"

work=$(mktemp -d)
root=${prepared:-$work/root}
cleanup() {
  # The namespace's mounts are gone by now; --one-file-system guards against any that are not.
  rm -rf --one-file-system "$work" 2>/dev/null || as_root rm -rf --one-file-system "$work"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP
tree=$work/contents
dpkg-deb -x "$deb" "$tree"
[ -x "$tree/usr/bin/snackstall" ] || fail "the package has no /usr/bin/snackstall"
[ -f "$tree/usr/share/snackstall/assets/settings.json" ] || fail "the package has no assets"
entries=("$tree"/usr/share/applications/*.desktop)
[ ${#entries[@]} -eq 1 ] || fail "expected one menu entry in the package, found ${#entries[@]}"
app_id=$(basename "${entries[0]}" .desktop)
# The AppStream record, then the record with the menu entry it launches, as software centres
# read them from an installed system (the tree check alone passes a tree without a record).
record=$tree/usr/share/metainfo/$app_id.metainfo.xml
[ -f "$record" ] || fail "the package has no AppStream record $app_id.metainfo.xml"
appstreamcli validate --no-net "$record" || fail "appstreamcli rejects the AppStream record"
appstreamcli validate-tree --no-net "$tree" || fail "appstreamcli rejects the installed files"
desktop-file-validate "$tree/usr/share/applications/$app_id.desktop" || fail "the menu entry is invalid"
icon=$(sed -n 's/^Icon=//p' "$tree/usr/share/applications/$app_id.desktop")
for size in "${icon_sizes[@]}"; do
  file=$tree/usr/share/icons/hicolor/${size}x${size}/apps/$icon.png
  [ -f "$file" ] || fail "no ${size}px icon named $icon"
  info=$(python3 "$here/picture.py" "$file") || fail "cannot read the ${size}px icon"
  read -r w h colours <<<"$info"
  [ "$w" = "$size" ] && [ "$h" = "$size" ] || fail "the ${size}x${size} icon is ${w}x${h}"
  [ "$colours" -gt 10 ] || fail "the ${size}px icon has only $colours colours"
done
echo "package test: AppStream record, menu entry and ${#icon_sizes[@]} icon sizes are valid"

# --- install on a fresh system and start it from the menu entry ---------------------------------
as_root bash "$here/deb_test.sh" --fresh-root "$deb" "$root" "$app_id"

player=$root/home/player
code=$(cat "$player/exit-code")
[ "$code" = 0 ] || fail "the game started from its menu entry exited with $code: $(cat "$player/stderr.txt")"
grep -q "drawing with the" "$player/stderr.txt" || fail "the game opened no window: $(cat "$player/stderr.txt")"
[ -d "$player/.local/share/snackstall" ] || fail "the game kept no data in the player's data directory"
info=$(python3 "$here/picture.py" "$player/window.png") || fail "the game wrote no picture of its window"
read -r w h colours <<<"$info"
[ "$colours" -gt 100 ] || fail "the window showed only $colours colours ($w x $h)"
echo "package test: installed on a fresh system, started from the menu entry, drew a ${w}x${h} window with $colours colours"
echo "package test: passed"
