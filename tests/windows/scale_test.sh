#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# tilewalk.exe --scale under Wine on a private Xvfb server, as the Linux
# build's (tests/xvfb/scale_test.sh): --scale 2 opens a 1600 x 1200 window
# at twice the designed place, made of 2 x 2 squares, whose presses land on
# the game pixel of their square (read from a recording of them); --scale
# auto takes 1 on a 1024 x 768 screen and 3 on a 3840 x 2160 one. Status 77
# (skipped) when there is no Windows build or no Wine.
#
#   scale_test.sh WINDOWS_OUT XPROBE
set -euo pipefail
here=$(dirname "${BASH_SOURCE[0]}")
. "$here/../../scripts/xvfb.sh"
. "$here/../../scripts/wine.sh"
. "$here/../xvfb/window_checks.sh"
win_out=$(realpath -m "$1")
XPROBE=$(realpath "$2")
TILEWALK=$win_out/tilewalk.exe
shot_name=tilewalk-windows-scale-test

[ -f "$TILEWALK" ] || { echo "no Windows build in $win_out (./windows.sh makes one): skipped"; exit 77; }
command -v wine >/dev/null || { echo "wine is not installed: skipped"; exit 77; }

xvfb_scratch
trap 'wine_stop; xvfb_cleanup' EXIT
work=$(realpath "$work")
for tool in Xvfb xdotool convert; do
  command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/packages.sh lists it)"
done

start_game() { # ARG...: the game in its own folder with these arguments
  (cd "$win_out" && exec timeout 120 wine "$TILEWALK" "$@" 2>"$work/stderr") &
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

start_xvfb "$work" 2048x1536x24 || fail "no X server"
wine_prefix "$win_out/../wine" || fail "no Wine prefix"

# ---- --scale 2 ---------------------------------------------------------------------
start_game --record "$work/presses.txt" --scale 2
expect_window $((2 * LEFT)) $((2 * TOP)) 1600 1200 "--scale 2"
"$XPROBE" wait-pixel $((2 * LEFT + 800)) $((2 * TOP + 300)) FFFFFF $PATIENCE ||
  fail "--scale 2: the buffer was never painted"
"$XPROBE" shot "$work/screen.ppm" || fail "could not read the screen"
convert "$work/screen.ppm" -crop "1600x1200+$((2 * LEFT))+$((2 * TOP))" +repage "$work/whole.ppm"
convert "$work/whole.ppm" -sample 50% -sample 200% "$work/squares.ppm"
cmp -s "$work/whole.ppm" "$work/squares.ppm" || fail "--scale 2: the window is not made of 2 x 2 squares"
x0=$((2 * LEFT + 800)) y0=$((2 * TOP + 600))
for at in "$x0 $y0" "$((x0 + 1)) $y0" "$x0 $((y0 + 1))" "$((x0 + 1)) $((y0 + 1))" "$((x0 + 2)) $y0"; do
  # shellcheck disable=SC2086
  timeout 10 xdotool mousemove $at click 1 || fail "xdotool could not press"
  sleep 0.1
done
"$XPROBE" wait-pixel $((x0 + 2)) $y0 000000 $PATIENCE || fail "--scale 2: no marker at the last press"
close_game "--scale 2"
# Quick presses at one place are double clicks: only the places count here.
presses=$(grep '^press' "$work/presses.txt" | sed 's/ double$//' | tr -d '\r' | tr '\n' '|')
[ "$presses" = "press left 400 300|press left 400 300|press left 400 300|press left 400 300|press left 401 300|" ] ||
  fail "--scale 2: the presses landed as: $presses"

# ---- --scale auto ------------------------------------------------------------------------
for screen in "1024x768 $LEFT $TOP 800 600" "3840x2160 $((3 * LEFT)) $((3 * TOP)) 2400 1800"; do
  read -r size x y w h <<<"$screen"
  wine_stop
  stop_xvfb
  start_xvfb "$work" "${size}x24" || fail "no X server"
  start_game --scale auto
  expect_window "$x" "$y" "$w" "$h" "--scale auto on $size"
  close_game "--scale auto on $size"
done
echo "ok"
