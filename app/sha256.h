// SPDX-License-Identifier: Zlib
// SHA-256 (FIPS 180-4), for naming the level a recording was made on: small
// enough to keep here rather than add a library for one digest.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

class TSha256 {
public:
  // Adds Bytes to the message.
  void Update(std::span<const std::uint8_t> Bytes);
  // The digest of the message so far as 64 lowercase hex digits; the object
  // is spent afterwards.
  std::string HexDigest();

private:
  void Block(const std::uint8_t* B);

  std::array<std::uint32_t, 8> H = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                    0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
  std::array<std::uint8_t, 64> Pending{};
  std::size_t PendingSize = 0;
  std::uint64_t Length = 0; // bytes so far
};
