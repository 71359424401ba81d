#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# Installs what is missing, builds the game as a web page into
# build/web/site/ (index.html, tilewalk.js, tilewalk.wasm, tilewalk.data)
# and serves that folder on http://127.0.0.1:8000/ until stopped.
#   ./web.sh --build   only builds
#   ./web.sh PORT      serves on another port
set -euo pipefail
cd "$(dirname "$0")"
build_only=0
port=8000
for a in "$@"; do
  case "$a" in
  --build) build_only=1 ;;
  [0-9]*) port=$a ;;
  *) echo "usage: $0 [--build] [PORT]" >&2; exit 2 ;;
  esac
done
scripts/web_deps.sh
# Debian's emcc runs its JavaScript steps under the system's Node.js, which
# finds the acorn parser they need only in Debian's own module folder.
export NODE_PATH=/usr/share/nodejs
cmake --preset web >/dev/null
cmake --build --preset web
[ "$build_only" -eq 1 ] && exit 0
echo "Serving build/web/site on http://127.0.0.1:$port/ (Ctrl-C stops)"
exec python3 -m http.server "$port" --bind 127.0.0.1 --directory build/web/site
