#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# tilewalk --scale under Xvfb: --scale 2 opens a 1600 x 1200 window at twice
# the designed place on a screen that holds it, its picture today's window
# with every pixel a 2 x 2 square; a press anywhere in a game pixel's square
# is that pixel (read from a recording of the presses, which names them in
# the game's pixels); a window larger than the screen goes to its corner;
# --scale auto takes 1 on a 1024 x 768 screen and 3 on a 3840 x 2160 one.
#
#   scale_test.sh TILEWALK XPROBE
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/../../scripts/xvfb.sh"
. "$(dirname "${BASH_SOURCE[0]}")/window_checks.sh"
TILEWALK=$(realpath "$1")
XPROBE=$(realpath "$2")
shot_name=tilewalk-scale-test

xvfb_scratch
for tool in Xvfb xdotool convert; do
  command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/packages.sh lists it)"
done
export SDL_VIDEODRIVER=x11

start_game() { # ARG...: the game in its own folder with these arguments
  (cd "$(dirname "$TILEWALK")" && exec timeout 120 "$TILEWALK" "$@" 2>"$work/stderr") &
  game=$!
}
expect_window() { # X Y W H WHAT: the game's window stands there, painted
  "$XPROBE" find MainForm $PATIENCE >"$work/window" || fail "$5: no window named MainForm appeared"
  local wid x y w h
  read -r wid x y w h <"$work/window"
  [ "$x $y $w $h" = "$1 $2 $3 $4" ] ||
    fail "$5: window at ($x, $y) sized $w x $h, expected ($1, $2) sized $3 x $4"
  "$XPROBE" wait-pixel "$1" "$2" $NAVY $PATIENCE || fail "$5: the window was never painted navy"
}
close_game() { # WHAT
  local wid
  read -r wid _ <"$work/window"
  "$XPROBE" close "$wid" || fail "$1: could not send the close request"
  wait_exit "$1"
}
crop() { # OUT X Y W H: that part of the screen as a binary PPM
  "$XPROBE" shot "$work/screen.ppm" || fail "could not read the screen"
  convert "$work/screen.ppm" -crop "$4x$5+$2+$3" +repage "$1"
}
still() { # OUT X Y W H: the part once it shows the same picture twice, 0.3 s apart
  local end=$(($(date +%s%N) / 1000000 + PATIENCE))
  crop "$work/still.ppm" "$2" "$3" "$4" "$5"
  until sleep 0.3 && crop "$1" "$2" "$3" "$4" "$5" && cmp -s "$1" "$work/still.ppm"; do
    [ $(($(date +%s%N) / 1000000)) -lt $end ] || fail "the window never stood still"
    cp "$1" "$work/still.ppm"
  done
}

start_xvfb "$work" 2048x1536x24 || fail "no X server"

# ---- Today's window, once the hero has landed ------------------------------------------
# Right of the hero's column (X 50 on): the hero walks on the spot there.
start_game
expect_window $LEFT $TOP 800 600 "no --scale"
still "$work/one.ppm" $((LEFT + 50)) $TOP 750 600
close_game "no --scale"

# ---- --scale 2: the same picture, every pixel a 2 x 2 square ------------------------
start_game --record "$work/presses.txt" --scale 2
expect_window $((2 * LEFT)) $((2 * TOP)) 1600 1200 "--scale 2"
still "$work/two.ppm" $((2 * LEFT + 100)) $((2 * TOP)) 1500 1200
convert "$work/one.ppm" -sample 200% "$work/one-at-two.ppm"
cmp -s "$work/two.ppm" "$work/one-at-two.ppm" || {
  cp "$work/one.ppm" "$work/two.ppm" "${TMPDIR:-/tmp}/" 2>/dev/null || true
  fail "--scale 2 does not show today's picture with each pixel doubled (one.ppm, two.ppm in ${TMPDIR:-/tmp})"
}
crop "$work/whole.ppm" $((2 * LEFT)) $((2 * TOP)) 1600 1200
convert "$work/whole.ppm" -sample 50% -sample 200% "$work/squares.ppm"
cmp -s "$work/whole.ppm" "$work/squares.ppm" || fail "--scale 2: the window is not made of 2 x 2 squares"

# ---- Presses at the four corners of game pixel (400, 300)'s square ------------------
# and one in the square right of it.
x0=$((2 * LEFT + 800)) y0=$((2 * TOP + 600))
for at in "$x0 $y0" "$((x0 + 1)) $y0" "$x0 $((y0 + 1))" "$((x0 + 1)) $((y0 + 1))" "$((x0 + 2)) $y0"; do
  # shellcheck disable=SC2086
  timeout 10 xdotool mousemove $at click 1 || fail "xdotool could not press"
  sleep 0.1
done
"$XPROBE" wait-pixel $((x0 + 2)) $y0 000000 $PATIENCE || fail "--scale 2: no marker at the last press"
close_game "--scale 2"
# Quick presses at one place are double clicks: only the places count here.
presses=$(grep '^press' "$work/presses.txt" | sed 's/ double$//' | tr '\n' '|')
[ "$presses" = "press left 400 300|press left 400 300|press left 400 300|press left 400 300|press left 401 300|" ] ||
  fail "--scale 2: the presses landed as: $presses"

# ---- --scale 2 on a screen too small for it: at its corner -----------------------------
stop_xvfb
start_xvfb "$work" 1280x800x24 || fail "no X server"
start_game --scale 2
expect_window 0 0 1600 1200 "--scale 2 on 1280 x 800"
close_game "--scale 2 on 1280 x 800"

# ---- --scale auto ------------------------------------------------------------------------
stop_xvfb
start_xvfb "$work" 1024x768x24 || fail "no X server"
start_game --scale auto
expect_window $LEFT $TOP 800 600 "--scale auto on 1024 x 768"
close_game "--scale auto on 1024 x 768"
stop_xvfb
start_xvfb "$work" 3840x2160x24 || fail "no X server"
start_game --scale auto
expect_window $((3 * LEFT)) $((3 * TOP)) 2400 1800 "--scale auto on 3840 x 2160"
close_game "--scale auto on 3840 x 2160"
echo "ok"
