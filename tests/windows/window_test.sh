#!/usr/bin/env bash
# tilewalk.exe under Wine in a real X window on a private Xvfb server: where
# the window stands, what its bands and buffer show, a right press that
# jumps, a left press that puts the marker where it was pressed, the close
# request ending with status 0, and a failed start-up: its error box, whose
# text is the Linux build's error (the replay tool's, with the Windows name of
# the same file), then status 1 once it is closed. (Its line on standard
# error is not looked for: Wine gives a windowed program none.) Every wait is bounded and
# the server and Wine go away on every path. Status 77 (skipped) when there
# is no Windows build or no Wine.
#
#   window_test.sh WINDOWS_OUT XPROBE LINUX_REPLAY
set -euo pipefail
here=$(dirname "${BASH_SOURCE[0]}")
. "$here/../../scripts/xvfb.sh"
. "$here/../../scripts/wine.sh"
win_out=$(realpath -m "$1")
XPROBE=$(realpath "$2")
linux_replay=$(realpath "$3")
TILEWALK=$win_out/tilewalk.exe
NAVY=000080 WHITE=FFFFFF
LEFT=192 TOP=114 # the window's designed place

if [ ! -f "$TILEWALK" ]; then
  echo "no Windows build in $win_out (./windows.sh makes one): skipped"
  exit 77
fi
command -v wine >/dev/null || { echo "wine is not installed: skipped"; exit 77; }

xvfb_scratch
trap 'wine_stop; xvfb_cleanup' EXIT
work=$(realpath "$work")

fail() {
  echo "FAIL: $*" >&2
  if [ -n "${DISPLAY:-}" ]; then
    "$XPROBE" shot "$work/screen.ppm" 2>/dev/null &&
      cp "$work/screen.ppm" "${TMPDIR:-/tmp}/tilewalk-windows-test.ppm" &&
      echo "screen saved in ${TMPDIR:-/tmp}/tilewalk-windows-test.ppm" >&2
  fi
  exit 1
}

for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/packages.sh lists it)"
done
start_xvfb "$work" 1280x800x24 || fail "no X server"
wine_prefix "$win_out/../wine" || fail "no Wine prefix"

pixels() { # X Y [X Y ...]: the window pixels, one a line
  local args=() i
  for ((i = 1; i < $#; i += 2)); do
    args+=($((LEFT + ${!i})) $((TOP + ${*:i+1:1})))
  done
  "$XPROBE" pixel "${args[@]}"
}
expect_pixel() { # X Y COLOUR WHAT
  local got
  got=$(pixels "$1" "$2")
  [ "$got" = "$3" ] || fail "$4: window pixel ($1, $2) is $got, expected $3"
}
expect_not_pixel() { # X Y COLOUR WHAT
  local got
  got=$(pixels "$1" "$2")
  [ "$got" != "$3" ] || fail "$4: window pixel ($1, $2) is $got"
}

start_game() { # [FOLDER]: run the game there (default: its own folder); stderr in $work/stderr
  (cd "${1:-$win_out}" && exec timeout 120 wine "$TILEWALK" 2>"$work/stderr") &
  game=$!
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

# The hero's column at the left edge, where it lands after the start: the
# sky it jumps through (window rows 345 to 415, white with no hero in it)
# and the ground band it stands in (rows 425 to 449).
sky=() ground=()
for x in 2 7 12 17 22; do
  for y in 350 365 380 395 410; do sky+=("$x" "$y"); done
  for y in 430 437 444; do ground+=("$x" "$y"); done
done
sky_is_clear() { ! pixels "${sky[@]}" | grep -qv "^$WHITE$"; }
someone_stands() { pixels "${ground[@]}" | grep -qv "^$WHITE$"; }
wait_for() { # MS TEST...: polls TEST until it holds, at most MS ms
  local end=$(($(date +%s%N) / 1000000 + $1))
  shift
  until "$@"; do
    [ $(($(date +%s%N) / 1000000)) -lt $end ] || return 1
    sleep 0.02
  done
}
landed() { sky_is_clear && someone_stands; }
in_the_air() { ! sky_is_clear; }

# ---- Placement, bands and buffer -------------------------------------------
start_game
"$XPROBE" find MainForm 30000 >"$work/window" || fail "no window named MainForm appeared"
"$XPROBE" wait-pixel $LEFT $TOP $NAVY 10000 || fail "the window was never painted navy"
read -r wid x y w h <"$work/window"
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

# ---- A right press jumps --------------------------------------------------------
# The hero falls from the top onto the ground first (about 2 s); it shows in
# the ground band a few frames before it stands, and jumps only once it does.
wait_for 10000 landed || fail "the hero never came to stand at the left edge"
sleep 0.5
landed || fail "the hero did not stay on the ground"
timeout 10 xdotool mousemove $((LEFT + 400)) $((TOP + 300)) click 3 || fail "xdotool could not press"
wait_for 3000 in_the_air || fail "no jump after the right press"
wait_for 5000 landed || fail "the hero did not come down from its jump"

# ---- A left press puts the marker's centre where it was pressed --------------
timeout 10 xdotool mousemove $((LEFT + 400)) $((TOP + 300)) click 1 || fail "xdotool could not press"
"$XPROBE" wait-pixel $((LEFT + 400)) $((TOP + 300)) 000000 5000 ||
  fail "no marker centre at the pressed point (it shows $(pixels 400 300))"
expect_pixel 405 305 $WHITE "marker square"
expect_pixel 400 50 $NAVY "top band after the press"

# ---- The close request ---------------------------------------------------------
"$XPROBE" close "$wid" || fail "could not send the close request"
wait_exit "close request"

# ---- A failed start-up: the error box, titled with the program's name ----------
mkdir "$work/empty"
# The Linux build's message for the same start, its file named the Windows way.
linux=$(cd "$work" && timeout 60 "$linux_replay" --dir empty --program-dir "$win_out" </dev/null |
  sed -n 's/^error //p' | head -n1) || true
[ -n "$linux" ] || fail "the Linux replay raised no error in a folder without the data"
linux_path=$(sed -n 's/^[^"]*"\([^"]*\)".*/\1/p' <<<"$linux")
windows_path="Z:${linux_path//\//\\}"
expected=${linux/"$linux_path"/"$windows_path"}
# Wine traces each message box's text, escaped: that is where it is read.
WINEDEBUG=-all,trace+msgbox start_game "$work/empty"
"$XPROBE" find tilewalk 30000 >"$work/box" || fail "no error box titled tilewalk appeared"
"$XPROBE" find MainForm 0 >/dev/null && fail "the game window opened after a failed start-up"
escaped=${expected//\\/\\\\}
escaped=${escaped//\"/\\\"}
grep -qF "MSGBOX_OnInit L\"$escaped\"" "$work/stderr" ||
  fail "the error box does not say: $expected ($(grep -F MSGBOX_OnInit "$work/stderr"))"
read -r box _ <"$work/box"
"$XPROBE" close "$box" || fail "could not close the error box"
wait_exit "failed start-up" 1
echo "ok"
