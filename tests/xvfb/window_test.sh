#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# tilewalk in a real X window on a private Xvfb server: where the window
# stands, what its bands and buffer show, its icon in every size and the
# class its menu entry names, a mouse press (also one read with the focus
# event before it), the ways of closing
# it (the window manager's close request, SIGTERM, SIGINT and SIGHUP), each
# ending with status 0, and a failed start-up: its error box and its line on
# standard error, then status 1 once the box is closed. Signals end the game
# at every point: under a failed start-up's box and while start-up waits on a
# level that is a pipe with an idle writer (status 1), under an error box
# while the loop runs (0, with frames going on under the box and presses
# held back); SIGKILL leaves no box behind. No process of the game outlives
# it, and on a signal the game itself ends and reaps its boxes (leftovers
# adopts any orphan, as an init that does not reap would). Only the game
# starts a box: the variables that once made the program a box do nothing,
# and a zenity on PATH is never run. Every wait is bounded and the server
# goes away on every path.
#
#   window_test.sh TILEWALK XPROBE BOX_PROBE LEFTOVERS
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/../../scripts/xvfb.sh"
. "$(dirname "${BASH_SOURCE[0]}")/window_checks.sh"
TILEWALK=$(realpath "$1")
XPROBE=$(realpath "$2")
BOX_PROBE=$(realpath "$3")
LEFTOVERS=$(realpath "$4")

xvfb_scratch

for tool in Xvfb xdotool xprop; do
  command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/packages.sh lists it)"
done

start_xvfb "$work" 1280x800x24 || fail "no X server"
export SDL_VIDEODRIVER=x11
# A zenity that says when it runs, first on PATH.
mkdir "$work/bin"
printf '#!/bin/sh\necho "$0 $*" >>"%s/zenity-ran"\n' "$work" >"$work/bin/zenity"
chmod +x "$work/bin/zenity"
export PATH="$work/bin:$PATH"
no_zenity() { # WHAT
  [ ! -e "$work/zenity-ran" ] || fail "$1: zenity on PATH was run: $(cat "$work/zenity-ran")"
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
  wait_for $PATIENCE pgrep -P "$game" || fail "no game process under timeout"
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

none_alive() { # PID...
  local p
  for p in "$@"; do ! alive "$p" || return 1; done
}
expect_gone() { # WHAT PID...: none of the processes is left within PATIENCE
  local what=$1 p left=
  shift
  wait_for $PATIENCE none_alive "$@" && return 0
  for p in "$@"; do alive "$p" && left="$left $p"; done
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
  "$XPROBE" find MainForm $PATIENCE >"$work/window" || fail "no window named MainForm appeared"
  # The first paint has come once the top-left corner shows navy.
  "$XPROBE" wait-pixel $LEFT $TOP $NAVY $PATIENCE || fail "the window was never painted navy"
}

# ---- Placement, bands and buffer -------------------------------------------
show_game
expect_placement "$work/window"
read -r wid _ <"$work/window"

# ---- Its icon and class ------------------------------------------------------------
# Every size of the desktop icon, so that a task bar picks the one it shows,
# and the class of the menu entry's StartupWMClass, which groups the window
# under that entry's icon. The icon follows the first frame.
all_sizes() { [ "$(icon_sizes "$wid" | tr '\n' ' ')" = "16x16 32x32 48x48 64x64 128x128 256x256 " ]; }
wait_for $PATIENCE all_sizes ||
  fail "the window's icon comes in the sizes: $(icon_sizes "$wid" | tr '\n' ' ')"
class=$(xprop -id "$wid" WM_CLASS)
[ "$class" = 'WM_CLASS(STRING) = "tilewalk", "tilewalk"' ] || fail "the window's class: $class"
desktop=$(dirname "${BASH_SOURCE[0]}")/../../dist/tilewalk.desktop.in
grep -qx 'StartupWMClass=tilewalk' "$desktop" || fail "the menu entry names no StartupWMClass tilewalk"

# ---- A left press puts the marker's centre where it was pressed --------------
expect_marker

# ---- The press that gives the window the focus is a press like any other ------
# The game is held while the focus leaves its window and comes back and the
# press follows, so that it reads all of it at once, as a busy machine makes
# it do (SDL by default drops a press within 10 ms of the focus).
root=$(xwininfo -root | awk '/Window id:/ { print $4 }')
child=$(game_process)
kill -STOP "$child"
timeout 10 xdotool windowfocus --sync "$root" windowfocus --sync "$wid" \
  mousemove $((LEFT + 200)) $((TOP + 200)) click 1 ||
  { kill -CONT "$child"; fail "xdotool could not focus and press"; }
kill -CONT "$child"
"$XPROBE" wait-pixel $((LEFT + 200)) $((TOP + 200)) 000000 $PATIENCE ||
  fail "the press that brought the focus was lost (the window shows $(pixel 200 200))"

# ---- The window manager's close request --------------------------------------
"$XPROBE" close "$wid" || fail "could not send the close request"
wait_exit "close request"

# ---- The variables that once made the program a box make none ---------------
start_game "" env TILEWALK_ERROR_BOX_TITLE=Fake TILEWALK_ERROR_BOX_MESSAGE=Text "$TILEWALK"
"$XPROBE" find MainForm $PATIENCE >"$work/window" || fail "the box variables: no game window"
"$XPROBE" find Fake 0 >/dev/null && fail "the box variables showed a box"
read -r wid _ <"$work/window"
"$XPROBE" close "$wid" || fail "could not send the close request"
wait_exit "the box variables"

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
"$XPROBE" find "$BOX" $PATIENCE >"$work/box" || fail "no error box appeared"
"$XPROBE" find MainForm 0 >/dev/null && fail "the game window opened after a failed start-up"
read -r box _ <"$work/box"
"$XPROBE" close "$box" || fail "could not close the error box"
wait_exit "failed start-up" 1
grep -qxF "tilewalk: Cannot open file \"$work/empty/Data/Tree.bmp\". No such file or directory" \
  "$work/stderr" || fail "failed start-up: standard error says: $(cat "$work/stderr")"
no_zenity "failed start-up"

# ---- Signals under a failed start-up's box: status 1, no box, no process left ----
game_folder badlevel
printf '16\n8\n\nabc\n' >"$work/badlevel/MainMap.map"
for signal in TERM INT HUP; do
  start_game "$work/badlevel" "$LEFTOVERS" "$work/badlevel/tilewalk"
  "$XPROBE" find "$BOX" $PATIENCE >/dev/null || fail "SIG$signal: no error box appeared"
  child=$(game_process)
  below=$(descendants "$child") # the game and its box
  [ "$(wc -w <<<"$below")" -ge 2 ] || fail "SIG$signal: the error box has no process of its own"
  kill -"$signal" "$child"
  wait_for $PATIENCE game_ended || true # its standard error whole for the message below
  wait_exit "SIG$signal under the start-up's error box ($(cat "$work/stderr"))" 1
  expect_gone "SIG$signal under the start-up's error box" $below
  "$XPROBE" find "$BOX" 0 >/dev/null && fail "SIG$signal: the error box is still up"
done
grep -qxF "tilewalk: MainMap.map: Invalid numeric input" "$work/stderr" ||
  fail "a malformed level: standard error says: $(cat "$work/stderr")"

# ---- SIGKILL with the box up leaves no box behind -----------------------------
start_game "$work/badlevel" "$work/badlevel/tilewalk"
"$XPROBE" find "$BOX" $PATIENCE >/dev/null || fail "SIGKILL: no error box appeared"
child=$(game_process)
below=$(descendants "$child")
kill -KILL "$child"
wait_exit "SIGKILL" 137
expect_gone "SIGKILL with the error box up" $below
wait_for $PATIENCE no_window "$BOX" || fail "SIGKILL: the error box is still up"

# ---- A signal while start-up waits on a level pipe with an idle writer ---------
game_folder pipe
mkfifo "$work/pipe/MainMap.map"
exec 7<>"$work/pipe/MainMap.map" # the idle writer, there before the game opens it
start_game "$work/pipe" "$work/pipe/tilewalk"
child=$(game_process)
reads_pipe() { [ "$(cat "/proc/$child/wchan" 2>/dev/null)" = anon_pipe_read ]; }
wait_for $PATIENCE reads_pipe || true # a kernel that names the wait otherwise: signalled anyway
kill -TERM "$child"
wait_exit "SIGTERM while reading a level pipe" 1
exec 7>&-

# ---- An error box while the loop runs: frames go on, presses wait, signals end it
start_game "$work" "$BOX_PROBE" 5
"$XPROBE" find box_probe $PATIENCE >"$work/box" || fail "no error box over the running loop"
expect_loop_under_box
child=$(game_process)
below=$(descendants "$child")
read -r box _ <"$work/box"
"$XPROBE" close "$box" || fail "could not close the error box"
# Once the game has reaped the box's process, its loop knows the box is gone.
no_child() { ! pgrep -P "$child" >/dev/null; }
wait_for $PATIENCE no_child || true # expect_gone says which is left
expect_gone "the closed error box" $below
timeout 10 xdotool mousemove 55 55 click 1 || fail "xdotool could not press"
"$XPROBE" wait-pixel 55 55 FFFFFF $PATIENCE || fail "a press after the box was closed did not arrive"
kill -TERM "$child"
wait_exit "SIGTERM after the error box was closed"
# Again, and a signal while its box is up.
start_game "$work" "$LEFTOVERS" "$BOX_PROBE" 5
"$XPROBE" find box_probe $PATIENCE >/dev/null || fail "no error box over the running loop"
child=$(game_process)
below=$(descendants "$child") # the probe and its box
[ "$(wc -w <<<"$below")" -ge 2 ] ||
  fail "the error box over the running loop has no process of its own"
kill -TERM "$child"
wait_for $PATIENCE game_ended || true
wait_exit "SIGTERM under an error box over the running loop ($(cat "$work/stderr"))"
expect_gone "SIGTERM under an error box over the running loop" $below
echo "ok"
