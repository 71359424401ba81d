#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# Installs what is missing, builds the game for /usr and writes the Debian
# package build/package/tilewalk_VERSION_ARCH.deb, then prints its path.
# The package names TILEWALK_MAINTAINER from the environment as its
# maintainer ("Name <address>"); unset, the build's default, which names
# the project at an address that reaches nobody.
set -euo pipefail
cd "$(dirname "$0")"
. scripts/packages.sh
scripts/deps.sh "${PACKAGE_PACKAGES[@]}"
# Unset, the cached value of an earlier run goes too, so the default holds.
if [ -n "${TILEWALK_MAINTAINER:-}" ]; then
  maintainer=(-DTILEWALK_MAINTAINER="$TILEWALK_MAINTAINER")
else
  maintainer=(-UTILEWALK_MAINTAINER)
fi
cmake --preset package "${maintainer[@]}" >/dev/null
cmake --build --preset package
# CPack talks on stderr even when all goes well: its words are kept for a failure.
if ! (cd build/package && cpack -G DEB >cpack.log 2>&1); then
  cat build/package/cpack.log >&2
  exit 1
fi
ls build/package/tilewalk_*.deb
