#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test. Ends with ctest's
# summary and, before it, each skipped test with the reason it gave.
set -euo pipefail
cd "$(dirname "$0")"
. scripts/packages.sh
scripts/deps.sh "${TEST_PACKAGES[@]}"
cmake --preset release >/dev/null
cmake --build --preset release
scripts/ctest.sh release -j "$(nproc)"
