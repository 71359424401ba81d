#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# CI for the Windows build: installs the cross compiler and Wine, writes the
# zip and builds the unit tests (./windows.sh), runs the Windows tests under
# Wine (the unit suite, windows_unit_*; the tools; the window) and fails when
# one of them is skipped (a missing build or Wine), and records the Win32
# frame pacing under Wine (a measurement on a shared machine, not a pass or
# fail).
set -euo pipefail
cd "$(dirname "$0")/../.."
. scripts/packages.sh
scripts/deps.sh "${TEST_PACKAGES[@]}" "${WINDOWS_TEST_PACKAGES[@]}"
./windows.sh
[ -f build/windows/tilewalk-windows.zip ] || { echo "windows.sh wrote no zip" >&2; exit 1; }
cmake --preset release >/dev/null
cmake --build --preset release
ctest --preset release -R '^windows_' --no-tests=error | tee build/windows/ctest.log
if grep -q 'Skipped' build/windows/ctest.log; then
  echo "a Windows test was skipped" >&2
  exit 1
fi
bench/pacing.sh build/windows/out/tilewalk-paced.exe || true
