#!/usr/bin/env bash
# tilewalk with no display to show its window on: it says so on standard
# error and ends with status 1 instead of running unseen. Every run is
# bounded by timeout.
#
#   no_display_test.sh TILEWALK
set -uo pipefail
TILEWALK=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# A display number no server listens on: the first free one above 900.
free=900
while [ -e "/tmp/.X11-unix/X$free" ] || [ -e "/tmp/.X$free-lock" ]; do free=$((free + 1)); done

# WHAT | DISPLAY (- for unset) | what standard error says
while IFS='|' read -r what display says; do
  [ -n "$what" ] || continue
  env=(env -u SDL_VIDEODRIVER -u WAYLAND_DISPLAY -u DISPLAY)
  [ "$display" = - ] || env+=("DISPLAY=$display")
  status=0
  (cd "$(dirname "$TILEWALK")" && exec timeout 20 "${env[@]}" "$TILEWALK") 2>"$work/err" || status=$?
  [ "$status" -eq 1 ] || fail "$what: status $status, expected 1 ($(cat "$work/err"))"
  grep -qxF "tilewalk: cannot open the window: $says" "$work/err" ||
    fail "$what: standard error says: $(cat "$work/err")"
done <<ROWS
DISPLAY unset|-|there is no display to show it on (DISPLAY is not set)
DISPLAY naming no server|:$free|there is no display to show it on (nothing answers at DISPLAY=:$free)
ROWS
echo "ok"
