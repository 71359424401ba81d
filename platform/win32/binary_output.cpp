// SPDX-License-Identifier: Zlib
// Linked into the command-line tools of the Windows build: their standard
// output and error carry the same bytes as on Linux, '\n' without a CR
// before it, so a replay's lines compare equal to the Linux build's.
#include <cstdio>

#include <fcntl.h>
#include <io.h>

namespace {

// Before main, so no byte goes out in text mode.
const bool OutputBinary =
    _setmode(_fileno(stdout), _O_BINARY) != -1 && _setmode(_fileno(stderr), _O_BINARY) != -1;

} // namespace
