# SPDX-License-Identifier: Zlib
# shellcheck shell=bash
# What the real-window tests (this folder's, tests/windows/ and
# .ci/deb_install.sh) check of the game's window, through xprobe on their
# private X server (sourced). The caller sets XPROBE, work (its scratch
# folder) and game (the pid of the game under timeout), and may set
# shot_name, the file fail saves the screen in (once the server is up).
NAVY=000080
LEFT=192 TOP=114 # the window's designed place
# How long, in ms, any wait for the game or the X server may take before it
# fails: generous, so that a loaded machine (two cores under the sanitizer
# build) is slow, never wrong; every wait polls and ends once it holds.
PATIENCE=30000

fail() {
  echo "FAIL: $*" >&2
  local shot=${TMPDIR:-/tmp}/${shot_name:-tilewalk-window-test}.ppm
  if [ -n "${DISPLAY:-}" ] && [ -n "${XPROBE:-}" ] && [ -n "${work:-}" ]; then
    "$XPROBE" shot "$work/screen.ppm" 2>/dev/null && cp "$work/screen.ppm" "$shot" &&
      echo "screen saved in $shot" >&2
  fi
  exit 1
}

wait_for() { # MS TEST...: polls TEST until it holds, at most MS ms
  local end=$(($(date +%s%N) / 1000000 + $1))
  shift
  until "$@"; do
    [ $(($(date +%s%N) / 1000000)) -lt $end ] || return 1
    sleep 0.02
  done
}

pixel() { # X Y [X Y ...]: the window pixels as RRGGBB, one a line
  local args=() i
  for ((i = 1; i < $#; i += 2)); do
    args+=($((LEFT + ${!i})) $((TOP + ${*:i+1:1})))
  done
  "$XPROBE" pixel "${args[@]}"
}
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

# expect_placement WINDOW: the window xprobe found ("ID X Y W H" in file
# WINDOW) stands at its place with its size, navy bands above and below the
# buffer, and the screen around it is not the window's.
expect_placement() {
  local wid x y w h
  read -r wid x y w h <"$1"
  [ "$x $y $w $h" = "$LEFT $TOP 800 600" ] || fail "window at ($x, $y) sized $w x $h"
  expect_pixel 0 0 $NAVY "top band"
  expect_pixel 799 99 $NAVY "top band"
  expect_pixel 0 500 $NAVY "bottom band"
  expect_pixel 799 599 $NAVY "bottom band"
  expect_not_pixel 400 100 $NAVY "buffer"
  expect_not_pixel 400 499 $NAVY "buffer"
  expect_not_pixel -1 50 $NAVY "left of the window"
  expect_not_pixel 800 50 $NAVY "right of the window"
  expect_not_pixel 400 -1 $NAVY "above the window"
  expect_not_pixel 400 600 $NAVY "below the window"
}

# expect_marker: a left press at window (400, 300) puts the marker's centre
# there (its black cross on a white square); the bands stay.
expect_marker() {
  timeout 10 xdotool mousemove $((LEFT + 400)) $((TOP + 300)) click 1 ||
    fail "xdotool could not press"
  "$XPROBE" wait-pixel $((LEFT + 400)) $((TOP + 300)) 000000 $PATIENCE ||
    fail "no marker centre at the pressed point (it shows $(pixel 400 300))"
  expect_pixel 405 305 FFFFFF "marker square"
  expect_pixel 400 50 $NAVY "top band after the press"
}

# icon_sizes WINDOW_ID: the sizes of the window's _NET_WM_ICON pictures,
# "WxH" one a line, in the property's order.
icon_sizes() {
  xprop -len 4000000 -id "$1" _NET_WM_ICON | sed -n 's/.*Icon (\([0-9]*\) x \([0-9]*\)).*/\1x\2/p'
}

game_ended() { ! kill -0 "$game" 2>/dev/null; }
wait_exit() { # WHAT [STATUS]: the game ends with STATUS (default 0) within PATIENCE
  local status=0 want=${2:-0}
  wait_for $PATIENCE game_ended || fail "$1: the game did not end"
  wait "$game" || status=$?
  game=
  [ "$status" -eq "$want" ] || fail "$1: the game ended with status $status, expected $want"
}

# expect_loop_under_box: box_probe (tests/xvfb/box_probe.cpp) at (0, 0) has
# its error box up: its frames go on under the box (pixel (1, 1) counts the
# ticks), and a press at (55, 55) does not reach it.
expect_loop_under_box() {
  local tick
  tick=$("$XPROBE" pixel 1 1)
  wait_for $PATIENCE pixel_is_not 1 1 "$tick" || fail "no frame ran under the error box"
  timeout 10 xdotool mousemove 55 55 click 1 || fail "xdotool could not press"
  # What is looked for is an absence. Two ticks painted after the press had
  # reached the server come after a wait for events that would have taken
  # it, and the second paints what it did.
  for _ in 1 2; do
    tick=$("$XPROBE" pixel 1 1)
    wait_for $PATIENCE pixel_is_not 1 1 "$tick" || fail "the frames stopped under the error box"
  done
  pixel_is_not 55 55 FFFFFF || fail "a press reached the window under the error box"
}
no_window() { ! "$XPROBE" find "$1" 0 >/dev/null; } # NAME: no window of that name is up
pixel_is_not() { [ "$("$XPROBE" pixel "$1" "$2")" != "$3" ]; } # X Y RRGGBB: screen pixel (X, Y)
