// Linked into the command-line tools of the Windows build: their standard
// output carries the same bytes as on Linux, '\n' without a CR before it, so
// a replay's lines compare equal to the Linux build's.
#include <cstdio>

#include <fcntl.h>
#include <io.h>

namespace {

// Before main, so no byte goes out in text mode.
const int StdoutBinary = _setmode(_fileno(stdout), _O_BINARY);

} // namespace
