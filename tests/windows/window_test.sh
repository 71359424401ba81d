#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# tilewalk.exe under Wine in a real X window on a private Xvfb server: where
# the window stands, what its bands and buffer show, its icon (the window's
# own, which Wine hands X as _NET_WM_ICON), a right press that
# jumps, a left press that puts the marker where it was pressed, the close
# request ending with status 0, and a failed start-up: its error box, whose
# text is the Linux build's error (the replay tool's, with the Windows name of
# the same file and the system's own reason), then status 1 once it is closed (its line on standard
# error is not looked for: Wine gives a windowed program none); and an error
# box over the running loop, the window's own, under which frames go on and
# presses wait; the three buttons, and a double click's second press
# arriving with ssDouble; the first session recorded (--record) and
# replayed by the Linux replay.
# Every wait is bounded and the server and Wine go away on every path.
# Status 77 (skipped) when there is no Windows build or no Wine.
#
#   window_test.sh WINDOWS_OUT XPROBE LINUX_REPLAY BOX_PROBE_EXE
set -euo pipefail
here=$(dirname "${BASH_SOURCE[0]}")
. "$here/../../scripts/xvfb.sh"
. "$here/../../scripts/wine.sh"
. "$here/../xvfb/window_checks.sh"
win_out=$(realpath -m "$1")
XPROBE=$(realpath "$2")
linux_replay=$(realpath "$3")
BOX_PROBE=$(realpath -m "$4")
TILEWALK=$win_out/tilewalk.exe
WHITE=FFFFFF
shot_name=tilewalk-windows-test

if [ ! -f "$TILEWALK" ] || [ ! -f "$BOX_PROBE" ]; then
  echo "no Windows build in $win_out (./windows.sh makes one): skipped"
  exit 77
fi
command -v wine >/dev/null || { echo "wine is not installed: skipped"; exit 77; }

xvfb_scratch
trap 'wine_stop; xvfb_cleanup' EXIT
work=$(realpath "$work")

for tool in Xvfb xdotool xprop; do
  command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/packages.sh lists it)"
done
start_xvfb "$work" 1280x800x24 || fail "no X server"
wine_prefix "$win_out/../wine" || fail "no Wine prefix"

start_game() { # [FOLDER [ARG...]]: run the game there (default: its own folder); stderr in $work/stderr
  local folder=${1:-$win_out}
  shift || true
  (cd "$folder" && exec timeout 120 wine "$TILEWALK" "$@" 2>"$work/stderr") &
  game=$!
}

# The hero's column at the left edge, where it lands after the start: the
# sky it jumps through (window rows 345 to 415, white with no hero in it)
# and the ground band it stands in (rows 425 to 449).
sky=() ground=() feet=()
for x in 2 7 12 17 22; do
  for y in 350 365 380 395 410; do sky+=("$x" "$y"); done
  for y in 430 437 444; do ground+=("$x" "$y"); done
  for y in 447 449; do feet+=("$x" "$y"); done
done
sky_is_clear() { ! pixel "${sky[@]}" | grep -qv "^$WHITE$"; }
someone_stands() { pixel "${ground[@]}" | grep -qv "^$WHITE$"; }
landed() { sky_is_clear && someone_stands; }
# The hero drawn down to the band's last rows (Y 325): that frame is shown
# after the motion step that found the ground under it.
stands() { sky_is_clear && pixel "${feet[@]}" | grep -qv "^$WHITE$"; }
in_the_air() { ! sky_is_clear; }

# ---- Placement, bands and buffer -------------------------------------------
# Recorded (--record), so that the Linux replay can show the same session.
start_game "" --record "Z:$work/session.replay"
"$XPROBE" find MainForm $PATIENCE >"$work/window" || fail "no window named MainForm appeared"
"$XPROBE" wait-pixel $LEFT $TOP $NAVY $PATIENCE || fail "the window was never painted navy"
expect_placement "$work/window"
read -r wid _ <"$work/window"

# ---- Its icon ---------------------------------------------------------------------
# WM_SETICON's big and small icon, from the program's icon resource, in the
# sizes the system takes for them. A window with no icon of its own gets
# Wine's 32 x 32 one alone: the small one is the program's.
sizes=$(icon_sizes "$wid" | tr '\n' ' ')
[[ "$sizes" == *"32x32"* && "$sizes" == *"16x16"* ]] ||
  fail "the window's icon comes in the sizes: ${sizes:-none}"

# ---- A right press jumps --------------------------------------------------------
# The hero falls from the top onto the ground first (about 2 s); it shows in
# the ground band a few frames before it stands, and jumps only once it does.
wait_for $PATIENCE stands || fail "the hero never came to stand at the left edge"
timeout 10 xdotool mousemove $((LEFT + 400)) $((TOP + 300)) click 3 || fail "xdotool could not press"
wait_for $PATIENCE in_the_air || fail "no jump after the right press"
wait_for $PATIENCE landed || fail "the hero did not come down from its jump"

# ---- A left press puts the marker's centre where it was pressed --------------
expect_marker

# ---- The close request ---------------------------------------------------------
"$XPROBE" close "$wid" || fail "could not send the close request"
wait_exit "close request"

# ---- The recording of that session replays on Linux: the jump and the marker ------
[ "$(tail -n 1 "$work/session.replay")" = close ] ||
  fail "the recording does not end with its close: $(tail -n 3 "$work/session.replay")"
grep -qx 'press right 400 300' "$work/session.replay" || fail "the jump's press is not recorded"
timeout 60 "$linux_replay" --dir "$win_out" "$work/session.replay" >"$work/session.out" ||
  fail "the Linux replay of the Windows recording failed"
[[ $(tail -n 1 "$work/session.out") == *" MarkX=400 MarkY=300" ]] ||
  fail "the replay of the recording ends elsewhere: $(tail -n 1 "$work/session.out")"

# ---- A failed start-up: the error box, titled with the program's name ----------
mkdir "$work/empty"
# The Linux build's message for the same start, its file named the Windows way.
linux=$(cd "$work" && timeout 60 "$linux_replay" --dir empty --program-dir "$win_out" </dev/null |
  sed -n 's/^error //p' | head -n1) || true
[ -n "$linux" ] || fail "the Linux replay raised no error in a folder without the data"
linux_path=$(sed -n 's/^[^"]*"\([^"]*\)".*/\1/p' <<<"$linux")
linux_reason=${linux##*\". }
windows_path="Z:${linux_path//\//\\}"
# The same sentence, with the system's own reason in place of the C library's.
expected=${linux/"$linux_path"/"$windows_path"}
expected=${expected%"$linux_reason"}
# Wine traces each message box's text, escaped: that is where it is read.
WINEDEBUG=-all,trace+msgbox start_game "$work/empty"
"$XPROBE" find tilewalk $PATIENCE >"$work/box" || fail "no error box titled tilewalk appeared"
"$XPROBE" find MainForm 0 >/dev/null && fail "the game window opened after a failed start-up"
escaped=${expected//\\/\\\\}
escaped=${escaped//\"/\\\"}
said=$(grep -F "MSGBOX_OnInit L\"$escaped" "$work/stderr") ||
  fail "the error box does not say: $expected... ($(grep -F MSGBOX_OnInit "$work/stderr"))"
reason=${said#*"$escaped"}
reason=${reason%\"}
[ -n "$reason" ] && [ "$reason" != "$linux_reason" ] ||
  fail "the error box's reason is not the system's own: ${reason:-nothing}"
read -r box _ <"$work/box"
"$XPROBE" close "$box" || fail "could not close the error box"
wait_exit "failed start-up" 1

# ---- An error box while the loop runs: frames go on, presses wait ---------------
# box_probe.exe (tests/xvfb/box_probe.cpp) at (0, 0) fails its fifth tick.
(cd "$work" && exec timeout 120 wine "$BOX_PROBE" 5 2>"$work/stderr") &
game=$!
"$XPROBE" find box_probe $PATIENCE >"$work/box" || fail "no error box over the running loop"
read -r box _ <"$work/box"
# The box is the window's own: transient for it (how Wine shows an owned
# window to X). Whether it is kept above every program (MB_TOPMOST) X does
# not show without a window manager, which this server has not.
"$XPROBE" find BoxProbe 0 >"$work/probe" || fail "the probe's window is gone under its error box"
read -r probe _ <"$work/probe"
owner=$(xprop -id "$box" WM_TRANSIENT_FOR | sed -n 's/.*window id # \(0x[0-9a-fA-F]*\).*/\1/p')
[ -n "$owner" ] && [ $((owner)) -eq "$probe" ] ||
  fail "the error box is not the window's own (transient for ${owner:-nothing}, the window is $probe)"
expect_loop_under_box
"$XPROBE" close "$box" || fail "could not close the error box"
wait_for $PATIENCE no_window box_probe || fail "the closed error box is still up"
timeout 10 xdotool mousemove 55 55 click 1 || fail "xdotool could not press"
"$XPROBE" wait-pixel 55 55 FFFFFF $PATIENCE || fail "a press after the box was closed did not arrive"
"$XPROBE" find BoxProbe 0 >"$work/probe" || fail "the probe's window is gone"
read -r probe _ <"$work/probe"
"$XPROBE" close "$probe" || fail "could not send the close request"
wait_exit "close request after the error box"

# ---- Presses of each button, and a double click's second one as ssDouble -------
(cd "$work" && exec timeout 120 wine "$BOX_PROBE" 0 2>"$work/stderr") &
game=$!
"$XPROBE" find BoxProbe $PATIENCE >"$work/probe" || fail "no probe window"
timeout 10 xdotool mousemove 20 20 click 1 || fail "xdotool could not press"
"$XPROBE" wait-pixel 55 55 FFFFFF $PATIENCE || fail "no left press arrived"
[ "$("$XPROBE" pixel 75 55)" != FFFFFF ] || fail "a single press arrived as a double click's"
timeout 10 xdotool mousemove 20 20 click --repeat 2 --delay 80 1 || fail "xdotool could not press"
"$XPROBE" wait-pixel 75 55 FFFFFF $PATIENCE || fail "a double click's second press came without ssDouble"
timeout 10 xdotool click 3 click 2 || fail "xdotool could not press"
"$XPROBE" wait-pixel 55 75 FFFFFF $PATIENCE || fail "no right press arrived"
"$XPROBE" wait-pixel 75 75 FFFFFF $PATIENCE || fail "no middle press arrived"
read -r probe _ <"$work/probe"
"$XPROBE" close "$probe" || fail "could not send the close request"
wait_exit "close request of the probe"
echo "ok"
