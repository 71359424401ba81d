#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# Runs the present test (present_test.cpp) on a private Xvfb server, of a
# 24-bit screen and then of a 16-bit one, large enough for the window at
# scale 2 where it is meant to stand.
#   present_test.sh PRESENT_TEST
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/../../scripts/xvfb.sh"
test_program=$(realpath "$1")
xvfb_scratch
start_xvfb "$work" 2048x1536x24 || exit 1
SDL_VIDEODRIVER=x11 "$test_program"
# A 16-bit screen, where XShm is refused and the plain puts convert.
stop_xvfb
start_xvfb "$work" 2048x1536x16 || exit 1
SDL_VIDEODRIVER=x11 "$test_program" --gtest_filter="*XPutImage"
