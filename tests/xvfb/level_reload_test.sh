#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# tilewalk LEVEL in a real X window on a private Xvfb server: a Tiled map
# named from another folder is played with the game's own pictures; saved
# anew by Tiled itself (or, without Tiled, renamed over), the window shows
# the new level within the wait; a broken save written in place shows its
# error box and a line on standard error naming the map while the last good
# level stays on screen; a good save after it is played again; closing the
# window ends the game with status 0. Every wait is bounded and the server
# goes away on every path.
#
#   level_reload_test.sh TILEWALK TILEWALK_LEVEL XPROBE
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/../../scripts/xvfb.sh"
. "$(dirname "${BASH_SOURCE[0]}")/window_checks.sh"
TILEWALK=$(realpath "$1")
LEVEL_TOOL=$(realpath "$2")
XPROBE=$(realpath "$3")
shot_name=tilewalk-level-reload-test

xvfb_scratch
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/packages.sh lists it)"
done

# level COLUMN: one screen, ground of platform pictures in row 7, and one
# platform picture more at (COLUMN, 3), with nothing solid under it: 5 or
# 13, clear of an error box in the middle of the screen.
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

mkdir "$work/levels" "$work/saves" "$work/elsewhere"
level 5 >"$work/saves/five.map"
level 13 >"$work/saves/thirteen.map"
for n in five thirteen; do
  "$LEVEL_TOOL" "$work/saves/$n.map" --to-tiled "$work/saves/$n.tmx" >/dev/null ||
    fail "tilewalk-level could not export $n.map"
done
cp "$work/saves/five.tmx" "$work/saves/tilewalk.tsx" "$work/levels/"
map=$work/levels/my.tmx
mv "$work/levels/five.tmx" "$map"

start_xvfb "$work" 1280x800x24 || fail "no X server"
export SDL_VIDEODRIVER=x11
(cd "$work/elsewhere" && exec timeout 120 "$TILEWALK" ../levels/my.tmx 2>"$work/stderr") &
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

# ---- Saved anew by Tiled -----------------------------------------------------------
if command -v tiled >/dev/null; then
  mkdir -p "$work/xdg"
  chmod 700 "$work/xdg"
  env QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$work/xdg" HOME="$work" \
    timeout 60 tiled --export-map tmx "$work/saves/thirteen.tmx" "$map" >"$work/tiled.log" 2>&1 ||
    fail "tiled could not save the map: $(cat "$work/tiled.log")"
else
  echo "tiled is not installed: the map is saved as it does, renamed over" >&2
  cp "$work/saves/thirteen.tmx" "$map.new"
  mv "$map.new" "$map"
fi
# The wait allows for a loaded machine; the reload itself comes within 0.2 s.
wait_for $PATIENCE screen_shows 13 || fail "the saved map was not played again"

# ---- A broken save: its box, its line, and the last good level -----------------------
printf '<map' >"$map"
"$XPROBE" find tilewalk $PATIENCE >"$work/box" || fail "a broken save showed no error box"
screen_shows 13 || fail "the last good level is gone after a broken save"
names_map() { # FILE: a line of FILE starts with the map's full path
  local line
  while IFS= read -r line; do [[ $line == "tilewalk: $map: "* ]] && return 0; done <"$1"
  return 1
}
names_map "$work/stderr" ||
  fail "a broken save: standard error says: $(cat "$work/stderr")"
read -r box _ <"$work/box"
"$XPROBE" close "$box" || fail "could not close the error box"
wait_for $PATIENCE no_window tilewalk || fail "the error box did not go"

# ---- Written in place again, good ---------------------------------------------------
cat "$work/saves/five.tmx" >"$map"
wait_for $PATIENCE screen_shows 5 || fail "a good save after a broken one was not played"

read -r wid _ <"$work/window"
"$XPROBE" close "$wid" || fail "could not send the close request"
wait_exit "close request"
echo "ok"
