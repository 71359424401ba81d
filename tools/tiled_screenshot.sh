#!/usr/bin/env bash
# Rewrites docs/tiled.png: the bundled level exported as a Tiled map and
# drawn by Tiled's own tmxrasterizer (headless), blocks layer and all, half
# size. Needs a release build (./test.sh makes one), tiled and ImageMagick.
set -euo pipefail
cd "$(dirname "$0")/.."
out=build/release/out
for tool in tmxrasterizer convert "$out/tilewalk-level"; do
  command -v "$tool" >/dev/null || { echo "tiled_screenshot: $tool is missing" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r data/Data data/MainMap.map "$work/"
"$out/tilewalk-level" "$work/MainMap.map" --to-tiled "$work/MainMap.tmx" >/dev/null
mkdir -m 700 "$work/xdg"
QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$work/xdg" timeout 60 \
  tmxrasterizer --no-smoothing "$work/MainMap.tmx" "$work/tiled.png"
# The first two screens, as a level maker sees them in Tiled at 50 %.
convert "$work/tiled.png" -crop 1600x400+0+0 +repage -background white -alpha remove \
  -resize 50% -strip docs/tiled.png
echo "wrote docs/tiled.png"
