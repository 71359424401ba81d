#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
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
ctest --preset release -j "$(nproc)"
