#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# tilewalk writes nothing of other libraries' on standard error. A normal
# start and close on an X server without the MIT-SHM extension leave it
# empty (the game's XShm probe asks for the extension before using it); so
# does a start with a tile and a hero picture missing, which the game skips
# without a word or a box. An X server that goes away under the running game
# gives the game's own one line and status 1, not Xlib's text for each
# connection. The start with no display at all is no_display_test.sh's; the
# game window tests (window_test.cpp: AMissingPictureIsNoError,
# AFailingStartUpStageSkipsTheLaterOnes) check which files give a box on the
# headless backend. Every wait is bounded and the server goes away on every
# path.
#
#   quiet_test.sh TILEWALK XPROBE
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/../../scripts/xvfb.sh"
. "$(dirname "${BASH_SOURCE[0]}")/window_checks.sh"
TILEWALK=$(realpath "$1")
XPROBE=$(realpath "$2")

xvfb_scratch
command -v Xvfb >/dev/null || fail "Xvfb is not installed (scripts/packages.sh lists it)"
export SDL_VIDEODRIVER=x11

show_game() { # WHAT [GAME]: start GAME (default: the game) in its folder, wait for its window
  local program=${2:-$TILEWALK}
  (cd "$(dirname "$program")" && exec timeout 120 "$program" 2>"$work/stderr") &
  game=$!
  "$XPROBE" find MainForm $PATIENCE >"$work/window" || fail "$1: no window named MainForm appeared"
  "$XPROBE" wait-pixel $LEFT $TOP $NAVY $PATIENCE || fail "$1: the window was never painted navy"
}

# ---- No MIT-SHM: start, play, close, and not a word -----------------------------
what="a server without MIT-SHM"
start_xvfb "$work" 1280x800x24 -extension MIT-SHM || fail "no X server"
show_game "$what"
expect_marker
read -r wid _ <"$work/window"
"$XPROBE" close "$wid" || fail "$what: could not send the close request"
wait_exit "$what"
[ ! -s "$work/stderr" ] || fail "$what: standard error says: $(cat "$work/stderr")"

# ---- A tile and a hero picture missing: played without a word or a box ------------
what="a missing tile and hero picture"
mkdir "$work/missing"
cp -r "$TILEWALK" "$(dirname "$TILEWALK")/MainMap.map" "$(dirname "$TILEWALK")/Data" "$work/missing/"
rm "$work/missing/Data/Tree.bmp" "$work/missing/Data/MainHeroStep2.bmp"
show_game "$what" "$work/missing/$(basename "$TILEWALK")"
expect_marker
"$XPROBE" find "$(basename "$TILEWALK")" 0 >/dev/null && fail "$what: an error box is up"
read -r wid _ <"$work/window"
"$XPROBE" close "$wid" || fail "$what: could not send the close request"
wait_exit "$what"
[ ! -s "$work/stderr" ] || fail "$what: standard error says: $(cat "$work/stderr")"
stop_xvfb

# ---- The server goes away: the game's own line, status 1 ------------------------
what="the X server going away"
start_xvfb "$work" 1280x800x24 || fail "no X server"
show_game "$what"
stop_xvfb
wait_exit "$what" 1
want="tilewalk: lost the display: the X server at $DISPLAY went away"
[ "$(cat "$work/stderr")" = "$want" ] ||
  fail "$what: standard error says: $(cat "$work/stderr"), expected only: $want"
echo "ok"
