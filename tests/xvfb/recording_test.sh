#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# tilewalk --record and --play in a real X window on a private Xvfb server.
# A session played with xdotool (a walk to a standing stop, a jump, a close)
# is recorded: tilewalk-replay of the recording ends on the window's last
# picture (the hero's own square aside: a standing hero keeps stepping), the
# recording holds every tick the game had (its tick log), and --play shows
# it again at 33 ms a frame, printing the replay's very frame lines, whatever
# the mouse does meanwhile. --play of the walkthrough shows the replay's
# shots of the frames it is stopped at, and prints the replay's lines. A
# recording killed (SIGKILL) after 3 s replays, without an error, up to the
# last half second it had written.
#
#   recording_test.sh TILEWALK TILEWALK_REPLAY XPROBE WALKTHROUGH
# TILEWALK is tilewalk-paced: the game with its tick log (bench/tick_log.h).
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/../../scripts/xvfb.sh"
. "$(dirname "${BASH_SOURCE[0]}")/window_checks.sh"
TILEWALK=$(realpath "$1")
REPLAY=$(realpath "$2")
XPROBE=$(realpath "$3")
WALKTHROUGH=$(realpath "$4")
OUT=$(dirname "$TILEWALK") # the game's folder, with the bundled level
shot_name=tilewalk-recording-test

xvfb_scratch
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/packages.sh lists it)"
done
start_xvfb "$work" 1280x800x24 || fail "no X server"
export SDL_VIDEODRIVER=x11

run_game() { # NAME ARG...: the game in its folder, with its tick log, output and errors in NAME.*
  local name=$1
  shift
  rm -f "$work/$name.ticks"
  (cd "$OUT" && TILEWALK_TICK_LOG="$work/$name.ticks" exec timeout 200 "$TILEWALK" "$@" \
    >"$work/$name.out" 2>"$work/$name.err") &
  game=$!
  "$XPROBE" find MainForm $PATIENCE >"$work/window" || fail "$name: no window named MainForm"
  "$XPROBE" wait-pixel $LEFT $TOP $NAVY $PATIENCE || fail "$name: the window was never painted"
}
lines() { wc -l <"$1" | tr -d ' '; }
has_lines() { [ -s "$1" ] && [ "$(lines "$1")" -ge "$2" ]; } # FILE N
click() { # BUTTON X Y: a press at window (X, Y)
  timeout 10 xdotool mousemove $((LEFT + $2)) $((TOP + $3)) click "$1" || fail "xdotool could not press"
}
ticks_in() { awk '$1 == "tick" { n += ($2 == "" ? 1 : $2) } END { print n + 0 }' "$1"; }
last_frame() { tail -n 1 "$1"; }
field() { sed -n "s/.* $2=\([-0-9]*\).*/\1/p" <<<"$1"; } # LINE NAME: the value in a frame line
# replay_shot SCRIPT BMP: the script's frames, its close (or end) replaced by a shot into BMP.
replay_shot() {
  grep -v '^close$' "$1" >"$work/shot.script"
  echo "shot $2" >>"$work/shot.script"
  "$REPLAY" --dir "$OUT" "$work/shot.script" >"$work/shot.out" 2>"$work/shot.err" ||
    fail "tilewalk-replay of $1 failed: $(cat "$work/shot.err")"
}

# ---- A session recorded: a walk to a standing stop, a jump, a close ---------------
run_game session --record "$work/session.replay"
read -r wid _ <"$work/window"
wait_for $PATIENCE has_lines "$work/session.ticks" 70 || fail "the game does not tick"
click 1 150 400 # a walk left of the first step: the hero stops at X 150
sleep 0.3
click 3 400 300 # a jump on the way
# Standing: the recording says the hero has reached X 150 and is on the ground.
standing() {
  "$REPLAY" --dir "$OUT" "$work/session.replay" >"$work/so-far.out" 2>/dev/null &&
    [[ $(last_frame "$work/so-far.out") == *" HeroX=150 "*" InAir=0 "* ]]
}
wait_for $PATIENCE standing || fail "the hero never stood at X 150: $(last_frame "$work/so-far.out")"
sleep 0.5
"$XPROBE" shot "$work/last.ppm" || fail "no screen shot"
"$XPROBE" close "$wid" || fail "could not send the close request"
wait_exit "the recorded session"
[ ! -s "$work/session.err" ] || fail "the recorded session said: $(cat "$work/session.err")"
tail -n 1 "$work/session.replay" | grep -qx close || fail "the recording does not end in a close"

"$REPLAY" --dir "$OUT" "$work/session.replay" >"$work/session.trace" 2>"$work/replay.err" ||
  fail "tilewalk-replay of the recording failed: $(cat "$work/replay.err")"
# Every tick the game had is in the recording, and as many as the time played gives
# (a late tick comes once, so a loaded machine may have fewer).
ticks=$(ticks_in "$work/session.replay")
[ "$ticks" -eq "$(lines "$work/session.ticks")" ] ||
  fail "the recording holds $ticks ticks, the tick log $(lines "$work/session.ticks")"
played=$(($(tail -n 1 "$work/session.ticks") / 33000))
[ "$ticks" -le $((played + 1)) ] && [ "$ticks" -ge $((played * 8 / 10)) ] ||
  fail "$ticks ticks in ${played} x 33 ms of play"
[ "$(lines "$work/session.trace")" -eq $((ticks + 1)) ] ||
  fail "the replay shows $(lines "$work/session.trace") frames for $ticks ticks and the first paint"
grep -q '^press left 150 400$' "$work/session.replay" || fail "the walk's press is not recorded"
grep -q '^press right 400 300$' "$work/session.replay" || fail "the jump's press is not recorded"
# The replay's last frame is the window's last picture, but for the hero's square.
replay_shot "$work/session.replay" "$work/end.bmp"
end=$(last_frame "$work/shot.out")
hx=$(field "$end" HeroX) hy=$(field "$end" HeroY)
"$XPROBE" same-shot "$work/last.ppm" $LEFT $TOP "$work/end.bmp" "$hx" $((hy + 100)) 25 25 ||
  fail "the replay's last frame is not the window's last picture"

# ---- --play of the recording: the same frames, at its pace, presses ignored -------
run_game play --play "$work/session.replay"
click 1 700 200 # the player's own presses change nothing
click 3 400 300
wait_exit "--play of the recording"
[ ! -s "$work/play.err" ] || fail "--play said: $(cat "$work/play.err")"
cmp -s "$work/play.out" "$work/session.trace" ||
  fail "--play printed other frames than the replay: $(diff "$work/play.out" "$work/session.trace" | head -5)"
# A frame per tick of 33 ms (and one more tick that finds the end).
frames=$(lines "$work/play.out")
[ "$(lines "$work/play.ticks")" -eq "$frames" ] ||
  fail "--play ticked $(lines "$work/play.ticks") times for $frames frames"
[ "$(tail -n 1 "$work/play.ticks")" -ge $(((frames - 1) * 33000)) ] ||
  fail "--play showed $frames frames in $(tail -n 1 "$work/play.ticks") us"

# ---- --play of the walkthrough shows the replay's frames ------------------------
# Stopped (SIGSTOP) three times on its way, the screen shows the frame it last
# printed, or the one before while that frame is still on its way to the screen.
run_game walk --play "$WALKTHROUGH"
child=$(pgrep -P "$game") || fail "no game process under timeout"
stops=()
for at in 200 700 1300; do
  wait_for $PATIENCE has_lines "$work/walk.out" $at || fail "--play of the walkthrough stalled"
  kill -STOP "$child"
  n=$(lines "$work/walk.out")
  "$XPROBE" shot "$work/walk$n.ppm" || fail "no screen shot"
  kill -CONT "$child"
  stops+=("$n")
done
wait_exit "--play of the walkthrough"
"$REPLAY" --dir "$OUT" "$WALKTHROUGH" >"$work/walk.trace" || fail "tilewalk-replay of the walkthrough failed"
cmp -s "$work/walk.out" "$work/walk.trace" || fail "--play of the walkthrough printed other frames"
# The walkthrough a tick a line, with a shot after each frame stopped at and the one before it.
want=" ${stops[*]} "
awk -v want="$want" -v dir="$work" '
  function shot() { if (index(want, " " f " ")) print "shot " dir "/walk" f ".bmp";
                    if (index(want, " " (f + 1) " ")) print "shot " dir "/walk" f ".bmp" }
  BEGIN { f = 1; shot() }
  $1 == "tick" { n = ($2 == "" ? 1 : $2); for (i = 0; i < n; i++) { print "tick"; f++; shot() }; next }
  { print }' "$WALKTHROUGH" >"$work/walk.script"
"$REPLAY" --dir "$OUT" "$work/walk.script" >/dev/null || fail "the walkthrough's shots failed"
for n in "${stops[@]}"; do
  "$XPROBE" same-shot "$work/walk$n.ppm" $LEFT $TOP "$work/walk$n.bmp" >/dev/null ||
    "$XPROBE" same-shot "$work/walk$n.ppm" $LEFT $TOP "$work/walk$((n - 1)).bmp" ||
    fail "stopped after frame $n, the window shows neither it nor the frame before"
done

# ---- A recording killed after 3 s replays up to its last half second ---------------
run_game killed --record "$work/killed.replay"
child=$(pgrep -P "$game") || fail "no game process under timeout"
sleep 3
kill -KILL "$child"
wait_exit "SIGKILL" 137
"$REPLAY" --dir "$OUT" "$work/killed.replay" >"$work/killed.trace" 2>"$work/killed.err" ||
  fail "the killed recording does not replay: $(cat "$work/killed.err")"
[ ! -s "$work/killed.err" ] || fail "the killed recording's replay said: $(cat "$work/killed.err")"
kept=$(ticks_in "$work/killed.replay") had=$(lines "$work/killed.ticks")
# At most half a second (15 ticks) and the tick under way are lost.
[ "$kept" -le "$had" ] && [ "$kept" -ge $((had - 17)) ] && [ "$kept" -gt 0 ] ||
  fail "the killed recording kept $kept of $had ticks"
echo "ok: $ticks ticks recorded and played; the walkthrough stopped at frames ${stops[*]}; $kept of $had ticks kept by a killed recording"
