#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# tilewalk with no display to show its window on: it says so on standard
# error, in that one line (no other library's, not even Wayland's with no
# XDG_RUNTIME_DIR), and ends with status 1 instead of running unseen. A failed
# start-up's error box cannot be shown either: that is said too, and no dialog
# program found on PATH (zenity) is run instead; the variables that once made
# the program a box make none. A driver that shows nothing is taken when the
# user names it, and a signal then ends the game with status 0. Every run is
# bounded by timeout.
#
#   no_display_test.sh TILEWALK TILEWALK_PACED
# TILEWALK_PACED is the same game with its ticks logged (bench/tick_log.h),
# which shows when the loop runs.
set -uo pipefail
TILEWALK=$(realpath "$1")
PACED=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# A zenity that says when it runs, first on PATH.
mkdir "$work/bin"
printf '#!/bin/sh\necho "$0 $*" >>"%s/zenity-ran"\n' "$work" >"$work/bin/zenity"
chmod +x "$work/bin/zenity"
export PATH="$work/bin:$PATH"
no_zenity() { # WHAT
  [ ! -e "$work/zenity-ran" ] || fail "$1: zenity on PATH was run: $(cat "$work/zenity-ran")"
}

# A display number no server listens on: the first free one above 900.
free=900
while [ -e "/tmp/.X11-unix/X$free" ] || [ -e "/tmp/.X$free-lock" ]; do free=$((free + 1)); done

# WHAT | DISPLAY (- for unset) | what standard error says
while IFS='|' read -r what display says; do
  [ -n "$what" ] || continue
  env=(env -u SDL_VIDEODRIVER -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR -u DISPLAY)
  [ "$display" = - ] || env+=("DISPLAY=$display")
  status=0
  (cd "$(dirname "$TILEWALK")" && exec timeout 20 "${env[@]}" "$TILEWALK") 2>"$work/err" || status=$?
  [ "$status" -eq 1 ] || fail "$what: status $status, expected 1 ($(cat "$work/err"))"
  [ "$(cat "$work/err")" = "tilewalk: cannot open the window: $says" ] ||
    fail "$what: standard error says: $(cat "$work/err")"
  no_zenity "$what"
done <<ROWS
DISPLAY unset|-|there is no display to show it on (DISPLAY is not set)
DISPLAY naming no server|:$free|there is no display to show it on (nothing answers at DISPLAY=:$free)
ROWS
# A failed start-up (a folder with no pictures): its line, then that its box
# cannot be shown.
mkdir "$work/empty"
cp "$TILEWALK" "$work/empty/"
status=0
(cd "$work/empty" && exec timeout 20 env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER \
  "$work/empty/tilewalk") 2>"$work/err" || status=$?
[ "$status" -eq 1 ] || fail "a failed start-up: status $status, expected 1 ($(cat "$work/err"))"
no_zenity "a failed start-up"
grep -qxF "tilewalk: cannot show the error box: no X display answers" "$work/err" ||
  fail "a failed start-up: standard error says: $(cat "$work/err")"
# The box variables, set by anyone: the game, not a box.
status=0
(cd "$(dirname "$TILEWALK")" &&
  exec timeout 20 env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER \
    TILEWALK_ERROR_BOX_TITLE=Fake TILEWALK_ERROR_BOX_MESSAGE=Text "$TILEWALK") 2>"$work/err" ||
  status=$?
[ "$status" -eq 1 ] || fail "the box variables: status $status, expected 1 ($(cat "$work/err"))"
says="tilewalk: cannot open the window: there is no display to show it on (DISPLAY is not set)"
grep -qxF "$says" "$work/err" || fail "the box variables: standard error says: $(cat "$work/err")"
no_zenity "the box variables"
# Named by the user: it runs (unseen) until a signal ends it.
for signal in TERM INT HUP; do
  # The tick log shows when the loop runs.
  rm -f "$work/ticks"
  (cd "$(dirname "$PACED")" &&
    exec env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=dummy TILEWALK_TICK_LOG="$work/ticks" \
      timeout 60 "$PACED") 2>"$work/err" &
  runner=$!
  game=
  # Each wait polls for up to 30 s: a loaded machine is slow, never wrong.
  for _ in $(seq 300); do
    game=$(pgrep -P "$runner") && break
    sleep 0.1
  done
  [ -n "$game" ] || fail "SDL_VIDEODRIVER=dummy: no game process"
  for _ in $(seq 300); do
    [ -s "$work/ticks" ] && break
    sleep 0.1
  done
  [ -s "$work/ticks" ] || fail "SDL_VIDEODRIVER=dummy: no tick within 30 s ($(cat "$work/err"))"
  kill -0 "$game" 2>/dev/null || fail "SDL_VIDEODRIVER=dummy: the game ended by itself"
  kill -"$signal" "$game"
  status=0
  wait "$runner" || status=$?
  [ "$status" -eq 0 ] || fail "SDL_VIDEODRIVER=dummy, SIG$signal: status $status ($(cat "$work/err"))"
done
echo "ok"
