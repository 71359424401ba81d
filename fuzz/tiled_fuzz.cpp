// SPDX-License-Identifier: Zlib
// Feeds arbitrary bytes to the Tiled map import, as TMX and as JSON (the
// first byte picks which), with an external tileset that is the rest of the
// input too (tiled_input.h). Every input must load to a record of the size it
// claims or raise one of our errors.
#include "fuzz/tiled_input.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  if (Size == 0)
    return 0;
  TMap M;
  try {
    ReadTiledInput(M, std::string_view(reinterpret_cast<const char*>(Data), Size));
  } catch (const Exception&) {
    return 0;
  }
  if (!TiledInputRecordIsSane(M))
    std::abort();
  return 0;
}
