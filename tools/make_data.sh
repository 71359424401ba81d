#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# Builds the generator and rewrites the bundled level and pictures in data/.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh
scripts/deps.sh "${BUILD_PACKAGES[@]}"
cmake --preset release >/dev/null
cmake --build --preset release --target make_data
build/release/tools/make_data data
git status --short -- data 2>/dev/null || true
