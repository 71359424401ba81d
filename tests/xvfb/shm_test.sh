#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# No shared memory of the game is open to other users: on a 24-bit and a
# 16-bit screen, through XShm and with TILEWALK_NO_XSHM=1, every System V
# segment the game's process made is mode 0600, from its first frame to its
# last, presses between them. The 24-bit XShm run must show the game's own
# segment, so that the check is seen to see segments at all, and no run more
# than it uses (a segment made before the window, for a screen XShm then
# cannot serve, is gone with it).
#
#   shm_test.sh TILEWALK XPROBE
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/../../scripts/xvfb.sh"
. "$(dirname "${BASH_SOURCE[0]}")/window_checks.sh"
TILEWALK=$(realpath "$1")
XPROBE=$(realpath "$2")

xvfb_scratch
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/packages.sh lists it)"
done
if [ ! -r /proc/sysvipc/shm ]; then
  echo "no /proc/sysvipc/shm to read the segments from: skipped"
  exit 77
fi
export SDL_VIDEODRIVER=x11

segments() { # PID: "SHMID MODE" of each segment PID made, the mode's permission bits in octal
  local id perms cpid
  while read -r _ id perms _ cpid _; do
    [ "$cpid" = "$1" ] && printf '%s %o\n' "$id" $((8#$perms & 8#777))
  done < <(tail -n +2 /proc/sysvipc/shm)
  return 0
}
# expect_private WHAT PID: every segment of PID is 0600; says how many there are
expect_private() {
  local id mode count=0
  while read -r id mode; do
    [ "$mode" = 600 ] || fail "$1: segment $id of the game has mode $mode, not 600"
    count=$((count + 1))
  done < <(segments "$2")
  echo "$count"
}

# WHAT | SCREEN | TILEWALK_NO_XSHM | segments at least | at most
while IFS='|' read -r what screen no_xshm least most; do
  [ -n "$what" ] || continue
  start_xvfb "$work" "$screen" || fail "$what: no X server"
  (cd "$(dirname "$TILEWALK")" && exec timeout 120 env TILEWALK_NO_XSHM="$no_xshm" "$TILEWALK" \
    2>"$work/stderr") &
  game=$!
  wait_for $PATIENCE pgrep -P "$game" >/dev/null || fail "$what: no game process"
  child=$(pgrep -P "$game")
  seen=0
  "$XPROBE" find MainForm $PATIENCE >/dev/null || fail "$what: no window named MainForm appeared"
  wait_for $PATIENCE pixel_is_not $LEFT $TOP 000000 || fail "$what: the window was never painted"
  n=$(expect_private "$what, first frame" "$child")
  [ "$n" -gt "$seen" ] && seen=$n
  for x in 100 400 700; do
    timeout 10 xdotool mousemove $((LEFT + x)) $((TOP + 300)) click 1 ||
      fail "xdotool could not press"
    n=$(expect_private "$what, after a press" "$child")
    [ "$n" -gt "$seen" ] && seen=$n
  done
  [ "$seen" -ge "$least" ] || fail "$what: $seen segments of the game seen, expected $least or more"
  [ "$seen" -le "$most" ] || fail "$what: $seen segments of the game seen, expected $most at most"
  kill -TERM "$child"
  wait_exit "$what"
  stop_xvfb
done <<ROWS
24-bit screen, XShm|1280x800x24||1|1
24-bit screen, TILEWALK_NO_XSHM=1|1280x800x24|1|0|0
16-bit screen|1280x800x16||0|0
16-bit screen, TILEWALK_NO_XSHM=1|1280x800x16|1|0|0
ROWS
echo "ok"
