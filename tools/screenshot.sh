#!/usr/bin/env bash
# Rewrites docs/screenshot.png: the real game window on a private Xvfb
# server, a few seconds into the bundled level. Needs a release build
# (./test.sh makes one) and ImageMagick's convert.
set -euo pipefail
cd "$(dirname "$0")/.."
out=build/release/out
probe=build/release/tests/xprobe
display=:${SCREENSHOT_DISPLAY:-93}
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
game=
cleanup() {
  if [ -n "$game" ]; then
    kill "$game" 2>/dev/null
    wait "$game" 2>/dev/null
  fi
  kill "$xvfb" 2>/dev/null
  wait 2>/dev/null || true
}
trap cleanup EXIT
export DISPLAY=$display
sleep 1
(cd "$out" && exec ./tilewalk) &
game=$!
"$probe" find MainForm 5000 >/dev/null
sleep 2.5                                  # the hero lands
xdotool mousemove $((192 + 540)) $((114 + 330)) click 1
sleep 2.2                                  # it walks toward the press
"$probe" shot /tmp/tilewalk-screen.ppm
convert /tmp/tilewalk-screen.ppm -crop 800x600+192+114 +repage docs/screenshot.png
rm -f /tmp/tilewalk-screen.ppm
echo "wrote docs/screenshot.png"
