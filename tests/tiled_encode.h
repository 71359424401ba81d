// SPDX-License-Identifier: Zlib
// Layer data the way Tiled stores it (global ids as little-endian bytes,
// base64, zlib or gzip), for tests that write maps Tiled could have saved.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

// The ids as 4 bytes each, lowest byte first.
inline std::string LittleEndian(const std::vector<std::uint32_t>& G) {
  std::string S;
  for (std::uint32_t V : G)
    for (int B = 0; B < 4; ++B)
      S += char((V >> (8 * B)) & 0xFF);
  return S;
}

// In as base64, padded with '='.
inline std::string Base64(const std::string& In) {
  static const char* A = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string Out;
  for (std::size_t I = 0; I < In.size(); I += 3) {
    std::uint32_t V = std::uint32_t(std::uint8_t(In[I])) << 16;
    if (I + 1 < In.size())
      V |= std::uint32_t(std::uint8_t(In[I + 1])) << 8;
    if (I + 2 < In.size())
      V |= std::uint8_t(In[I + 2]);
    Out += A[V >> 18];
    Out += A[(V >> 12) & 63];
    Out += I + 1 < In.size() ? A[(V >> 6) & 63] : '=';
    Out += I + 2 < In.size() ? A[V & 63] : '=';
  }
  return Out;
}

// In compressed as zlib (WindowBits 15) or gzip (31).
inline std::string Deflate(const std::string& In, int WindowBits) {
  z_stream S{};
  deflateInit2(&S, 9, Z_DEFLATED, WindowBits, 8, Z_DEFAULT_STRATEGY);
  std::string Out(deflateBound(&S, uLong(In.size())) + 32, '\0');
  S.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(In.data()));
  S.avail_in = uInt(In.size());
  S.next_out = reinterpret_cast<Bytef*>(Out.data());
  S.avail_out = uInt(Out.size());
  deflate(&S, Z_FINISH);
  Out.resize(S.total_out);
  deflateEnd(&S);
  return Out;
}
