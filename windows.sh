#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# Cross-builds the game for Windows and packs what a Windows player unpacks:
# build/windows/tilewalk-windows.zip with tilewalk.exe, MainMap.map, Data\
# and README.txt. With --run it then plays the game under Wine.
#   ./windows.sh [--run]
set -euo pipefail
cd "$(dirname "$0")"
run=
case "${1:-}" in
"") ;;
--run) run=1 ;;
*)
  echo "usage: ./windows.sh [--run]" >&2
  exit 2
  ;;
esac
. scripts/packages.sh
if [ -n "$run" ]; then
  scripts/deps.sh "${WINDOWS_RUN_PACKAGES[@]}"
else
  scripts/deps.sh "${WINDOWS_PACKAGES[@]}"
fi
cmake --preset windows >/dev/null
cmake --build --preset windows

out=build/windows/out
stage=build/windows/zip
zip=build/windows/tilewalk-windows.zip
rm -rf "$stage" "$zip"
mkdir -p "$stage/Data"
cp "$out/tilewalk.exe" "$out/MainMap.map" "$stage/"
cp "$out"/Data/*.bmp "$stage/Data/"
# CR LF, so that every Windows editor shows the lines.
sed 's/$/\r/' data/windows/README.txt >"$stage/README.txt"
# One fixed time on every entry: the same sources make the same zip.
(cd "$stage" && cmake -E tar cf ../tilewalk-windows.zip --format=zip --mtime="2000-01-01 00:00:00 UTC" \
  tilewalk.exe MainMap.map README.txt Data/*.bmp)
echo "Wrote $zip"

if [ -n "$run" ]; then
  . scripts/wine.sh
  wine_prefix "$PWD/build/windows/wine"
  cd "$out"
  exec wine ./tilewalk.exe
fi
