#!/usr/bin/env bash
# tilewalk in a real X window on a private Xvfb server: where the window
# stands, what its bands and buffer show, a mouse press, both ways of closing
# it (the window manager's close request and SIGTERM), each ending with status
# 0, and a failed start-up: its error box, then status 1 once it is closed.
# Every wait is bounded and the server goes away on every path.
#
#   window_test.sh TILEWALK XPROBE
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/../../scripts/xvfb.sh"
TILEWALK=$(realpath "$1")
XPROBE=$(realpath "$2")
NAVY=000080
LEFT=192 TOP=114 # the window's designed place

xvfb_scratch

fail() {
  echo "FAIL: $*" >&2
  if [ -n "${DISPLAY:-}" ]; then
    "$XPROBE" shot "$work/screen.ppm" 2>/dev/null &&
      cp "$work/screen.ppm" "${TMPDIR:-/tmp}/tilewalk-window-test.ppm" &&
      echo "screen saved in ${TMPDIR:-/tmp}/tilewalk-window-test.ppm" >&2
  fi
  exit 1
}

for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/packages.sh lists it)"
done

start_xvfb "$work" 1280x800x24 || fail "no X server"
export SDL_VIDEODRIVER=x11

pixel() { "$XPROBE" pixel $(($LEFT + $1)) $(($TOP + $2)); }
expect_pixel() { # X Y COLOUR WHAT: window pixel (X, Y) is COLOUR
  local got
  got=$(pixel "$1" "$2")
  [ "$got" = "$3" ] || fail "$4: window pixel ($1, $2) is $got, expected $3"
}
expect_not_pixel() { # X Y COLOUR WHAT
  local got
  got=$(pixel "$1" "$2")
  [ "$got" != "$3" ] || fail "$4: window pixel ($1, $2) is $got"
}

start_game() { # [FOLDER]: run the game there (default: its own folder)
  (cd "${1:-$(dirname "$TILEWALK")}" && exec timeout 120 "$TILEWALK") &
  game=$!
}

show_game() {
  start_game
  "$XPROBE" find MainForm 10000 >"$work/window" || fail "no window named MainForm appeared"
  # The first paint has come once the top-left corner shows navy.
  "$XPROBE" wait-pixel $LEFT $TOP $NAVY 10000 || fail "the window was never painted navy"
}

wait_exit() { # WHAT [STATUS]: the game ends with STATUS (default 0) within 10 s
  local status=0 want=${2:-0}
  for _ in $(seq 100); do
    kill -0 "$game" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$game" 2>/dev/null && fail "$1: the game did not end"
  wait "$game" || status=$?
  game=
  [ "$status" -eq "$want" ] || fail "$1: the game ended with status $status, expected $want"
}

# ---- Placement, bands and buffer -------------------------------------------
show_game
read -r wid x y w h <"$work/window"
[ "$x $y $w $h" = "$LEFT $TOP 800 600" ] || fail "window at ($x, $y) sized $w x $h"
expect_pixel 0 0 $NAVY "top band"
expect_pixel 799 99 $NAVY "top band"
expect_pixel 0 500 $NAVY "bottom band"
expect_pixel 799 599 $NAVY "bottom band"
expect_not_pixel 400 100 $NAVY "buffer"
expect_not_pixel 400 499 $NAVY "buffer"
# Just outside the window the screen is not the window's.
expect_not_pixel -1 50 $NAVY "left of the window"
expect_not_pixel 800 50 $NAVY "right of the window"
expect_not_pixel 400 -1 $NAVY "above the window"
expect_not_pixel 400 600 $NAVY "below the window"

# ---- A left press puts the marker's centre where it was pressed --------------
timeout 10 xdotool mousemove $(($LEFT + 400)) $(($TOP + 300)) click 1 ||
  fail "xdotool could not press"
"$XPROBE" wait-pixel $(($LEFT + 400)) $(($TOP + 300)) 000000 5000 ||
  fail "no marker centre at the pressed point (it shows $(pixel 400 300))"
expect_pixel 405 305 FFFFFF "marker square"
expect_pixel 400 50 $NAVY "top band after the press"

# ---- The window manager's close request --------------------------------------
"$XPROBE" close "$wid" || fail "could not send the close request"
wait_exit "close request"

# ---- SIGTERM -----------------------------------------------------------------
show_game
# To the game itself: timeout would pass it on and then send it once more to
# its whole group, which may reach the game after SDL has put back the default
# action of SIGTERM on its way out.
child=$(pgrep -P "$game") || fail "no game process under timeout"
kill -TERM "$child"
wait_exit "SIGTERM"

# ---- A failed start-up: the error box, titled with the program's name ----------
mkdir "$work/empty"
start_game "$work/empty"
"$XPROBE" find "$(basename "$TILEWALK")" 10000 >"$work/box" || fail "no error box appeared"
"$XPROBE" find MainForm 0 >/dev/null && fail "the game window opened after a failed start-up"
read -r box _ <"$work/box"
"$XPROBE" close "$box" || fail "could not close the error box"
wait_exit "failed start-up" 1
echo "ok"
