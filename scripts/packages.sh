# The Debian packages each command needs (sourced by the scripts).
BUILD_PACKAGES=(cmake ninja-build g++ pkg-config libsdl2-dev libgtest-dev)
# SDL's error box draws with the X core fonts, which xvfb and a minimal X
# installation leave out (deps.sh installs without recommends).
RUN_PACKAGES=("${BUILD_PACKAGES[@]}" xfonts-base)
TEST_PACKAGES=("${RUN_PACKAGES[@]}" xvfb xdotool x11-utils libx11-dev clang libclang-rt-14-dev)
BENCH_PACKAGES=("${BUILD_PACKAGES[@]}" libbenchmark-dev libstb-dev xvfb libx11-dev)
FUZZ_PACKAGES=(cmake ninja-build clang libclang-rt-14-dev)
