# SPDX-License-Identifier: Zlib
# The Debian packages each command needs (sourced by the scripts).
BUILD_PACKAGES=(cmake ninja-build g++ pkg-config libsdl2-dev libxext-dev libgtest-dev libpugixml-dev nlohmann-json3-dev zlib1g-dev libpng-dev)
# SDL's error box draws with the X core fonts, which xvfb and a minimal X
# installation leave out (deps.sh installs without recommends).
RUN_PACKAGES=("${BUILD_PACKAGES[@]}" xfonts-base)
# What ./package.sh needs to build the Debian package and check it.
PACKAGE_PACKAGES=("${BUILD_PACKAGES[@]}" dpkg-dev lintian desktop-file-utils appstream)
TEST_PACKAGES=("${RUN_PACKAGES[@]}" dpkg-dev lintian desktop-file-utils appstream xvfb xdotool x11-utils libx11-dev clang libclang-rt-14-dev tiled imagemagick)
BENCH_PACKAGES=("${BUILD_PACKAGES[@]}" libbenchmark-dev libstb-dev xvfb libx11-dev libxtst-dev)
FUZZ_PACKAGES=(cmake ninja-build clang libclang-rt-14-dev libpugixml-dev nlohmann-json3-dev zlib1g-dev)
# The web build (./web.sh) and the unit suite in Node, whose GoogleTest is
# built from Debian's sources; the browser test besides (npm, when Node.js
# came without it, is added by scripts/web_test_deps.sh).
WEB_PACKAGES=(cmake ninja-build emscripten nodejs python3 googletest)
WEB_TEST_PACKAGES=("${WEB_PACKAGES[@]}" chromium)
# The Windows build (./windows.sh) with its unit tests, and its tests under
# Wine: GoogleTest as sources (googletest), built for MinGW by the build;
# zlib built for MinGW, and the JSON and XML libraries' headers, for the
# Tiled import. Debian's wine64 alone runs the 64-bit executables: no i386
# architecture, no wine32.
WINDOWS_PACKAGES=(cmake ninja-build g++-mingw-w64-x86-64-posix googletest libz-mingw-w64-dev nlohmann-json3-dev libpugixml-dev)
WINDOWS_RUN_PACKAGES=("${WINDOWS_PACKAGES[@]}" wine wine64)
WINDOWS_TEST_PACKAGES=("${WINDOWS_RUN_PACKAGES[@]}" xvfb xdotool x11-utils)
