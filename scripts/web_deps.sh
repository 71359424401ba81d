#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# Installs what the web build needs: the Debian packages of WEB_PACKAGES.
# Nothing else: no registry but Debian's is asked (the browser test's own
# needs are scripts/web_test_deps.sh's). An already prepared machine
# installs nothing.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh
scripts/deps.sh "${WEB_PACKAGES[@]}"
