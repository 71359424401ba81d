#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# Rewrites docs/screenshot.png: the real game window on a private Xvfb
# server, a few seconds into the bundled level. Needs a release build
# (./test.sh makes one) and ImageMagick's convert.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/xvfb.sh
out=build/release/out
probe=build/release/tests/xprobe
for tool in convert xdotool "$probe" "$out/tilewalk"; do
  command -v "$tool" >/dev/null || { echo "screenshot: $tool is missing" >&2; exit 1; }
done
xvfb_scratch

start_xvfb "$work" 1280x800x24
(cd "$out" && exec timeout 60 ./tilewalk) &
game=$!
"$probe" find MainForm 5000 >/dev/null
sleep 2.5 # the hero lands
timeout 10 xdotool mousemove $((192 + 540)) $((114 + 330)) click 1
sleep 2.2 # it walks toward the press
"$probe" shot "$work/screen.ppm"
convert "$work/screen.ppm" -crop 800x600+192+114 +repage docs/screenshot.png
echo "wrote docs/screenshot.png"
