#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# Installs what is missing, builds, and plays the bundled level.
set -euo pipefail
cd "$(dirname "$0")"
. scripts/packages.sh
scripts/deps.sh "${RUN_PACKAGES[@]}"
cmake --preset release >/dev/null
cmake --build --preset release --target tilewalk bundled_data
cd build/release/out
exec ./tilewalk "$@"
