#!/usr/bin/env bash
# CI: installs what the web build and its browser test need, builds the
# page and runs the test, which may not be skipped here. Needs the release
# build (./test.sh) for the replay it is compared with.
set -euo pipefail
cd "$(dirname "$0")/../.."
scripts/web_test_deps.sh
./web.sh --build
TILEWALK_WEB_REQUIRED=1 ctest --preset release -R '^WebPage\.' --no-tests=error
