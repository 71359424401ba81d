#!/usr/bin/env bash
# tilewalk in a real X window on a private Xvfb server: where the window
# stands, what its bands and buffer show, a mouse press, the ways of closing
# it (the window manager's close request, SIGTERM, SIGINT and SIGHUP), each
# ending with status 0, and a failed start-up: its error box and its line on
# standard error, then status 1 once the box is closed. Signals end the game
# at every point: under a failed start-up's box and while start-up waits on a
# level that is a pipe with an idle writer (status 1), under an error box
# while the loop runs (0, with frames going on under the box and presses
# held back); SIGKILL leaves no box behind. No process of the game outlives
# it. Every wait is bounded and the server goes away on every path.
#
#   window_test.sh TILEWALK XPROBE BOX_PROBE
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/../../scripts/xvfb.sh"
TILEWALK=$(realpath "$1")
XPROBE=$(realpath "$2")
BOX_PROBE=$(realpath "$3")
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

start_game() { # [FOLDER [PROGRAM ARG...]]: run the game there (default: its own folder)
  local folder=${1:-$(dirname "$TILEWALK")}
  shift || true
  [ $# -gt 0 ] || set -- "$TILEWALK"
  (cd "$folder" && exec timeout 120 "$@" 2>"$work/stderr") &
  game=$!
}

# The game itself, under timeout (signals go to it alone: timeout would pass
# them on and then send them once more to its whole group).
game_process() {
  local child
  for _ in $(seq 50); do
    child=$(pgrep -P "$game") && { echo "$child"; return 0; }
    sleep 0.1
  done
  fail "no game process under timeout"
}

descendants() { # PID: every process below PID
  local p
  for p in $(pgrep -P "$1"); do
    echo "$p"
    descendants "$p"
  done
}

alive() { # PID: running (a zombie nobody reaps counts as gone)
  local stat
  stat=$(ps -o stat= -p "$1" 2>/dev/null) || return 1
  [[ $stat != Z* ]]
}

expect_gone() { # WHAT PID...: none of the processes is left within 5 s
  local what=$1 p left
  shift
  for _ in $(seq 50); do
    left=
    for p in "$@"; do alive "$p" && left="$left $p"; done
    [ -z "$left" ] && return 0
    sleep 0.1
  done
  fail "$what: processes left behind:$left"
}

# game_folder NAME: a folder with a copy of the game and its pictures, so
# that its level can be anything (the game reads its pictures from its own
# folder); MainMap.map is for the caller to make.
game_folder() {
  mkdir "$work/$1"
  cp "$TILEWALK" "$work/$1/"
  cp -r "$(dirname "$TILEWALK")/Data" "$work/$1/"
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

# ---- SIGTERM, SIGINT, SIGHUP while the game runs ----------------------------
for signal in TERM INT HUP; do
  show_game
  child=$(game_process)
  kill -"$signal" "$child"
  wait_exit "SIG$signal"
done

# ---- A failed start-up: the error box, titled with the program's name ----------
BOX=$(basename "$TILEWALK")
mkdir "$work/empty"
start_game "$work/empty"
"$XPROBE" find "$BOX" 10000 >"$work/box" || fail "no error box appeared"
"$XPROBE" find MainForm 0 >/dev/null && fail "the game window opened after a failed start-up"
read -r box _ <"$work/box"
"$XPROBE" close "$box" || fail "could not close the error box"
wait_exit "failed start-up" 1
grep -qxF "tilewalk: Cannot open file \"$work/empty/Data/Tree.bmp\". No such file or directory" \
  "$work/stderr" || fail "failed start-up: standard error says: $(cat "$work/stderr")"

# ---- Signals under a failed start-up's box: status 1, no box, no process left ----
game_folder badlevel
printf '16\n8\n\nabc\n' >"$work/badlevel/MainMap.map"
for signal in TERM INT HUP; do
  start_game "$work/badlevel" "$work/badlevel/tilewalk"
  "$XPROBE" find "$BOX" 10000 >/dev/null || fail "SIG$signal: no error box appeared"
  child=$(game_process)
  below=$(descendants "$child")
  [ -n "$below" ] || fail "SIG$signal: the error box has no process of its own"
  kill -"$signal" "$child"
  wait_exit "SIG$signal under the start-up's error box" 1
  expect_gone "SIG$signal under the start-up's error box" $below
  "$XPROBE" find "$BOX" 0 >/dev/null && fail "SIG$signal: the error box is still up"
done
grep -qxF "tilewalk: MainMap.map: Invalid numeric input" "$work/stderr" ||
  fail "a malformed level: standard error says: $(cat "$work/stderr")"

# ---- SIGKILL with the box up leaves no box behind -----------------------------
start_game "$work/badlevel" "$work/badlevel/tilewalk"
"$XPROBE" find "$BOX" 10000 >/dev/null || fail "SIGKILL: no error box appeared"
child=$(game_process)
below=$(descendants "$child")
kill -KILL "$child"
wait_exit "SIGKILL" 137
expect_gone "SIGKILL with the error box up" $below
for _ in $(seq 50); do
  "$XPROBE" find "$BOX" 0 >/dev/null || break
  sleep 0.1
done
"$XPROBE" find "$BOX" 0 >/dev/null && fail "SIGKILL: the error box is still up"

# ---- A signal while start-up waits on a level pipe with an idle writer ---------
game_folder pipe
mkfifo "$work/pipe/MainMap.map"
exec 7<>"$work/pipe/MainMap.map" # the idle writer, there before the game opens it
start_game "$work/pipe" "$work/pipe/tilewalk"
child=$(game_process)
for _ in $(seq 50); do # until it waits on the pipe
  [ "$(cat "/proc/$child/wchan" 2>/dev/null)" = anon_pipe_read ] && break
  sleep 0.1
done
kill -TERM "$child"
wait_exit "SIGTERM while reading a level pipe" 1
exec 7>&-

# ---- An error box while the loop runs: frames go on, presses wait, signals end it
start_game "$work" "$BOX_PROBE" 5
"$XPROBE" find box_probe 10000 >"$work/box" || fail "no error box over the running loop"
first=$("$XPROBE" pixel 1 1)
sleep 0.3
[ "$("$XPROBE" pixel 1 1)" != "$first" ] || fail "no frame ran under the error box"
timeout 10 xdotool mousemove 55 55 click 1 || fail "xdotool could not press"
sleep 0.3
[ "$("$XPROBE" pixel 55 55)" != FFFFFF ] || fail "a press reached the window under the error box"
child=$(game_process)
below=$(descendants "$child")
read -r box _ <"$work/box"
"$XPROBE" close "$box" || fail "could not close the error box"
# Once the game has reaped the box's process, its loop knows the box is gone.
for _ in $(seq 50); do
  [ -z "$(pgrep -P "$child")" ] && break
  sleep 0.1
done
expect_gone "the closed error box" $below
timeout 10 xdotool mousemove 55 55 click 1 || fail "xdotool could not press"
"$XPROBE" wait-pixel 55 55 FFFFFF 5000 || fail "a press after the box was closed did not arrive"
kill -TERM "$child"
wait_exit "SIGTERM after the error box was closed"
# Again, and a signal while its box is up.
start_game "$work" "$BOX_PROBE" 5
"$XPROBE" find box_probe 10000 >/dev/null || fail "no error box over the running loop"
child=$(game_process)
below=$(descendants "$child")
[ -n "$below" ] || fail "the error box over the running loop has no process of its own"
kill -TERM "$child"
wait_exit "SIGTERM under an error box over the running loop"
expect_gone "SIGTERM under an error box over the running loop" $below
echo "ok"
