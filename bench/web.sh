#!/usr/bin/env bash
# The web page's rows of the benchmark table (bench/web_bench.mjs): builds
# the page (installing what it needs) and measures it in the system's
# Chromium against the native peer of the bench build.
#   bench/web.sh [--check]   (after the bench preset is built, as ./bench.sh does)
# With --check the exit status is 1 when a target is missed.
set -euo pipefail
cd "$(dirname "$0")/.."
./web.sh --build >build/web-build.log 2>&1 || { cat build/web-build.log; exit 2; }
exec node bench/web_bench.mjs build/web/site build/bench/out/web_peer "$@"
