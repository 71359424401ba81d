# The Debian packages each command needs (sourced by the scripts).
BUILD_PACKAGES=(cmake ninja-build g++ pkg-config libsdl2-dev libgtest-dev)
TEST_PACKAGES=("${BUILD_PACKAGES[@]}" xvfb xdotool x11-utils libx11-dev clang libclang-rt-14-dev)
BENCH_PACKAGES=("${BUILD_PACKAGES[@]}" libbenchmark-dev libstb-dev xvfb)
FUZZ_PACKAGES=(cmake ninja-build clang libclang-rt-14-dev)
# The web build and its browser test (npm, when Node.js came without it, is
# added by scripts/web_deps.sh).
WEB_PACKAGES=(cmake ninja-build emscripten nodejs chromium python3)
