#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# The web page's rows of the benchmark table (bench/web_bench.mjs): builds
# the page and the native peer of the bench preset (installing what they
# need), then measures the page in the system's Chromium.
#   bench/web.sh [--check]
# With --check the exit status is 1 when a target is missed.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh
scripts/deps.sh "${BENCH_PACKAGES[@]}"
scripts/web_test_deps.sh # the browser and its driver
log=build/web-bench-build.log
mkdir -p build
{
  ./web.sh --build &&
    cmake --preset bench >/dev/null &&
    cmake --build --preset bench --target web_peer bundled_data
} >"$log" 2>&1 || { cat "$log"; exit 2; }
exec node bench/web_bench.mjs build/web/test-site build/bench/out/web_peer "$@"
