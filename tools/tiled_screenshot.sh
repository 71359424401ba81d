#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# Rewrites docs/tiled.png and docs/tiled-play.png: the bundled level exported
# as a Tiled map, drawn by Tiled's own tmxrasterizer (headless), blocks layer
# and all, half size; and Tiled itself on a virtual screen (Xvfb) with the
# exported project open and its commands menu showing "Play in tilewalk".
# Needs a release build (./test.sh makes one), tiled, Xvfb, xdotool and
# ImageMagick.
set -euo pipefail
cd "$(dirname "$0")/.."
out=build/release/out
for tool in tmxrasterizer tiled xvfb-run xdotool import convert "$out/tilewalk-level"; do
  command -v "$tool" >/dev/null || { echo "tiled_screenshot: $tool is missing" >&2; exit 1; }
done
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
work="$scratch/mylevel" # the folder name the Project panel shows
mkdir "$work"
cp -r data/Data data/MainMap.map "$work/"
"$out/tilewalk-level" "$work/MainMap.map" --to-tiled "$work/MainMap.tmx" >/dev/null
mkdir -m 700 "$work/xdg"
QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$work/xdg" timeout 60 \
  tmxrasterizer --no-smoothing "$work/MainMap.tmx" "$work/tiled.png"
# The first two screens, as a level maker sees them in Tiled at 50 %.
convert "$work/tiled.png" -crop 1600x400+0+0 +repage -background white -alpha remove \
  -resize 50% -strip docs/tiled.png
echo "wrote docs/tiled.png"

# Tiled starts in the session a level maker has after opening the project
# and the map (Project > Open Project..., then the map in the Project panel),
# in a settings folder of its own.
mkdir -p "$work/home/.config/mapeditor.org"
cat >"$work/home/.config/mapeditor.org/tiled.conf" <<CONF
[Project]
LastSession=$work/tilewalk.tiled-session
CONF
cat >"$work/tilewalk.tiled-session" <<'SESSION'
{
    "activeFile": "MainMap.tmx",
    "expandedProjectPaths": ["."],
    "fileStates": {"MainMap.tmx": {"scale": 0.25, "selectedLayer": 0,
                                   "viewCenter": {"x": 800, "y": 200}}},
    "openFiles": ["MainMap.tmx"],
    "project": "tilewalk.tiled-project"
}
SESSION
cat >"$work/shoot.sh" <<'SHOOT'
#!/usr/bin/env bash
set -euo pipefail
tiled >"$WORK/tiled.log" 2>&1 &
pid=$!
sleep 8
xdotool mousemove 529 100 click 1 # closes the Properties panel
sleep 1
xdotool mousemove 502 70 click 1 # opens the commands menu
sleep 1.5
import -window root "$WORK/screen.png"
kill "$pid"
SHOOT
chmod +x "$work/shoot.sh"
WORK="$work" HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_RUNTIME_DIR="$work/xdg" \
  timeout 120 xvfb-run -a -s "-screen 0 1280x800x24" "$work/shoot.sh"
convert "$work/screen.png" -crop 1250x730+0+0 +repage -strip docs/tiled-play.png
echo "wrote docs/tiled-play.png"
