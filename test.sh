#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
. scripts/packages.sh
scripts/deps.sh "${TEST_PACKAGES[@]}"
cmake --preset release >/dev/null
cmake --build --preset release
ctest --preset release -j "$(nproc)"
