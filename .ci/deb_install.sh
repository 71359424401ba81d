#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# CI: the Debian package on this machine. Installs the package ./package.sh
# writes with apt-get, starts the game from another folder the way the
# desktop's menu does (the .desktop file's Exec) on a private Xvfb server,
# checks its window appears and closes with status 0, plays a Tiled map
# named from the user's folder the same way, then purges the package and
# checks nothing of it is left.
#
# Safe to run as root on a shared machine: it refuses to run when tilewalk
# is already installed (that install is not ours to replace or remove), it
# removes the package on every way out once it has installed it, and all
# else it writes goes to one scratch folder.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh
. scripts/xvfb.sh
. tests/xvfb/window_checks.sh
scripts/deps.sh "${TEST_PACKAGES[@]}"

sudo=
[ "$(id -u)" -ne 0 ] && sudo=sudo
# apt-get's words go to a log, shown when it fails.
apt() {
  DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=1200 -y -qq "$@" \
    >"$work/apt.log" 2>&1 || { cat "$work/apt.log" >&2; return 1; }
}
installed() { dpkg-query -W -f='${Status}' tilewalk 2>/dev/null | grep -q 'install ok installed'; }
# Whether dpkg holds anything of tilewalk: installed, half-installed or its
# configuration files.
known() {
  local status
  status=$(dpkg-query -W -f='${Status}' tilewalk 2>/dev/null) || return 1
  [[ -n $status && $status != *not-installed ]]
}
if known; then
  fail "a tilewalk package is already on this machine; remove it first (this check installs and removes its own)"
fi

deb=$(./package.sh | tail -n1)
cmake --preset release >/dev/null
cmake --build --preset release --target xprobe >/dev/null
XPROBE=$PWD/build/release/tests/xprobe

xvfb_scratch # sets work, the scratch folder
ours=
cleanup() {
  set +e
  if [ -n "$ours" ] && installed; then apt purge tilewalk; fi
  xvfb_cleanup
}
trap cleanup EXIT

# apt reads the file as its own unprivileged user, so the copy lies in a
# folder that user may enter.
chmod 755 "$work"
cp "$deb" "$work/"
deb=$work/$(basename "$deb")
chmod 644 "$deb"
ours=1
apt install --no-install-recommends "$deb"
installed || fail "apt-get did not install tilewalk"
dpkg -L tilewalk >"$work/files"

# ---- From the menu ---------------------------------------------------------------
desktop=$(grep '/applications/tilewalk\.desktop$' "$work/files") || fail "no menu entry installed"
grep -q '^Icon=tilewalk$' "$desktop" || fail "the menu entry names no tilewalk icon"
grep -q '/icons/hicolor/48x48/apps/tilewalk\.png$' "$work/files" || fail "no 48 x 48 icon installed"
exec_line=$(sed -n 's/^Exec=//p' "$desktop")
[ -n "$exec_line" ] || fail "the menu entry has no Exec"
[[ $exec_line != *%* ]] || fail "the menu entry's Exec takes arguments: $exec_line"

start_xvfb "$work" 1280x800x24 || fail "no X server"
export SDL_VIDEODRIVER=x11
mkdir "$work/home"
# The menu's command, split into words as the menu does (it has no quotes
# or field codes), from a folder with no level in it.
# shellcheck disable=SC2086
(cd "$work/home" && exec timeout 120 $exec_line) &
game=$!
"$XPROBE" find MainForm $PATIENCE >"$work/window" || fail "no window named MainForm appeared"
"$XPROBE" wait-pixel $LEFT $TOP $NAVY $PATIENCE || fail "the window was never painted"
read -r wid _ <"$work/window"
"$XPROBE" close "$wid" || fail "could not send the close request"
wait_exit "the close request"

# ---- A Tiled map of the user's, named from the user's folder -----------------------------
games=$(grep '/games/tilewalk$' "$work/files") || fail "no tilewalk command installed"
"$(dirname "$games")/tilewalk-level" "$(dirname "$(grep '/MainMap\.map$' "$work/files")")/MainMap.map" \
  --to-tiled "$work/home/mine.tmx" >/dev/null || fail "the installed tilewalk-level exported no map"
(cd "$work/home" && exec timeout 120 "$games" mine.tmx 2>"$work/stderr") &
game=$!
"$XPROBE" find MainForm $PATIENCE >"$work/window" ||
  fail "the installed game did not play mine.tmx from the user's folder: $(cat "$work/stderr")"
read -r wid _ <"$work/window"
"$XPROBE" close "$wid" || fail "could not send the close request"
wait_exit "the close request with a map named"

# ---- Removal leaves nothing behind -----------------------------------------------------
apt purge tilewalk
ours=
if known; then fail "dpkg still holds tilewalk after the purge"; fi
if dpkg -L tilewalk >/dev/null 2>&1; then fail "dpkg -L still lists tilewalk's files"; fi
while read -r f; do
  [ -e "$f" ] || continue
  # Only a folder may stay, one that holds others' files or that another
  # package owns (base-files ships /usr/games empty).
  [ -d "$f" ] || fail "$f is left after the purge"
  [ -n "$(ls -A "$f")" ] || dpkg -S "$f" >/dev/null 2>&1 ||
    fail "the empty folder $f is left after the purge"
done <"$work/files"
echo "ok: installed, played from the menu's command and with a map of the user's, purged"
