# The Debian packages each command needs (sourced by the scripts).
BUILD_PACKAGES=(cmake ninja-build g++ pkg-config libsdl2-dev libgtest-dev libpng-dev)
# What ./package.sh needs to build the Debian package and check it.
PACKAGE_PACKAGES=("${BUILD_PACKAGES[@]}" dpkg-dev lintian desktop-file-utils appstream)
TEST_PACKAGES=("${PACKAGE_PACKAGES[@]}" xvfb xdotool x11-utils libx11-dev clang libclang-rt-14-dev)
BENCH_PACKAGES=("${BUILD_PACKAGES[@]}" libbenchmark-dev libstb-dev xvfb)
FUZZ_PACKAGES=(cmake ninja-build clang libclang-rt-14-dev)
