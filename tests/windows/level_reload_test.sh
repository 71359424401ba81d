#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# tilewalk.exe LEVEL under Wine in a real X window on a private Xvfb server:
# a Tiled JSON map (.tmj, its tilesets embedded by Tiled) named from another
# folder is played with the game's own pictures; renamed over, the window
# shows the new level; a broken save written in place shows its error box
# while the last good level stays on screen; a good save after it is played
# again; closing the window ends it with status 0. A Tiled XML map (.tmx)
# gets an error box saying this build reads no XML, then status 1. Every wait
# is bounded and the server and Wine go away on every path. Status 77
# (skipped) when there is no Windows build, no Wine or no Tiled.
#
#   level_reload_test.sh WINDOWS_OUT XPROBE LINUX_LEVEL
set -euo pipefail
here=$(dirname "${BASH_SOURCE[0]}")
. "$here/../../scripts/xvfb.sh"
. "$here/../../scripts/wine.sh"
. "$here/../xvfb/window_checks.sh"
win_out=$(realpath -m "$1")
XPROBE=$(realpath "$2")
linux_level=$(realpath "$3")
TILEWALK=$win_out/tilewalk.exe
shot_name=tilewalk-windows-level-reload-test

if [ ! -f "$TILEWALK" ]; then
  echo "no Windows build in $win_out (./windows.sh makes one): skipped"
  exit 77
fi
command -v wine >/dev/null || { echo "wine is not installed: skipped"; exit 77; }
command -v tiled >/dev/null || { echo "tiled is not installed: skipped"; exit 77; }

xvfb_scratch
trap 'wine_stop; xvfb_cleanup' EXIT
work=$(realpath "$work")
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/packages.sh lists it)"
done

# level COLUMN: one screen, ground of platform pictures in row 7, and one
# platform picture more at (COLUMN, 3): 5 or 13, clear of an error box in
# the middle of the screen.
level() {
  local c r
  printf '16\n8\n\n'
  for ((c = 0; c < 16; c++)); do
    for ((r = 0; r < 8; r++)); do
      if ((r == 7 || (r == 3 && c == $1))); then printf '1 '; else printf -- '-1 '; fi
    done
    echo
  done
  for ((c = 0; c < 16; c++)); do echo "0 0 0 0 0 0 0 1"; done
}
cell() { echo $(($1 * 50 + 25)) $((100 + $2 * 50 + 25)); } # COL ROW: window X Y of a cell's middle

mkdir "$work/levels" "$work/saves" "$work/elsewhere" "$work/xdg"
chmod 700 "$work/xdg"
for n in 5 13; do
  level $n >"$work/saves/$n.map"
  "$linux_level" "$work/saves/$n.map" --to-tiled "$work/saves/$n.tmx" >/dev/null ||
    fail "tilewalk-level could not export $n.map"
  env QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$work/xdg" HOME="$work" timeout 60 \
    tiled --embed-tilesets --export-map json "$work/saves/$n.tmx" "$work/saves/$n.tmj" \
    >"$work/tiled.log" 2>&1 || fail "tiled could not export $n.tmx: $(cat "$work/tiled.log")"
done
map=$work/levels/my.tmj
cp "$work/saves/5.tmj" "$map"

start_xvfb "$work" 1280x800x24 || fail "no X server"
wine_prefix "$win_out/../wine" || fail "no Wine prefix"

# ---- A .tmj named from another folder ----------------------------------------------
(cd "$work/elsewhere" && exec timeout 120 wine "$TILEWALK" '..\levels\my.tmj' 2>"$work/stderr") &
game=$!
"$XPROBE" find MainForm $PATIENCE >"$work/window" || fail "no window named MainForm appeared"
"$XPROBE" wait-pixel $LEFT $TOP $NAVY $PATIENCE || fail "the window was never painted navy"
read -r px py <<<"$(cell 5 7)"
plat=$(pixel "$px" "$py")
[ "$plat" != FFFFFF ] || fail "the ground shows no platform picture (the game's own Data)"
screen_shows() { # COL: the extra platform stands at (COL, 3), and nowhere else
  local x y other
  read -r x y <<<"$(cell "$1" 3)"
  [ "$(pixel "$x" "$y")" = "$plat" ] || return 1
  for other in 5 13; do
    [ "$other" = "$1" ] && continue
    read -r x y <<<"$(cell "$other" 3)"
    [ "$(pixel "$x" "$y")" = FFFFFF ] || return 1
  done
}
wait_for $PATIENCE screen_shows 5 || fail "the map named from another folder is not on screen"

# ---- Renamed over, broken in place, good again --------------------------------------
cp "$work/saves/13.tmj" "$map.new"
mv "$map.new" "$map"
wait_for $PATIENCE screen_shows 13 || fail "the map renamed over was not played again"
printf '{' >"$map"
"$XPROBE" find tilewalk $PATIENCE >"$work/box" || fail "a broken save showed no error box"
screen_shows 13 || fail "the last good level is gone after a broken save"
read -r box _ <"$work/box"
"$XPROBE" close "$box" || fail "could not close the error box"
wait_for $PATIENCE no_window tilewalk || fail "the error box did not go"
cat "$work/saves/5.tmj" >"$map"
wait_for $PATIENCE screen_shows 5 || fail "a good save after a broken one was not played"
read -r wid _ <"$work/window"
"$XPROBE" close "$wid" || fail "could not send the close request"
wait_exit "close request"

# ---- A .tmx: this build reads no XML ---------------------------------------------------
cp "$work/saves/5.tmx" "$work/saves/tilewalk.tsx" "$work/levels/"
# Wine traces each message box's text: that is where it is read.
(cd "$work/levels" && WINEDEBUG=-all,trace+msgbox exec timeout 120 wine "$TILEWALK" 5.tmx \
  2>"$work/stderr") &
game=$!
"$XPROBE" find tilewalk $PATIENCE >"$work/box" || fail "a .tmx showed no error box"
grep -F MSGBOX_OnInit "$work/stderr" | grep -qF "this Windows build reads no XML" ||
  fail "the .tmx's error box does not say this build reads no XML: $(grep -F MSGBOX_OnInit "$work/stderr")"
read -r box _ <"$work/box"
"$XPROBE" close "$box" || fail "could not close the error box"
wait_exit "a .tmx" 1
echo "ok"
