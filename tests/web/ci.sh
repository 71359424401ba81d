#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# CI: installs what the web build needs, builds the page and runs its
# browser test, which may not be skipped here, then the unit suite in Node
# (a failing test, or a skip with no reason of Node's, fails it). Needs the
# release build (./test.sh) for the replay the page is compared with.
set -euo pipefail
cd "$(dirname "$0")/../.."
scripts/web_test_deps.sh
./web.sh --build
TILEWALK_WEB_REQUIRED=1 ctest --preset release -R '^WebPage\.' --no-tests=error
tests/web/unit_tests.sh --required
