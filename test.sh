#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# Installs what is missing, builds, and runs every test. Ends with ctest's
# summary and, before it, each skipped test with the reason it gave.
set -euo pipefail
cd "$(dirname "$0")"
. scripts/packages.sh
scripts/deps.sh "${TEST_PACKAGES[@]}"
cmake --preset release >/dev/null
cmake --build --preset release
# ---- The Windows build's unit tests -------------------------------------------
# When there is a Windows build (./windows.sh), it is brought up to date, so
# that ctest's windows_unit_* tests run today's unit tests under Wine.
if [ -f build/windows/CMakeCache.txt ]; then
  scripts/deps.sh "${WINDOWS_PACKAGES[@]}"
  cmake --preset windows >/dev/null
  cmake --build --preset windows
fi
# -------------------------------------------------------------------------------
scripts/ctest.sh release -j "$(nproc)"

# The same suite in Node, built with Emscripten, when the web build is there
# (./web.sh --build); tests/web/unit_tests.sh says why when it cannot run.
if [ -f build/web/site/tilewalk.js ]; then
  tests/web/unit_tests.sh || [ $? -eq 77 ]
fi
