#include "platform/bmp.h"

#include "platform/errors.h"

// Placeholder until the full decoder lands.
TDecodedBmp DecodeBmp(std::span<const std::uint8_t> File) {
  if (File.empty())
    return {};
  throw EInvalidGraphic();
}

std::vector<std::uint8_t> EncodeBmp24(int, int, std::span<const std::uint32_t>) {
  return {};
}
