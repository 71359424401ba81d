#!/usr/bin/env bash
# CI: installs what the web build needs, builds the page and runs its
# browser test, which may not be skipped here. Needs the release build
# (./test.sh) for the replay it is compared with.
set -euo pipefail
cd "$(dirname "$0")/../.."
./web.sh --build
TILEWALK_WEB_REQUIRED=1 ctest --preset release -R '^WebPage\.' --no-tests=error
